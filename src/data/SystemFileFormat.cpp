#include "data/SystemFileFormat.h"

const std::array<QString, 9>& sectionKeys()
{
    static const std::array<QString, 9> keys = {
        QStringLiteral("System"),     QStringLiteral("RaceCount"), QStringLiteral("Races"),
        QStringLiteral("SkillCount"), QStringLiteral("Skills"),    QStringLiteral("ClassCount"),
        QStringLiteral("Classes"),    QStringLiteral("Notes"),     QStringLiteral("NotesLink"),
    };
    return keys;
}

Section sectionOf(QStringView key)
{
    if (key.isEmpty())
        return Section::None;
    const auto& keys = sectionKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i])
            return Section(i + 1);
    return Section::Unknown;
}
