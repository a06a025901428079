/*
 * Parses one class line into its texts, save flags and skill points, and packs its class-skill
 * flags into 64-bit words. insertClass walks the line from left to right with a single position
 * and hands what is left to insertSkills, which fills the bits that returnValue later looks up.
 * Until a line has been read, returnValue is false for every skill.
 */
#include "clsClass.h"

#include "LineReading.h"
#include "LoadError.h"

namespace {
// A save letter: "O" good, "M" moderate, anything else poor.
void readSave(QChar letter, bool& good, bool& moderate)
{
    good = letter == u'O';
    moderate = !good && letter == u'M';
}

QChar characterAt(const QString& line, qsizetype position)
{
    return position < line.size() ? line[position] : QChar();
}
} // namespace

bool clsClass::returnValue(qint16 Index) const
{
    if (Index < 0 || Index >= flagCount || flagsKept == 0)
        return false;
    // Skills past the end of the flag string share its last flag: with the flags "OXO" and 5
    // skills, indexes 3 and 4 both read flag 2 and are class skills. With no flags kept this would
    // give -1, hence the check above.
    const int at = std::min<int>(Index, flagsKept - 1);
    return (ClassSkill[size_t(at / 64)] >> (at % 64)) & 1;
}

void clsClass::insertClass(const QString& Info, qint16 SkillCount)
{
    if (SkillCount < 1)
        throw LoadError{FailureKind::OutOfRange,
                        QStringLiteral("a class line needs a skill count of at least 1 before it, "
                                       "but the skill count is ") +
                            QString::number(SkillCount)};
    // Emptied before parsing, so that a line that fails further on leaves no class skills rather
    // than those of the line read before.
    ClassSkill.clear();
    flagsKept = 0;
    flagCount = SkillCount;

    qsizetype position = 0;
    // Landing exactly on the end is allowed: a line that stops after its sixth character simply
    // has no flags.
    const auto moveOn = [&](qsizetype by) {
        position += by;
        if (position > Info.size())
            throw LoadError{FailureKind::InvalidArgument,
                            QStringLiteral("the line ends inside the save letters and skill "
                                           "points; six characters must follow the third \";\"")};
    };
    QString* const texts[] = {&Name, &HitDie, &BAB};
    const QString names[] = {QStringLiteral("the class's name"), QStringLiteral("the hit die"),
                             QStringLiteral("the attack progression")};
    for (int field = 0; field < 3; ++field) {
        const qsizetype separator = findSeparator(Info, position, names[field]);
        *texts[field] = Info.mid(position, separator - position);
        position = separator + 1;
    }

    readSave(characterAt(Info, position), FortSave, FortMod);
    moveOn(1);
    readSave(characterAt(Info, position), RefSave, RefMod);
    moveOn(1);
    readSave(characterAt(Info, position), WillSave, WillMod);
    moveOn(2);

    const QChar digit = characterAt(Info, position);
    if (digit < u'0' || digit > u'9')
        throw LoadError{FailureKind::TypeMismatch,
                        (digit.isNull() ? QStringLiteral("nothing") : quoted(QString(digit))) +
                            QStringLiteral(" where the skill points should be: a digit 0 to 9")};
    SkillBonus = qint16(digit.unicode() - u'0');
    moveOn(2);

    insertSkills(QStringView(Info).mid(position), SkillCount);
}

void clsClass::insertSkills(QStringView Info, qint16 SkillCount)
{
    flagsKept = qint16(std::min<qsizetype>(Info.size(), SkillCount));
    // Rounds up to whole words: 64 flags take one, 65 take two.
    ClassSkill.assign(size_t(flagsKept + 63) / 64, 0);
    const char16_t* flags = Info.utf16();
    for (int word = 0; word * 64 < flagsKept; ++word) {
        const int length = std::min(64, flagsKept - word * 64);
        std::uint64_t bits = 0;
        for (int bit = 0; bit < length; ++bit)
            bits |= std::uint64_t(flags[word * 64 + bit] == u'O') << bit;
        ClassSkill[size_t(word)] = bits;
    }
}
