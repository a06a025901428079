#include "data/WarningList.h"

#include <QTest>
#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {
// The writers of a report, as the check passes them: a text's UTF-8, and Latin-1 bytes' UTF-8.
char* writeUtf8(char* out, QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    return std::copy(bytes.begin(), bytes.end(), out);
}

char* writeLatin1Utf8(char* out, QLatin1StringView text)
{
    return writeUtf8(out, QString(text));
}

// Each warning's message as the list's UTF-8 writer writes it, one after another in one report,
// with or without the Latin-1 writer; checks that it keeps within the room it asks for.
QList<QByteArray> writtenUtf8(const SystemFileWarnings& list, bool latin1)
{
    SystemFileWarnings::Utf8Writer writer(writeUtf8, latin1 ? writeLatin1Utf8 : nullptr);
    QList<QByteArray> written;
    for (auto warning = list.begin(); warning != list.end(); ++warning) {
        const qsizetype room = SystemFileWarnings::Utf8Writer::mostBytes(warning);
        QByteArray bytes(room + 16, '#');
        const char* end = writer.write(warning, bytes.data());
        if (end - bytes.constData() > room)
            return {"wrote beyond its room: " + bytes};
        written.append(bytes.left(end - bytes.constData()));
    }
    return written;
}
} // namespace

// The compact list of a review's warnings: what it gives back is what was appended, its flag
// warnings' messages made from their parts, in line order once sorted.
class TestWarningList final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flagMessages_data();
    void flagMessages();
    void utf8Writer_data();
    void utf8Writer();
    void sortedByLine_data();
    void sortedByLine();
};

// Each row: a class's flag warning as appended, and the warning it reads as.
void TestWarningList::flagMessages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("flags");
    QTest::addColumn<int>("skills");
    QTest::addColumn<QString>("lastFlag");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("short, last flag '-'")
        << u"Fighter"_s << qsizetype(1) << 3 << u"-"_s << u"flags-short"_s
        << u"class 'Fighter' has 1 class-skill flag for 3 skills: its last flag, '-', stands "
           "for the remaining 2 skills too, making none of them a class skill"_s;
    QTest::newRow("short by one, last flag 'O'")
        << u"Fighter"_s << qsizetype(2) << 3 << u"O"_s << u"flags-short"_s
        << u"class 'Fighter' has 2 class-skill flags for 3 skills: its last flag, 'O', stands "
           "for the remaining 1 skill too, making them class skills"_s;
    QTest::newRow("short, last flag 'x'")
        << u"Fighter"_s << qsizetype(2) << 4 << u"x"_s << u"flags-short"_s
        << u"class 'Fighter' has 2 class-skill flags for 4 skills: its last flag, 'x', stands "
           "for the remaining 2 skills too, making none of them a class skill"_s;
    QTest::newRow("one too many")
        << u"Monk"_s << qsizetype(4) << 3 << u"O"_s << u"flags-long"_s
        << u"class 'Monk' has 4 class-skill flags for 3 skills: the last one is ignored"_s;
    QTest::newRow("many too many, for one skill")
        << u"Monk"_s << qsizetype(1000) << 1 << u"-"_s << u"flags-long"_s
        << u"class 'Monk' has 1000 class-skill flags for 1 skill: the last 999 are ignored"_s;
    QTest::newRow("a name of Latin-1 units, a last flag above ASCII")
        << u"M\u00f6nch"_s << qsizetype(1) << 2 << u"\u00d8"_s << u"flags-short"_s
        << u"class 'M\u00f6nch' has 1 class-skill flag for 2 skills: its last flag, '\u00d8', "
           "stands for the remaining 1 skill too, making none of them a class skill"_s;
    QTest::newRow("a name of other units, a last flag of them")
        << u"\u9a0e\u58eb"_s << qsizetype(3) << 2 << u"\u2014"_s << u"flags-long"_s
        << u"class '\u9a0e\u58eb' has 3 class-skill flags for 2 skills: the last one is ignored"_s;
    QTest::newRow("a name of 60 units, whole")
        << QString(60, u'n') << qsizetype(3) << 2 << u"O"_s << u"flags-long"_s
        << u"class '"_s + QString(60, u'n') +
               u"' has 3 class-skill flags for 2 skills: the last one is ignored"_s;
    QTest::newRow("a name of 61 units, cut")
        << QString(60, u'n') + u'Z' << qsizetype(3) << 2 << u"O"_s << u"flags-long"_s
        << u"class '"_s + QString(60, u'n') +
               u"...' has 3 class-skill flags for 2 skills: the last one is ignored"_s;
    QTest::newRow("a long name of other units, cut")
        << QString(59, u'n') + u"\u9a0e\u58eb"_s << qsizetype(3) << 2 << u"O"_s << u"flags-long"_s
        << u"class '"_s + QString(59, u'n') +
               u"\u9a0e...' has 3 class-skill flags for 2 skills: the last one is ignored"_s;
}

