/*
 * Reads one semicolon-separated class line into a record and answers class-skill questions from
 * it. parseLine moves a single position from left to right, so each field relies on the ones
 * before it having been passed, and it throws LoadError at the first that does not fit. readFlags
 * then packs the flags 64 to a word. isClassSkill and classSkillWord both read those words, and
 * must agree that the last flag kept answers for the skills after it.
 */
#include "data/CharacterClass.h"

#include "data/LineReading.h"
#include "data/LoadError.h"
#include "data/VectorCode.h"

#include <algorithm>
#include <array>

namespace {
// A save letter: "O" good, "M" moderate, anything else poor.
SaveGrade readSave(QChar letter)
{
    return letter == u'O'   ? SaveGrade::Good
           : letter == u'M' ? SaveGrade::Moderate
                            : SaveGrade::Poor;
}

// Whether two short texts hold the same units, compared here rather than in a call.
bool sameUnits(QStringView one, QStringView other)
{
    // The sizes must be compared first: this form of std::equal reads as many units from the
    // second text as the first one has.
    return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin());
}

// Past the end this gives the null character, so parseLine may read before it checks the length:
// readSave takes it as poor, and the digit test refuses it.
QChar characterAt(const QString& line, qsizetype position)
{
    return position < line.size() ? line[position] : QChar();
}

const QString classForm = QStringLiteral("a class line reads like \"Soldier;d10;1:1;OM-;2;O--O\"");
const QString savesForm =
    QStringLiteral("after the attack progression's \";\" come three save letters, \";\" and one "
                   "digit of skill points, such as \"OM-;2;\"");
const QString savesEnd = QStringLiteral("the line ends before the skill points; ") + savesForm;
const QString nameField = QStringLiteral("the class's name");
const QString hitDieField = QStringLiteral("the hit die");
const QString progressionField = QStringLiteral("the attack progression");
} // namespace

bool CharacterClass::isClassSkill(qint16 skill) const
{
    if (skill < 0 || skill >= m_skillCount || m_flagsKept == 0)
        return false;
    // With the flags "O--O" and ten skills, skill 7 reads flag min(7, 3) = 3, an "O", and so is a
    // class skill.
    const int at = std::min<int>(skill, m_flagsKept - 1);
    return (m_flagBits[size_t(at / 64)] >> (at % 64)) & 1;
}

std::uint64_t CharacterClass::classSkillWord(qsizetype word) const
{
    const qsizetype first = word * 64;
    if (word < 0 || first >= m_skillCount || m_flagsKept == 0)
        return 0;
    // The last flag kept stands for every skill after it.
    const int last = m_flagsKept - 1;
    const bool lastFlag = (m_flagBits[size_t(last / 64)] >> (last % 64)) & 1;
    std::uint64_t bits;
    // Three cases, shown with 70 flags kept, so last = 69: word 0 lies wholly before flag 69 and
    // is taken as stored, word 2 starts at 128 and is all copies of flag 69, and word 1 mixes the
    // two, with below = 5.
    if (first + 64 <= last) {
        bits = m_flagBits[size_t(word)];
    } else if (first > last) {
        bits = lastFlag ? ~std::uint64_t(0) : 0;
    } else {
        // The first case has taken every distance of 64 or more, so the shifts by this amount stay
        // defined.
        const int below = int(last - first); // the flags of this word before the last, 0 to 63
        bits = (m_flagBits[size_t(word)] & ((std::uint64_t(1) << below) - 1)) |
               (lastFlag ? ~std::uint64_t(0) << below : 0);
    }
    // Bits for skills past the skill count are cleared. With 70 skills, word 1 has inside = 6 and
    // keeps bits 0 to 5.
    const qsizetype inside = m_skillCount - first;
    return inside < 64 ? bits & ((std::uint64_t(1) << inside) - 1) : bits;
}

QString RecentTexts::shared(QStringView text)
{
    // Long texts are not kept, so they cannot push the short ones out. Empty ones leave here too,
    // so an unused slot, which is empty, never matches below.
    if (text.isEmpty() || text.size() > longestShared)
        return text.toString();
    for (const QString& kept : m_recent)
        if (sameUnits(kept, text))
            return kept;
    // The slots are overwritten in turn, whether or not a text was found again since: a fifth
    // different text replaces the first.
    QString& added = m_recent[m_next];
    added = text.toString();
    m_next = (m_next + 1) % m_recent.size();
    return added;
}

