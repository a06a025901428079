/*
 * Reads a count line as a decimal number, rounds it to a whole one and returns it in 16 bits. The
 * text is split into sign, whole part and fraction. A text of another shape throws a type
 * mismatch, and a value outside the 16-bit range an overflow. Zero and negative values within that
 * range are returned, so the caller must check for them.
 */
#include "data/CountLine.h"

#include "data/LineReading.h"
#include "data/LoadError.h"

namespace {
// ASCII digits only, which the subtraction of "0" from the fraction's first digit relies on.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

qint16 readCount(QStringView line)
{
    const QString range = QStringLiteral("a count is a whole number from 1 to 32767");
    const auto mismatch = [&] {
        return LoadError{
            FailureKind::TypeMismatch,
            line.isEmpty()
                ? QString(QStringLiteral("a blank line where the count should be; ") + range)
                : QString(quoted(line.toString()) + QStringLiteral(" is not a number; ") + range)};
    };
    QStringView number = withoutBlanks(line);

    bool negative = false;
    if (!number.isEmpty() && (number[0] == u'+' || number[0] == u'-')) {
        negative = number[0] == u'-';
        number = number.mid(1);
    }
    qsizetype at = 0;
    while (at < number.size() && isDigit(number[at]))
        ++at;
    QStringView whole = number.left(at);
    QStringView fraction;
    if (at < number.size() && number[at] == u'.') {
        const qsizetype start = ++at;
        while (at < number.size() && isDigit(number[at]))
            ++at;
        fraction = number.mid(start, at - start);
    }
    // Either part may be missing, but not both: "12." and ".5" are numbers, "." and "+" are not.
    if (at != number.size() || (whole.isEmpty() && fraction.isEmpty()))
        throw mismatch();

    // Leading zeros go first, so that the length test below counts only digits that matter. More
    // than five of those is at least 100000, and five always fit toInt.
    while (!whole.isEmpty() && whole[0] == u'0')
        whole = whole.mid(1);
    const auto overflow = [&] {
        return LoadError{FailureKind::Overflow, quoted(line.toString()) +
                                                    (negative ? QStringLiteral(" is below 1; ")
                                                              : QStringLiteral(" is too large; ")) +
                                                    range};
    };
    if (whole.size() > 5)
        throw overflow();
    int value = whole.isEmpty() ? 0 : whole.toInt();
    if (!fraction.isEmpty()) {
        // Halves round to the even neighbour: 1.5 gives 2, 2.5 gives 2, and 2.51 gives 3.
        const int firstDigit = fraction[0].unicode() - u'0';
        bool moreThanHalf = firstDigit > 5;
        if (firstDigit == 5)
            for (QChar c : fraction.mid(1))
                moreThanHalf = moreThanHalf || c != u'0';
        const bool exactlyHalf = firstDigit == 5 && !moreThanHalf;
        if (moreThanHalf || (exactlyHalf && value % 2 == 1))
            ++value;
    }
    if (negative)
        value = -value;
    // Tested after rounding, as that can leave the range: 32767.5 becomes 32768 and overflows.
    if (value < -32768 || value > 32767)
        throw overflow();
    return qint16(value);
}
