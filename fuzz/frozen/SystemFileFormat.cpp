/*
 * Turns a section's key into its Section by the key's place in a fixed table.
 */
#include "frozen/SystemFileFormat.h"

namespace frozen {

const std::array<QString, 11>& sectionKeys()
{
    // Built once, on the first call; sectionOf depends on the order.
    static const std::array<QString, 11> keys = {
        QStringLiteral("System"),     QStringLiteral("RaceCount"), QStringLiteral("Races"),
        QStringLiteral("SkillCount"), QStringLiteral("Skills"),    QStringLiteral("ClassCount"),
        QStringLiteral("Classes"),    QStringLiteral("Notes"),     QStringLiteral("NotesLink"),
        QStringLiteral("Names"),      QStringLiteral("Traits"),
    };
    return keys;
}

Section sectionOf(QStringView key)
{
    if (key.isEmpty())
        return Section::None;
    const auto& keys = sectionKeys();
    // None takes 0, hence the + 1: "Races" at index 2 gives 3.
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i])
            return Section(i + 1);
    // The match is exact, so "races" ends here too.
    return Section::Unknown;
}

} // namespace frozen
