#pragma once

#include <QString>
#include <QStringView>
#include <array>

// The section keys that the frozen loader and review knew: the sections added since are unknown
// ones to them, whose lines are skipped.

namespace frozen {

enum class Section {
    None,
    System,
    RaceCount,
    Races,
    SkillCount,
    Skills,
    ClassCount,
    Classes,
    Notes,
    NotesLink,
    Unknown,
};

inline const std::array<QString, 9>& sectionKeys()
{
    static const std::array<QString, 9> keys = {
        QStringLiteral("System"),     QStringLiteral("RaceCount"), QStringLiteral("Races"),
        QStringLiteral("SkillCount"), QStringLiteral("Skills"),    QStringLiteral("ClassCount"),
        QStringLiteral("Classes"),    QStringLiteral("Notes"),     QStringLiteral("NotesLink"),
    };
    return keys;
}

inline Section sectionOf(QStringView key)
{
    if (key.isEmpty())
        return Section::None;
    const auto& keys = sectionKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i])
            return Section(i + 1);
    return Section::Unknown;
}

inline bool isEndLine(QStringView line)
{
    const qsizetype n = line.size();
    return n >= 5 && line[0] == u'/' && line[1] == u'/' && line[n - 3] == u'E' &&
           line[n - 2] == u'n' && line[n - 1] == u'd';
}

} // namespace frozen