void CharacterClass::parseLine(const QString& line, qint16 skillCount, ClassSkills classSkills,
                               RecentTexts* recent)
{
    // Checked before any member is touched, so a refused count leaves the record as it was.
    if (skillCount < 1)
        throw LoadError{
            FailureKind::OutOfRange,
            skillCount == 0
                ? QStringLiteral("a class line, but no SkillCount before it says how many skills "
                                 "there are, and each class has one class-skill flag per skill; "
                                 "write a \"//SkillCount\" section before \"//Classes\"")
                : QStringLiteral("a class line, but the skill count is ") +
                      QString::number(skillCount) +
                      QStringLiteral("; a SkillCount of at least 1 must come before the classes")};
    // A record may be filled again by a later line. Dropping the old flags first means that a line
    // that fails midway, or whose flags are skipped, leaves no class skill of the earlier class.
    m_flagBits.clear();
    m_flagsKept = 0;
    m_skillCount = skillCount;

    qsizetype position = 0;
    // A position equal to the line's size is let through: the next characterAt then gives the null
    // character, and the digit test can tell exactly what is missing.
    const auto moveOn = [&](qsizetype by, const QString& problem) {
        position += by;
        if (position > line.size())
            throw LoadError{FailureKind::InvalidArgument, problem};
    };
    // The text up to the next ";" from `position`, which moves past it.
    const auto nextField = [&](const QString& name) {
        const qsizetype separator = findSeparator(line, position, name, classForm);
        const QStringView text = QStringView(line).mid(position, separator - position);
        position = separator + 1;
        return text;
    };
    assignText(m_name, nextField(nameField));
    // A record that holds no text yet shares it with the records read before; one that does
    // (a record each line is read into in turn) writes it into its own memory.
    const auto setShortText = [recent](QString& field, QStringView text) {
        // An empty text also counts as equal to a null field, which then stays null and can still
        // share a text on a later read.
        if (sameUnits(field, text)) // as the line before, when read into one record
            return;
        if (recent && field.isNull())
            field = recent->shared(text);
        else
            assignText(field, text);
    };
    setShortText(m_hitDie, nextField(hitDieField));
    // A text that is no die gives 0 faces and does not fail the line.
    m_hitDieFaces = dieFaces(m_hitDie);
    setShortText(m_attackProgression, nextField(progressionField));
    m_progression = attackProgressionOf(m_attackProgression);

    // In "Soldier;d10;1:1;OM-;2;O--O" the three fields leave the position at 16. The saves are at
    // 16, 17 and 18, the step of two leads to the digit at 20, and the flags begin at 22.
    m_fortitude = readSave(characterAt(line, position));
    moveOn(1, savesEnd);
    m_reflex = readSave(characterAt(line, position));
    moveOn(1, savesEnd);
    m_will = readSave(characterAt(line, position));
    moveOn(2, savesEnd);

    const QChar digit = characterAt(line, position);
    // The null character sorts below "0", so a line that has ended is caught here as well.
    if (digit < u'0' || digit > u'9')
        throw LoadError{
            FailureKind::TypeMismatch,
            digit.isNull()
                ? QStringLiteral("the line ends where the skill points should be; write one digit "
                                 "from 0 to 9 there, then \";\" and the class-skill flags")
            : digit == u';'
                ? QString(QStringLiteral("\";\" where the skill points should be; ") + savesForm)
                : QString(QStringLiteral("the skill points ") + quoted(QString(digit)) +
                          QStringLiteral(" are not a digit; write one digit from 0 to 9")),
            int(position), 1};
    m_skillPoints = qint16(digit.unicode() - u'0');
    // Passes the digit and the unit after it. Only a line that ends with the digit goes too far;
    // one that ends right after the next unit has empty flags and so no class skill.
    position += 2;
    if (position > line.size())
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("the line ends right after the skill points ") +
                            quoted(QString(digit)) +
                            QStringLiteral("; write \";\" and the class-skill flags after them"),
                        int(position) - 2, 1};

    // Set even when the flags are skipped, so that a later read can find them in the line.
    m_flagsColumn = int(position);
    if (classSkills == ClassSkills::Read)
        readFlags(QStringView(line).mid(position), skillCount);
}

