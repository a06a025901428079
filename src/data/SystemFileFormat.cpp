/*
 * Tells which section a key opens and which lines are written as headers. sectionKeys holds the
 * keys, sectionOf searches them, and looksLikeHeader builds on sectionOf.
 */
#include "data/SystemFileFormat.h"

const std::array<QString, 12>& sectionKeys()
{
    static const std::array<QString, 12> keys = {
        QStringLiteral("System"),     QStringLiteral("RaceCount"), QStringLiteral("Races"),
        QStringLiteral("SkillCount"), QStringLiteral("Skills"),    QStringLiteral("ClassCount"),
        QStringLiteral("Classes"),    QStringLiteral("Notes"),     QStringLiteral("NotesLink"),
        QStringLiteral("Names"),      QStringLiteral("Traits"),    QStringLiteral("Saves"),
    };
    return keys;
}

Section sectionOf(QStringView key)
{
    if (key.isEmpty())
        return Section::None;
    // A key's index plus one is its section's value, as None is 0: "Races" at index 2 gives 3, so
    // the two orders must match.
    const auto& keys = sectionKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i])
            return Section(i + 1);
    return Section::Unknown;
}

bool looksLikeHeader(QStringView line)
{
    if (!line.startsWith(u"//"))
        return false;
    const QStringView key = line.mid(2);
    const Section section = sectionOf(key);
    return (section != Section::Unknown && section != Section::None) || isCommentKey(key);
}
