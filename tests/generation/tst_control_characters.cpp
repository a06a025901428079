#include "generation/ControlCharacters.h"
#include "generation/JsonWriter.h"
#include "generation/PrintableText.h"
#include "support/ControlCharacters.h"

#include <QTest>

using namespace Qt::StringLiterals;

// One table says which units are controls, and it says what the tests list apart; every written
// form follows the table, for every UTF-16 unit, alone and wherever it stands in a run long
// enough for the block-at-a-time paths.
class TestControlCharacters final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableIsTheRule();
    void everyPathFollowsTheTable_data();
    void everyPathFollowsTheTable();
};

namespace {
QByteArray hexOf(char16_t unit)
{
    return QByteArray::number(unit, 16).rightJustified(4, '0');
}

// What the UTF-8 writers make of the unit, by the table, when it stands alone or is followed by
// printable ASCII.
QByteArray shownUtf8(char16_t unit)
{
    if (isControlCharacter(unit))
        return "\xEF\xBF\xBD";
    if (QChar::isSurrogate(unit))
        return "?";
    return QString(QChar(unit)).toUtf8();
}

// What JsonWriter makes of the unit inside a string, by the table.
QByteArray escapedJson(char16_t unit)
{
    switch (unit) {
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    case u'\t':
        return "\\t";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    }
    if (isControlCharacter(unit))
        return "\\u" + hexOf(unit);
    return shownUtf8(unit);
}

QByteArray escapedJson(const QString& text)
{
    QByteArray escaped;
    for (const QChar c : text)
        escaped += escapedJson(c.unicode());
    return escaped;
}
} // namespace

void TestControlCharacters::tableIsTheRule()
{
    for (char32_t code = 0; code <= 0xFFFF; ++code) {
        const auto unit = char16_t(code);
        if (isControlCharacter(unit) != isListedControl(unit))
            QFAIL(QByteArray("U+" + hexOf(unit) +
                             (isListedControl(unit) ? " is a control" : " is none"))
                      .constData());
    }
    // What a text shows as it is, whatever the table says of its neighbours.
    for (const char16_t kept : {u'\t', u'\n', u' ', u'~', u'\u00a0', u'\u200e', u'\u200f',
                                u'\u061c', u'\u2029', u'\u202f', u'\u2065', u'\u206a', u'\ufffd'})
        QVERIFY2(!isControlCharacter(kept), QByteArray("U+" + hexOf(kept)).constData());
}

void TestControlCharacters::everyPathFollowsTheTable_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("position");

    // 40 units: two blocks of sixteen and one of eight, and the tail of the Latin-1 writer.
    const QString ascii = u"Elf Wizard of the Seventh Circle, Nov 12"_s;
    const QString lines = u"Elf\tWizard\nof the\tSeventh\nCircle,\tNov 12"_s;
    QTest::newRow("alone") << QString() << 0;
    for (int position = 0; position < 40; ++position) {
        QTest::addRow("printable ASCII, at %d", position) << ascii << position;
        QTest::addRow("with tabs and line feeds, at %d", position) << lines << position;
    }
}

void TestControlCharacters::everyPathFollowsTheTable()
{
    QFETCH(QString, run);
    QFETCH(int, position);
    if (run.isEmpty())
        run = u"x"_s; // the unit alone
    const QString before = run.left(position), after = run.mid(position + 1);
    const QByteArray beforeUtf8 = before.toUtf8(), afterUtf8 = after.toUtf8();
    const QByteArray beforeJson = escapedJson(before), afterJson = escapedJson(after);

    QString text = run;
    QByteArray latin1 = run.toLatin1();
    QByteArray written(3 * run.size(), '\0');
    JsonWriter json;
    for (char32_t code = 0; code <= 0xFFFF; ++code) {
        const auto unit = char16_t(code);
        const auto fail = [&](const char* path) {
            const QByteArray message = path + " writes U+"_ba + hexOf(unit) + " wrongly";
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        };
        text[position] = QChar(unit);
        const QByteArray utf8 = beforeUtf8 + shownUtf8(unit) + afterUtf8;

        QString shown = text;
        if (isControlCharacter(unit))
            shown[position] = QChar(0xFFFD);
        if (printable(text) != shown)
            return fail("printable");

        written.resize(writePrintableUtf8(written.data(), text) - written.constData());
        if (written != utf8)
            return fail("writePrintableUtf8");
        written.resize(3 * run.size());

        QByteArray appended = "Elf: ";
        appendPrintableUtf8(appended, text);
        if (appended != "Elf: " + utf8)
            return fail("appendPrintableUtf8");

        if (unit < 0x100) {
            latin1[position] = char(unit);
            written.resize(writeLatin1PrintableUtf8(written.data(), QLatin1StringView(latin1)) -
                           written.constData());
            if (written != utf8)
                return fail("writeLatin1PrintableUtf8");
            written.resize(3 * run.size());
        }

        json.clear();
        json.value(text);
        if (json.bytes() != QByteArray('"' + beforeJson + escapedJson(unit) + afterJson + '"'))
            return fail("JsonWriter");
    }
}

QTEST_APPLESS_MAIN(TestControlCharacters)
#include "tst_control_characters.moc"
