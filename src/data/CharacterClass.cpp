#include "CharacterClass.h"

#include "LineReading.h"
#include "LoadError.h"

namespace {
// A save letter: "O" good, "M" moderate, anything else poor.
SaveGrade readSave(QChar letter)
{
    return letter == u'O'   ? SaveGrade::Good
           : letter == u'M' ? SaveGrade::Moderate
                            : SaveGrade::Poor;
}

QChar characterAt(const QString& line, qsizetype position)
{
    return position < line.size() ? line[position] : QChar();
}
} // namespace

bool CharacterClass::isClassSkill(qint16 skill) const
{
    if (skill < 0 || skill >= m_skillCount || m_flagsKept == 0)
        return false;
    const int at = std::min<int>(skill, m_flagsKept - 1);
    return (m_flagBits[size_t(at / 64)] >> (at % 64)) & 1;
}

void CharacterClass::parseLine(const QString& line, qint16 skillCount)
{
    if (skillCount < 1)
        throw LoadError{FailureKind::OutOfRange,
                        QStringLiteral("a class line needs a skill count of at least 1 before it, "
                                       "but the skill count is ") +
                            QString::number(skillCount)};
    m_flagBits.clear();
    m_flagsKept = 0;
    m_skillCount = skillCount;

    qsizetype position = 0;
    const auto moveOn = [&](qsizetype by) {
        position += by;
        if (position > line.size())
            throw LoadError{FailureKind::InvalidArgument,
                            QStringLiteral("the line ends inside the save letters and skill "
                                           "points; six characters must follow the third \";\"")};
    };
    QString* const texts[] = {&m_name, &m_hitDie, &m_attackProgression};
    const QString names[] = {QStringLiteral("the class's name"), QStringLiteral("the hit die"),
                             QStringLiteral("the attack progression")};
    for (int field = 0; field < 3; ++field) {
        const qsizetype separator = findSeparator(line, position, names[field]);
        *texts[field] = line.mid(position, separator - position);
        position = separator + 1;
    }

    m_fortitude = readSave(characterAt(line, position));
    moveOn(1);
    m_reflex = readSave(characterAt(line, position));
    moveOn(1);
    m_will = readSave(characterAt(line, position));
    moveOn(2);

    const QChar digit = characterAt(line, position);
    if (digit < u'0' || digit > u'9')
        throw LoadError{FailureKind::TypeMismatch,
                        (digit.isNull() ? QStringLiteral("nothing") : quoted(QString(digit))) +
                            QStringLiteral(" where the skill points should be: a digit 0 to 9")};
    m_skillPoints = qint16(digit.unicode() - u'0');
    moveOn(2);

    readFlags(QStringView(line).mid(position), skillCount);
}

void CharacterClass::readFlags(QStringView flags, qint16 skillCount)
{
    m_flagsKept = qint16(std::min<qsizetype>(flags.size(), skillCount));
    m_flagBits.assign(size_t(m_flagsKept + 63) / 64, 0);
    const char16_t* characters = flags.utf16();
    for (int word = 0; word * 64 < m_flagsKept; ++word) {
        const int length = std::min(64, m_flagsKept - word * 64);
        std::uint64_t bits = 0;
        for (int bit = 0; bit < length; ++bit)
            bits |= std::uint64_t(characters[word * 64 + bit] == u'O') << bit;
        m_flagBits[size_t(word)] = bits;
    }
}