void TestWarningList::flagMessages()
{
    QFETCH(QString, name);
    QFETCH(qsizetype, flags);
    QFETCH(int, skills);
    QFETCH(QString, lastFlag);
    QFETCH(QString, code);
    QFETCH(QString, message);
    SystemFileWarnings list;
    list.appendFlags(12, 200, name, flags, qint16(skills), lastFlag[0].unicode());
    const QList<SystemFileWarning> all = list.toList();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].line, 12);
    QCOMPARE(all[0].code, code);
    QCOMPARE(all[0].column, 200);
    QCOMPARE(all[0].length, -1);
    QCOMPARE(all[0].message, message);
    for (const bool latin1 : {false, true})
        QCOMPARE(writtenUtf8(list, latin1), QList<QByteArray>{message.toUtf8()});
}

// Each row: warnings appended in turn, as in sortedByLine. The UTF-8 writer writes each message
// as the warning's value has it, whatever the messages before it.
void TestWarningList::utf8Writer_data()
{
    QTest::addColumn<QString>("appended");
    QTest::newRow("one run") << u"F10 F11 F12 F13"_s;
    QTest::newRow("runs of other counts in turn") << u"F10 G11 H12 F13 G14 H15 F16"_s;
    QTest::newRow("more last flags than are kept") << u"F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11"_s;
    QTest::newRow("warnings made whole between") << u"F1 W2 G3 W4 F5 W0"_s;
}

void TestWarningList::utf8Writer()
{
    QFETCH(QString, appended);
    const QStringList names{u"Fighter"_s, u"M\u00f6nch"_s, u"\u9a0e\u58eb"_s, QString(70, u'x'),
                            u"W\u00e4chter des Tors"_s};
    const QList<char16_t> lastFlags{u'O', u'-', u'\u00d8', u'\u2014', u'x', u'y'};
    SystemFileWarnings list;
    const QStringList steps = appended.split(u' ');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        const int line = step.mid(1).toInt();
        if (step.startsWith(u'W'))
            list.append({line, u"whole"_s, 0, -1, u"warning \u00e9 %1"_s.arg(i)});
        else
            list.appendFlags(line, 7, names[i % names.size()], step.startsWith(u'G') ? 5 : 1,
                             qint16(step.startsWith(u'H') ? 4 : 3),
                             lastFlags[i % lastFlags.size()]);
    }
    QList<QByteArray> expected;
    for (const SystemFileWarning& warning : list)
        expected.append(warning.message.toUtf8());
    QCOMPARE(expected.size(), steps.size());
    for (const bool latin1 : {false, true})
        QCOMPARE(writtenUtf8(list, latin1), expected);
}

