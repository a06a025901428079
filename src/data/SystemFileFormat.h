#pragma once

#include <QString>
#include <QStringView>
#include <array>

// The kinds of line and the section keys of a system file, shared by the loader and by the
// check tool's warnings review, so that both tell lines apart in the same way.

// The section a header opens.
enum class Section {
    None, // no section open
    System,
    RaceCount,
    Races,
    SkillCount,
    Skills,
    ClassCount,
    Classes,
    Notes,
    NotesLink,
    Names,
    Traits,
    Saves,
    Unknown, // open, but its lines are skipped
};

// The keys that open a known section, in the order of Section from System on.
const std::array<QString, 12>& sectionKeys();

// The section a header's key opens: None for an empty key, Unknown for one not known. Keys
// are compared whole and case-sensitively.
Section sectionOf(QStringView key);

// Whether `key` is that of the section that authors use for remarks, "Comment": skipped like
// any unknown one, but meant as a header.
inline bool isCommentKey(QStringView key)
{
    return key == u"Comment";
}

// Whether a line is "//" and the key of a known section, or "//Comment" (the key that the
// author's guide gives for remarks): a line written as a header, though where a section goes on
// it is read as one of that section's lines. The caller strips any blanks it allows around it.
bool looksLikeHeader(QStringView line);

// An end line starts with "//" and ends with "End"; the two may not overlap, as "/" is no "E".
inline bool isEndLine(QStringView line)
{
    const qsizetype n = line.size();
    return n >= 5 && line[0] == u'/' && line[1] == u'/' && line[n - 3] == u'E' &&
           line[n - 2] == u'n' && line[n - 1] == u'd';
}
