#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// One character class of the game system, read from one line of the "Classes" section.
class clsClass {
public:
    QString Name;
    QString HitDie;
    QString BAB;
    bool FortSave = false;
    bool FortMod = false;
    bool RefSave = false;
    bool RefMod = false;
    bool WillSave = false;
    bool WillMod = false;
    qint16 SkillBonus = 0;

    // Whether skill Index is a class skill; false outside 0 to SkillCount - 1.
    bool returnValue(qint16 Index) const;
    // Reads "Name;HitDie;BAB;FRW;S;Flags" for a system of SkillCount skills; throws LoadError
    // on a broken line, with the fields read before the failure already set.
    void insertClass(const QString& Info, qint16 SkillCount);

private:
    void insertSkills(QStringView Info, qint16 SkillCount);

    // The class-skill flags are kept as the flag string says them rather than one entry per
    // skill: the flags of the string's first SkillCount characters, the last one standing for
    // every skill past the string's end.
    std::vector<std::uint64_t> ClassSkill; // bit i of word i / 64 is flag i
    qint16 flagsKept = 0;
    qint16 flagCount = 0;
};
