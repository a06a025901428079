#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The value of a race line's adjustment field: a sign or none and digits, blanks around them
// allowed; nothing when the field does not read so. The loader reads fields of two characters.
std::optional<qint16> adjustment(QStringView field);
// The same reading, the usual "+2" (a sign and a digit, with nothing to trim) taken at once.
inline std::optional<qint16> adjustmentQuickly(QStringView field)
{
    if (field.size() == 2 && (field[0] == u'+' || field[0] == u'-') && field[1] >= u'0' &&
        field[1] <= u'9') {
        const auto digit = qint16(field[1].unicode() - u'0');
        return field[0] == u'-' ? qint16(-digit) : digit;
    }
    return adjustment(field);
}

// The six adjustments of a race line whose fields (the line after the name's ";") hold all six
// and their separators, each field read by adjustmentQuickly; false where one does not read (the
// values before it set, the later ones as they were), for the reading field by field to say why.
// Race::parseLine's quick way through the fields: it asks for the line's length once, not at
// each field.
bool adjustmentsAtOnce(QStringView fields, std::array<qint16, 6>& values);

// One race of the game system, read from one line of the "Races" section.
class Race {
public:
    const QString& name() const { return m_name; }
    // Every member alike, a member added later too.
    bool operator==(const Race& other) const = default;
    // The adjustment to score scoreIndex, in score order Strength to Charisma (0 to 5).
    qint16 adjustment(int scoreIndex) const { return m_adjustments.at(size_t(scoreIndex)); }
    // The racial abilities, the texts between the line's "\" in order: one entry for each
    // "\" and one more, an empty one where two "\" meet or the list ends in one, so that a line
    // with an empty ability list still holds one empty entry. Empty for a record no line filled.
    const QStringList& abilities() const { return m_abilities; }

    // Whether parseLine writes the abilities: a reader that looks at the names and the
    // adjustments alone leaves them as they were (the ability list never fails a line).
    enum class Abilities { Read, Skipped };

    // Reads "Name;+0,+0,+0,+0,+0,+0,ability\ability"; throws LoadError on a broken line, with
    // the members read before the failure already set and the later ones as they were. It may
    // take the line's memory for an ability, leaving the line empty.
    void parseLine(QString& line, Abilities abilities = Abilities::Read);
    void parseLine(QString&& line) { parseLine(line); }

private:
    void readAbilities(QString& line, QStringView list);

    QString m_name;
    std::array<qint16, 6> m_adjustments{};
    QStringList m_abilities;
};