// Each row: warnings appended in turn, "F" a flag warning and "W" one made whole, at the line
// after the letter (0: the whole file). Flag warnings of lines one after another make runs; the
// list sorted gives what a stable sort of the warnings one by one gives.
void TestWarningList::sortedByLine_data()
{
    QTest::addColumn<QString>("appended");
    QTest::newRow("in order") << u"F10 F11 F12 W13 F14"_s;
    QTest::newRow("the whole file's last") << u"F10 F11 W0 F12 F13"_s;
    QTest::newRow("a count line before the run") << u"F10 F11 F12 F13 F14 W3"_s;
    QTest::newRow("within a run") << u"F10 F11 F12 F13 F14 W12"_s;
    QTest::newRow("at a run's first line") << u"F10 F11 F12 W10"_s;
    QTest::newRow("at a run's last line, before it") << u"W13 F10 F11 F12 F13"_s;
    QTest::newRow("after a run's last line") << u"F10 F11 F12 W13 W12"_s;
    QTest::newRow("two runs, later first") << u"F20 F21 F22 F10 F11 F12"_s;
    QTest::newRow("runs that overlap") << u"F20 F21 F22 F21 F22 F23"_s;
    QTest::newRow("other counts in a run's lines") << u"F10 F11 G12 G13 H14 H15 F16 W11"_s;
}

void TestWarningList::sortedByLine()
{
    QFETCH(QString, appended);
    // Each flag warning has parts of its own: names of a byte and of two a unit, columns and
    // last flags of one byte and of more; "G" has another count of flags, "H" of skills.
    const QStringList names{u"Fighter"_s, u"M\u00f6nch"_s, u"\u9a0e\u58eb"_s, QString(70, u'x')};
    const QList<int> columns{7, 127, 128, 70000};
    const QList<char16_t> lastFlags{u'O', u'-', u'\u00d8', u'\u2014'};
    const auto flags = [](const QString& step) { return step.startsWith(u'G') ? 5 : 1; };
    const auto skills = [](const QString& step) { return qint16(step.startsWith(u'H') ? 4 : 3); };
    SystemFileWarnings list;
    QList<std::pair<int, QString>> oneByOne; // line, code and message
    const QStringList steps = appended.split(u' ');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        const int line = step.mid(1).toInt();
        SystemFileWarnings alone;
        if (step.startsWith(u'W')) {
            alone.append({line, u"whole"_s, 0, -1, u"warning %1"_s.arg(i)});
        } else {
            alone.appendFlags(line, columns[i % 4], names[i % 4], flags(step), skills(step),
                              lastFlags[i % 4]);
        }
        const SystemFileWarning warning = *alone.begin();
        if (warning.code == u"whole")
            list.append(warning);
        else
            list.appendFlags(line, warning.column, names[i % 4], flags(step), skills(step),
                             lastFlags[i % 4]);
        oneByOne.append(
            {line, u"%1:%2:%3:"_s.arg(warning.code).arg(warning.line).arg(warning.column) +
                       warning.message});
    }
    std::stable_sort(oneByOne.begin(), oneByOne.end(), [](const auto& a, const auto& b) {
        return (a.first > 0 ? a.first : INT_MAX) < (b.first > 0 ? b.first : INT_MAX);
    });
    QStringList expected;
    for (const auto& [line, shown] : oneByOne)
        expected.append(shown);

    list.sortByLine();
    const auto shown = [](const SystemFileWarning& warning) -> QString {
        return u"%1:%2:%3:"_s.arg(warning.code).arg(warning.line).arg(warning.column) +
               warning.message;
    };
    QStringList inTurn;
    for (const SystemFileWarning& warning : list)
        inTurn.append(shown(warning));
    QCOMPARE(inTurn, expected);
    QStringList whole;
    for (const SystemFileWarning& warning : list.toList())
        whole.append(shown(warning));
    QCOMPARE(whole, expected);
    QCOMPARE(list.size(), expected.size());
}

QTEST_APPLESS_MAIN(TestWarningList)
#include "tst_warning_list.moc"
