/*
 * Runs the real error box, system file chooser and character save dialog, and answers each from
 * inside its own modal event loop. Each test queues an answer first and then makes the blocking
 * call, so the answer can copy the dialog's state into locals and close it; the checks follow once
 * the call returns. The chooser and the save dialog are each opened several times on one object,
 * since what they remember between openings is under test.
 */
#include "window/DesktopServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// The real message box and file chooser, each answered by the test as soon as it opens.
class TestDesktopServices final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageBoxIsAModalErrorWithPlainText();
    void chooserOffersSystemFilesAndRemembersTheLastChoice();
    void saveDialogOffersTheFormatsAndRemembersTheLastChoice();
};

namespace {
// Runs answer on the modal dialog of type Dialog once it is open (from inside its event loop),
// so that the call that opens it returns.
template <typename Dialog> void answerWhenOpen(std::function<void(Dialog*)> answer)
{
    // The zero timer runs once an event loop turns, usually the dialog's own. Until a modal widget
    // of the right type is active it queues itself again, so the caller need not know when the
    // dialog appears.
    QTimer::singleShot(0, qApp, [answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            answerWhenOpen<Dialog>(answer);
    });
}
} // namespace

void TestDesktopServices::messageBoxIsAModalErrorWithPlainText()
{
    QWidget owner;
    owner.show();
    // The starting values differ from the expected ones, so a property that was never copied fails
    // its check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QList<QAbstractButton*> buttons;
    QWidget* parent = nullptr;
    bool modal = false;
    answerWhenOpen<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->buttons();
        parent = box->parentWidget();
        modal = box->isModal();
        // Clicking Ok ends the box's event loop, so everything has to be copied before this.
        box->button(QMessageBox::Ok)->click();
    });

    ErrorMessageBox().showMessageBox(&owner, QStringLiteral("Bad <b>line</b>\r\n\r\nPlease"),
                                     QStringLiteral("Error"));

    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(title, QStringLiteral("Error"));
    // CR LF pairs are reduced to LF, while the tags stay in the text as typed.
    QCOMPARE(text, QStringLiteral("Bad <b>line</b>\n\nPlease"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(parent, &owner);
    QVERIFY(modal);
}

void TestDesktopServices::chooserOffersSystemFilesAndRemembersTheLastChoice()
{
    QTemporaryDir start;
    QVERIFY(start.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    SystemFileDialog chooser;
    chooser.prepare();
    // Restored before the chooser first opens: the folder it shows must be the one that was
    // current during prepare(), not the one current now.
    QVERIFY(QDir::setCurrent(previous));

    // A path far beyond 254 characters.
    QString folder = start.path();
    // Six rounds of 50 characters plus "/rules.stm" make 310 even without the temporary path,
    // while each folder name is only 49 long.
    for (int i = 0; i < 6; ++i)
        folder += QStringLiteral("/a-rather-long-folder-name-for-campaign-material-%1").arg(i);
    QVERIFY(QDir().mkpath(folder));
    const QString longPath = folder + QStringLiteral("/rules.stm");
    QFile(longPath).open(QIODevice::WriteOnly);
    QVERIFY(longPath.size() > 300);

    QString title, directory;
    QStringList filters, offered;
    QString fileType;
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // Looked up by its object name in Qt's own dialog; if absent, fileType stays empty and
        // fails the check.
        if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            fileType = types->currentText();
        directory = dialog->directory().absolutePath();
        dialog->reject();
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), QString());
    QCOMPARE(title, QStringLiteral("Load System..."));
    QCOMPARE(filters, QStringList{QStringLiteral("Kinsmith Files (*.stm)")});
    QCOMPARE(fileType, QStringLiteral("Kinsmith Files")); // what the file-type entry shows
    QCOMPARE(directory, QDir(start.path()).absolutePath());

    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(longPath);
        // QFileDialog keeps accept() protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), longPath);

    const QString typed = start.path() + QStringLiteral("/homebrew");
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // Taken before the selection is replaced, so it holds what the dialog offered by itself:
        // the long path from the previous round.
        offered = dialog->selectedFiles();
        dialog->selectFile(typed);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), typed); // no ".stm" added
    QCOMPARE(offered, QStringList{longPath});
}

void TestDesktopServices::saveDialogOffersTheFormatsAndRemembersTheLastChoice()
{
    QTemporaryDir start, other;
    QVERIFY(start.isValid() && other.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    CharacterSaveDialog dialog;

    QString title, directory, filter;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        title = shown->windowTitle();
        filters = shown->nameFilters();
        directory = shown->directory().absolutePath();
        mode = shown->acceptMode();
        shown->reject();
    });
    // Cancelling gives an empty optional.
    QVERIFY(!dialog.chooseCharacterFile(nullptr));
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(title, QStringLiteral("Save Character"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Plain text (*.txt)"), QStringLiteral("Markdown (*.md)"),
                          QStringLiteral("JSON (*.json)")}));
    QCOMPARE(directory, QDir(start.path()).absolutePath());

    // A name typed without an extension gets the chosen filter's.
    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        shown->selectNameFilter(QStringLiteral("Markdown (*.md)"));
        // Selecting a filter from code does not send this signal, as a user's pick in the combo
        // box does, so the test sends it.
        Q_EMIT shown->filterSelected(QStringLiteral("Markdown (*.md)"));
        shown->selectFile(other.filePath(QStringLiteral("npc")));
        QMetaObject::invokeMethod(shown, "accept");
    });
    const std::optional<CharacterFileChooser::Choice> choice = dialog.chooseCharacterFile(nullptr);
    QVERIFY(choice);
    // The typed "npc" has no extension, so the Markdown filter turns it into "npc.md" and also
    // decides the format.
    QCOMPARE(choice->path, other.filePath(QStringLiteral("npc.md")));
    QCOMPARE(choice->format, CharacterFormat::Markdown);

    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        directory = shown->directory().absolutePath();
        filter = shown->selectedNameFilter();
        shown->reject();
    });
    // Cancelled again, so only the folder and filter on show matter: both should come from the
    // accepted save, not from the first opening in start.
    QVERIFY(!dialog.chooseCharacterFile(nullptr));
    QCOMPARE(directory, QDir(other.path()).absolutePath());
    QCOMPARE(filter, QStringLiteral("Markdown (*.md)"));
}

// Provides main() with the QApplication that widgets need; the generated moc code is included
// after it because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
