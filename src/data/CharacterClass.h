#pragma once

#include <QString>
#include <QVarLengthArray>
#include <array>
#include <cstdint>

// How a saving throw grows with the class: good, moderate or poor.
enum class SaveGrade { Poor, Moderate, Good };

// "good", "moderate" or "poor", as the check tool and the editors' help name a grade.
QString saveGradeName(SaveGrade grade);

// How the base attack bonus grows with the level.
enum class AttackProgression { Half, ThreeQuarter, Full };

// The progression a class line's field names: exactly "1:1" is full, exactly "3:4"
// three-quarter, any other text (an empty one, "1:1 " with a blank) half.
AttackProgression attackProgressionOf(QStringView text);
// "full", "three-quarter" or "half", as the editors' help names a progression.
QString attackProgressionName(AttackProgression progression);

// The faces of a hit die written as a die: "d8", "D8" or "1d8", blanks around it allowed, the
// faces a whole number from 2 to 1000; 0 for any other text.
int dieFaces(QStringView hitDie);

// The last few short texts that the class lines of a table gave (hit dice, attack progressions),
// for the records kept side by side to share: the records of a large system then do not each
// hold a copy of "d8". Whoever reads the lines of a table owns one and passes it to each read.
class RecentTexts {
public:
    // `text`, sharing the memory of an equal one of the last few given when it is short.
    QString shared(QStringView text);

private:
    static constexpr qsizetype longestShared = 16;
    std::array<QString, 4> m_recent;
    size_t m_next = 0;
};

// One character class of the game system, read from one line of the "Classes" section.
class CharacterClass {
public:
    const QString& name() const { return m_name; }
    // Every member alike, a member added later too.
    bool operator==(const CharacterClass& other) const = default;
    // The hit die as the file writes it, and its faces where that text reads as a die (0
    // where it does not; see dieFaces).
    const QString& hitDie() const { return m_hitDie; }
    int hitDieFaces() const { return m_hitDieFaces; }
    // The attack progression as the file writes it, and the progression it names.
    const QString& attackProgressionText() const { return m_attackProgression; }
    AttackProgression attackProgression() const { return m_progression; }
    SaveGrade fortitude() const { return m_fortitude; }
    SaveGrade reflex() const { return m_reflex; }
    SaveGrade will() const { return m_will; }
    // Skill points per level before the Intelligence modifier, 0 to 9.
    qint16 skillPoints() const { return m_skillPoints; }
    // Where the class-skill flags begin in the line read, in UTF-16 code units from 0.
    int flagsColumn() const { return m_flagsColumn; }

    // Whether skill `skill` is a class skill; false outside 0 to the skill count - 1, and for
    // a record that no line has filled.
    bool isClassSkill(qint16 skill) const;
    // isClassSkill of the 64 skills from 64 * word on, as bit i for skill 64 * word + i: the
    // flags of a large table at a word a time.
    std::uint64_t classSkillWord(qsizetype word) const;

    // Whether a class line's class-skill flags are read into its record, or left for a later
    // read of the line (the record then has no class skill).
    enum class ClassSkills { Read, Skipped };

    // Reads "Name;HitDie;BAB;FRW;S;Flags" for a system of skillCount skills; throws LoadError
    // on a broken line, with the fields read before the failure already set. A record that
    // holds no hit die or progression yet takes them from `recent` where it is given (records
    // kept side by side); one that does writes them into its own memory.
    void parseLine(const QString& line, qint16 skillCount,
                   ClassSkills classSkills = ClassSkills::Read, RecentTexts* recent = nullptr);

private:
    void readFlags(QStringView flags, qint16 skillCount);

    QString m_name;
    QString m_hitDie;
    QString m_attackProgression;
    int m_hitDieFaces = 0;
    AttackProgression m_progression = AttackProgression::Half;
    SaveGrade m_fortitude = SaveGrade::Poor;
    SaveGrade m_reflex = SaveGrade::Poor;
    SaveGrade m_will = SaveGrade::Poor;
    qint16 m_skillPoints = 0;

    // The class-skill flags are kept as the flag string says them rather than one entry per
    // skill: the flags of the string's first skillCount characters, the last one standing for
    // every skill past the string's end.
    // Qt 6.4's QVarLengthArray loses its old memory when one held on the heap is moved over
    // another; these words are copied instead, which costs only a class of more than 64 flags.
    struct FlagWords : QVarLengthArray<std::uint64_t, 1> {
        FlagWords() = default;
        FlagWords(const FlagWords&) = default;
        FlagWords(FlagWords&&) = default;
        FlagWords& operator=(const FlagWords&) = default;
        FlagWords& operator=(FlagWords&& other)
        {
            QVarLengthArray::operator=(static_cast<const QVarLengthArray&>(other));
            return *this;
        }
    };
    FlagWords m_flagBits; // bit i of word i / 64 is flag i
    qint16 m_flagsKept = 0;
    qint16 m_skillCount = 0;
    int m_flagsColumn = 0;
};