namespace {
// Bit i of the result is set when flags[i] is "O", for the first `length` (at most 64) flags.
std::uint64_t packFlags(const char16_t* flags, int length)
{
    std::uint64_t bits = 0;
    int bit = 0;
#if KINSMITH_SSE2
    const __m128i letter = _mm_set1_epi16(u'O');
    // Equal units compare as 0xFFFF, which the signed pack narrows to 0xFF bytes, and the mask
    // takes one bit from each byte, with the first flag in bit 0.
    const auto packed = [&](int from) { // flags[from, from + 16) as 16 bits
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + from));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + from + 8));
        return std::uint64_t(unsigned(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(low, letter), _mm_cmpeq_epi16(high, letter)))));
    };
    if (length == 64)
        return packed(0) | packed(16) << 16 | packed(32) << 32 | packed(48) << 48;
    // Only whole blocks of 16 are loaded, so nothing past the length is read. For 40 flags this
    // loop takes 0 to 31 and the plain loop below the last 8; without SSE2 the plain loop takes
    // them all.
    for (; bit + 16 <= length; bit += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + bit));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + bit + 8));
        const __m128i equal =
            _mm_packs_epi16(_mm_cmpeq_epi16(low, letter), _mm_cmpeq_epi16(high, letter));
        bits |= std::uint64_t(unsigned(_mm_movemask_epi8(equal))) << bit;
    }
#endif
    for (; bit < length; ++bit)
        bits |= std::uint64_t(flags[bit] == u'O') << bit;
    return bits;
}
} // namespace

void CharacterClass::readFlags(QStringView flags, qint16 skillCount)
{
    // Flags beyond the skill count are dropped.
    m_flagsKept = qint16(std::min<qsizetype>(flags.size(), skillCount));
    // Rounds up to whole words: 64 flags take one word, 65 take two. The loop below writes each of
    // them, so no word keeps an old value.
    m_flagBits.resize((m_flagsKept + 63) / 64);
    const char16_t* characters = flags.utf16();
    for (int word = 0; word * 64 < m_flagsKept; ++word)
        m_flagBits[size_t(word)] =
            packFlags(characters + word * 64, std::min(64, m_flagsKept - word * 64));
}

AttackProgression attackProgressionOf(QStringView text)
{
    // Compared unit by unit rather than through a call: every class line of a file comes here.
    const char16_t* units = text.utf16();
    // The size is tested first, so a shorter text is never indexed.
    if (text.size() != 3 || units[1] != u':')
        return AttackProgression::Half;
    if (units[0] == u'1' && units[2] == u'1')
        return AttackProgression::Full;
    if (units[0] == u'3' && units[2] == u'4')
        return AttackProgression::ThreeQuarter;
    return AttackProgression::Half;
}

QString attackProgressionName(AttackProgression progression)
{
    // Without a default case, compilers can warn when a new enumerator has no case here.
    switch (progression) {
    case AttackProgression::Full:
        return QStringLiteral("full");
    case AttackProgression::ThreeQuarter:
        return QStringLiteral("three-quarter");
    case AttackProgression::Half:
        break;
    }
    return QStringLiteral("half");
}

int dieFaces(QStringView hitDie)
{
    QStringView die = hitDie.trimmed();
    // Only a single leading "1" is dropped: "1d8" becomes "d8", while "12d6" becomes "2d6" and is
    // refused below.
    if (die.startsWith(u'1'))
        die = die.mid(1);
    if (die.size() < 2 || (die[0] != u'd' && die[0] != u'D'))
        return 0;
    int faces = 0;
    for (const QChar digit : die.mid(1)) {
        // A leading zero is refused, so "d08" gives 0 although "d8" gives 8.
        if (digit < u'0' || digit > u'9' || (faces == 0 && digit == u'0'))
            return 0;
        faces = faces * 10 + (digit.unicode() - u'0');
        // Tested after each digit, so a long row of digits cannot overflow the int.
        if (faces > 1000)
            return 0;
    }
    return faces >= 2 ? faces : 0;
}

QString saveGradeName(SaveGrade grade)
{
    switch (grade) {
    case SaveGrade::Good:
        return QStringLiteral("good");
    case SaveGrade::Moderate:
        return QStringLiteral("moderate");
    case SaveGrade::Poor:
        break;
    }
    return QStringLiteral("poor");
}
