/*
 * Parses one race line into a name, six ability adjustments and a marked list of abilities.
 * insertRace cuts the name off at the first separator, takes the adjustments in fixed steps of
 * three characters, and leaves the rest to formatAbilities as the ability text.
 */
#include "clsRace.h"

#include "LineReading.h"
#include "LoadError.h"

namespace {
const QString listMark = QStringLiteral("\u00B7 ");

// A field of two characters: a sign and a digit, or two digits, with a blank allowed beside a
// single digit.
qint16 readBonus(QStringView field)
{
    const QStringView number = field.trimmed();
    int digits = 0;
    bool negative = false;
    qsizetype at = 0;
    if (!number.isEmpty() && (number[0] == u'+' || number[0] == u'-')) {
        negative = number[0] == u'-';
        at = 1;
    }
    int value = 0;
    for (; at < number.size(); ++at) {
        if (number[at] < u'0' || number[at] > u'9')
            break;
        value = value * 10 + (number[at].unicode() - u'0');
        ++digits;
    }
    // Refuses a field without a digit ("+" or blanks) and one with anything after its digits
    // ("2x"); "-2", " 3" and "12" give -2, 3 and 12.
    if (digits == 0 || at != number.size())
        throw LoadError{FailureKind::TypeMismatch,
                        quoted(field.toString()) + QStringLiteral(" is not an ability adjustment")};
    return qint16(negative ? -value : value);
}
} // namespace

void clsRace::formatAbilities()
{
    Abilities.replace(u'\\', QStringLiteral("\r\n") + listMark);
}

void clsRace::insertRace(const QString& Info)
{
    const qsizetype separator = findSeparator(Info, 0, QStringLiteral("the race's name"));
    Name = Info.left(separator);
    QStringView rest = QStringView(Info).mid(separator + 1);
    qint16* const fields[] = {&StrBonus, &DexBonus, &ConBonus, &IntBonus, &WisBonus, &ChaBonus};
    for (qint16* field : fields) {
        *field = readBonus(rest.left(2));
        // The sixth adjustment needs a character after it too, even when no abilities follow.
        if (rest.size() < 3)
            throw LoadError{FailureKind::InvalidArgument,
                            QStringLiteral("the line ends inside the six ability adjustments")};
        rest = rest.mid(3);
    }
    // formatAbilities marks only what follows a backslash, so the first ability gets its mark
    // here.
    Abilities = listMark + rest;
    formatAbilities();
}

qint16 clsRace::bonus(int scoreIndex) const
{
    // In the order of AbilityScores; scoreIndex must be 0 to 5, as nothing here checks it.
    const qint16 bonuses[] = {StrBonus, DexBonus, ConBonus, IntBonus, WisBonus, ChaBonus};
    return bonuses[scoreIndex];
}
