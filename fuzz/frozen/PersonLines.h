#pragma once

#include "frozen/GameSystem.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace frozen {

// The lines of the Names and Traits sections, split into their lists. Such a line never fails
// a load: one that does not fit is skipped, and its reading says why, for `kinsmith check`.
// The loader and the warnings review read every such line here, so that they keep the same ones.

// What one line gives.
template <typename List> struct PersonLine {
    std::optional<List> kept; // none when the line is skipped
    QString misfit;           // why the line does not fit, in the author's words; empty if it fits
    QString emptyList;        // the list without an entry ("given names"), when one has none
};

// "Race;given\given\...;family\family\...": the race as the race list shows it, or "*"; the
// family part may be empty or missing. A line whose given names hold no entry is skipped; one
// whose family part holds none is kept without family names.
PersonLine<NameList> readNamesLine(QStringView line);

// "Label;option\option\...": the options are the rest of the line, ";" included. A line whose
// options hold no entry is skipped.
PersonLine<TraitTable> readTraitsLine(QStringView line);

// A list split at every "\", empty entries skipped and nothing trimmed; none when it holds more
// entries than a count may (32,767).
std::optional<QStringList> splitList(QStringView list);

} // namespace frozen
