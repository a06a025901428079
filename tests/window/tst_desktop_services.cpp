/*
 * Opens the real message box and the two real file dialogs and checks what they show and return.
 * The call that opens a dialog blocks in the dialog's event loop, so a test first queues an answer
 * with answerWhenOpen, which a timer then runs on the open dialog. That answer copies what the
 * test needs into locals and closes the dialog, and the test compares after the call has returned.
 * The first folder comes from the process's current folder, which tests set and put back. Whether
 * a file was read is told from its access time, set far back beforehand.
 */
#include "support/TestFiles.h"
#include "window/DesktopServices.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// The two file dialogs of the window.
enum class FileDialogKind { LoadSystem, SaveCharacter };
// Test data columns keep their values through Qt's meta-type system, and this makes the enum known
// to it, so that rows can hold it and QFETCH can take it out again.
Q_DECLARE_METATYPE(FileDialogKind)
Q_DECLARE_METATYPE(QAbstractFileIconProvider::IconType)

// The real message box and file chooser, each answered by the test as soon as it opens.
class TestDesktopServices final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageBoxIsAModalErrorWithPlainText();
    void chooserOffersSystemFilesAndRemembersTheLastChoice();
    void saveDialogOffersTheFormatsAndRemembersTheLastChoice();
    void dialogsJudgeAFileByItsName_data();
    void dialogsJudgeAFileByItsName();
    void dialogsListAFolderWithoutReadingItsFiles_data();
    void dialogsListAFolderWithoutReadingItsFiles();
    void chooserReopensOnTheLastChoiceWithoutReadingIt();
    void chooserReopensInTheFolderOfTheLastChoice_data();
    void chooserReopensInTheFolderOfTheLastChoice();
};

namespace {
// Runs answer on the modal dialog of type Dialog once it is open (from inside its event loop),
// so that the call that opens it returns.
template <typename Dialog> void answerWhenOpen(std::function<void(Dialog*)> answer)
{
    // Must be queued before the call that opens the dialog, as that call blocks. If no modal
    // dialog of this type is up when the timer fires, the function queues itself again, with no
    // limit on the tries. The function object is copied into each timer, but what it captured by
    // reference must live until the dialog has been answered.
    QTimer::singleShot(0, qApp, [answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            answerWhenOpen<Dialog>(answer);
    });
}

// Shows the real dialog, as the window would, started in folder, and runs look on it while it
// is open; then cancels it.
void lookWhileOpen(FileDialogKind which, const QString& folder,
                   const std::function<void(QFileDialog*)>& look)
{
    // The current folder stays changed until the dialog has closed, because only the loader has a
    // prepare() that is called ahead; the saver gets no such call before it opens.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    SystemFileDialog loader;
    loader.prepare();
    CharacterSaveDialog saver;
    // Captures look by copy, so that the queued answer does not depend on the parameter.
    answerWhenOpen<QFileDialog>([look](QFileDialog* dialog) {
        look(dialog);
        // Without this the dialog's event loop would go on and the choose call below would not
        // return.
        dialog->reject();
    });
    if (which == FileDialogKind::LoadSystem)
        loader.chooseSystemFile(nullptr);
    else
        saver.chooseCharacterFile(nullptr, Character());
    QDir::setCurrent(previous);
}

// Sets only the access time and returns false when the file cannot be opened or the time cannot be
// set. Opening for reading moves no data, so it leaves no read behind in the time it sets.
bool setLastRead(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.setFileTime(time, QFileDevice::FileAccessTime);
}

// Far in the past, so that mounts which update the access time only when it is older than a day or
// than the last change still record the next read. It has no fraction of a second, so a file
// system with coarse time stamps gives back an equal value.
const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// Whether a read of a file shows in its access time here.
bool readsAreRecorded(const QString& folder)
{
    // Tries it out on a file of its own: back-date it, read it, and see whether the access time
    // moved. Callers skip their test on false, since there an unchanged time would prove nothing.
    const QString control = QDir(folder).filePath(QStringLiteral("control"));
    writeFile(control, "read me\n");
    QFile file(control);
    if (!setLastRead(control, longAgo) || !file.open(QIODevice::ReadOnly))
        return false;
    // The open alone would not count; it is the transfer of bytes that moves the access time.
    file.readAll();
    file.close();
    // A new QFileInfo asks the file system again, where an older one could answer from its cache.
    const bool recorded = QFileInfo(control).lastRead() != longAgo;
    // Leaves the folder as it was found: chooserReopensOnTheLastChoiceWithoutReadingIt lists this
    // same folder in a dialog afterwards.
    file.remove();
    return recorded;
}
} // namespace

// Checks the box's content, its owner and that it is modal, with a text that holds both markup and
// CR LF line ends, the two things that could be shown wrongly.
void TestDesktopServices::messageBoxIsAModalErrorWithPlainText()
{
    QWidget owner;
    owner.show();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QList<QAbstractButton*> buttons;
    QWidget* parent = nullptr;
    bool modal = false;
    // The values are copied out here and compared only after the call: a failing QCOMPARE returns
    // from the function it stands in, which here would be the lambda, and would leave the box
    // open.
    answerWhenOpen<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->buttons();
        parent = box->parentWidget();
        modal = box->isModal();
        box->button(QMessageBox::Ok)->click();
    });

    // The tags must come out as typed, hence the plain text format expected below, and each CR LF
    // must become a single LF, so "\r\n\r\n" is expected as "\n\n".
    ErrorMessageBox().showMessageBox(&owner, QStringLiteral("Bad <b>line</b>\r\n\r\nPlease"),
                                     QStringLiteral("Error"));

    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Bad <b>line</b>\n\nPlease"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(parent, &owner);
    QVERIFY(modal);
}

// Opens one SystemFileDialog three times: cancelled, then answered with a long path, then answered
// with a name typed without an extension. What the third opening offers shows what the second one
// left behind.
void TestDesktopServices::chooserOffersSystemFilesAndRemembersTheLastChoice()
{
    QTemporaryDir start;
    QVERIFY(start.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    SystemFileDialog chooser;
    // The current folder is put back straight after prepare(), before any dialog opens, so the
    // directory compared below can only be the one that prepare() took down.
    chooser.prepare();
    QVERIFY(QDir::setCurrent(previous));

    // A path far beyond 254 characters.
    QString folder = start.path();
    // Each round adds 50 characters, the slash included, so six rounds and "/rules.stm" make 310
    // on top of the temporary folder's path. The single names have 49 characters, as file systems
    // commonly refuse one of more than 255 bytes.
    for (int i = 0; i < 6; ++i)
        folder += QStringLiteral("/a-rather-long-folder-name-for-campaign-material-%1").arg(i);
    QVERIFY(QDir().mkpath(folder));
    const QString longPath = folder + QStringLiteral("/rules.stm");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(longPath).open(QIODevice::WriteOnly);
    QVERIFY(longPath.size() > 300);

    QString title, directory;
    QStringList filters, offered;
    QString fileType;
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // The lookup goes by the object name inside Qt's own dialog. In a platform's native dialog
        // nothing is found, fileType stays empty and the comparison below fails.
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
        // QFileDialog declares accept() as protected, so it is called by name through the
        // meta-object, as the Open button would reach it.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), longPath);

    const QString typed = start.path() + QStringLiteral("/homebrew");
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // Must be read before selectFile() replaces the selection, because it shows the file
        // remembered from the opening before.
        offered = dialog->selectedFiles();
        dialog->selectFile(typed);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), typed); // no ".stm" added
    QCOMPARE(offered, QStringList{longPath});
}

// Opens one CharacterSaveDialog four times: cancelled, saved elsewhere as Markdown, cancelled
// again to see what was remembered, and accepted untouched. Folder and format carry over from the
// last save, while the offered name is made anew from the character given to each call.
void TestDesktopServices::saveDialogOffersTheFormatsAndRemembersTheLastChoice()
{
    QTemporaryDir start, other;
    QVERIFY(start.isValid() && other.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    CharacterSaveDialog dialog;
    Character bard;
    bard.race.index = 0;
    bard.race.name = QStringLiteral("Halfling");
    bard.characterClass.index = 0;
    bard.characterClass.name = QStringLiteral("Bard");
    // The name the dialog offers, in its name box.
    const auto offeredName = [](const QFileDialog* shown) {
        const auto* nameBox = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return nameBox ? nameBox->text() : QString();
    };

    QString title, directory, filter, name;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        title = shown->windowTitle();
        filters = shown->nameFilters();
        directory = shown->directory().absolutePath();
        mode = shown->acceptMode();
        name = offeredName(shown);
        shown->reject();
    });
    QVERIFY(!dialog.chooseCharacterFile(nullptr, bard));
    // Put back only after the first opening, since this dialog has no prepare() that could take
    // the folder down earlier.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(title, QStringLiteral("Save Character"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Plain text (*.txt)"), QStringLiteral("Markdown (*.md)"),
                          QStringLiteral("JSON (*.json)")}));
    QCOMPARE(directory, QDir(start.path()).absolutePath());
    // Race, blank and class, with the extension of the first filter, which is the one selected at
    // first.
    QCOMPARE(name, QStringLiteral("Halfling Bard.txt"));

    // A name typed without an extension gets the chosen filter's.
    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        shown->selectNameFilter(QStringLiteral("Markdown (*.md)"));
        // Selecting a filter from code does not send this signal, though a pick in the list by the
        // user does, so the test sends it for whatever the dialog has connected to it.
        Q_EMIT shown->filterSelected(QStringLiteral("Markdown (*.md)"));
        shown->selectFile(other.filePath(QStringLiteral("npc")));
        QMetaObject::invokeMethod(shown, "accept");
    });
    const std::optional<CharacterFileChooser::Choice> choice =
        dialog.chooseCharacterFile(nullptr, Character());
    QVERIFY(choice);
    QCOMPARE(choice->path, other.filePath(QStringLiteral("npc.md")));
    QCOMPARE(choice->format, CharacterFormat::Markdown);

    answerWhenOpen<QFileDialog>([&](QFileDialog* shown) {
        directory = shown->directory().absolutePath();
        filter = shown->selectedNameFilter();
        name = offeredName(shown);
        shown->reject();
    });
    QVERIFY(!dialog.chooseCharacterFile(nullptr, bard));
    QCOMPARE(directory, QDir(other.path()).absolutePath());
    QCOMPARE(filter, QStringLiteral("Markdown (*.md)"));
    // The last saved file was npc.md, yet only its folder and format return: the name comes from
    // the bard, now with ".md".
    QCOMPARE(name, QStringLiteral("Halfling Bard.md"));

    // The offered name, saved at once, goes to that folder.
    answerWhenOpen<QFileDialog>(
        [&](QFileDialog* shown) { QMetaObject::invokeMethod(shown, "accept"); });
    const std::optional<CharacterFileChooser::Choice> offered =
        dialog.chooseCharacterFile(nullptr, Character());
    QVERIFY(offered);
    // A character with neither race nor class is offered as "Character", again with the remembered
    // format's extension.
    QCOMPARE(offered->path, other.filePath(QStringLiteral("Character.md")));
}

// The expected type is the text after the last dot in upper case and the word "File", or just
// "File" where no such text is left. So backup.tar.gz gives "GZ File", while ".kinsmithrc" and
// "draft." both give "File".
void TestDesktopServices::dialogsJudgeAFileByItsName_data()
{
    using Icon = QAbstractFileIconProvider::IconType;
    QTest::addColumn<QString>("name");       // in a new folder, unless absolute
    QTest::addColumn<QByteArray>("content"); // a folder when null
    QTest::addColumn<QString>("type");
    QTest::addColumn<Icon>("icon");
    QTest::newRow("a PDF's content without an extension")
        << QStringLiteral("report") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n")
        << QStringLiteral("File") << Icon::File;
    QTest::newRow("junk named as a PDF") << QStringLiteral("x.pdf") << QByteArray("GIF89a junk")
                                         << QStringLiteral("PDF File") << Icon::File;
    QTest::newRow("a system file") << QStringLiteral("rules.stm") << QByteArray("[Races]\n")
                                   << QStringLiteral("STM File") << Icon::File;
    QTest::newRow("an upper-case extension") << QStringLiteral("NOTES.TXT") << QByteArray("notes\n")
                                             << QStringLiteral("TXT File") << Icon::File;
    QTest::newRow("the last of two extensions")
        << QStringLiteral("backup.tar.gz") << QByteArray("\x1f\x8b\x08")
        << QStringLiteral("GZ File") << Icon::File;
    QTest::newRow("a hidden file, no extension")
        << QStringLiteral(".kinsmithrc") << QByteArray("a=1\n") << QStringLiteral("File")
        << Icon::File;
    QTest::newRow("a name ending in a dot")
        << QStringLiteral("draft.") << QByteArray("text\n") << QStringLiteral("File") << Icon::File;
    // QByteArray() is null and not merely empty, which tells the test to make a folder instead of
    // a file.
    QTest::newRow("a folder with a dot")
        << QStringLiteral("campaign.d") << QByteArray() << QStringLiteral("Folder") << Icon::Folder;
    // An absolute name: the test creates nothing for it and looks at the root itself.
    QTest::newRow("the root") << QStringLiteral("/") << QByteArray() << QStringLiteral("Drive")
                              << Icon::Drive;
}

// Asks the icon provider of each open dialog about the row's path, for the type text as well as
// the icon.
void TestDesktopServices::dialogsJudgeAFileByItsName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QFETCH(QAbstractFileIconProvider::IconType, icon);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // filePath() returns an absolute name unchanged, so the row with the root gives "/".
    const QString path = QDir(folder.path()).filePath(name);
    if (QDir::isRelativePath(name)) {
        if (content.isNull())
            QVERIFY(QDir(folder.path()).mkdir(name));
        else
            writeFile(path, content);
    }
    // A control for the first row: Qt's MIME database does recognize this content, so the expected
    // plain "File" can only come from not looking inside.
    if (name == QLatin1String("report")) // what a look at the content would say
        QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), QStringLiteral("application/pdf"));

    for (const FileDialogKind dialog :
         {FileDialogKind::LoadSystem, FileDialogKind::SaveCharacter}) {
        QString shownType;
        // Starts as false, so a dialog without an icon provider fails the check instead of passing
        // unseen.
        bool shownIcon = false;
        lookWhileOpen(dialog, folder.path(), [&](QFileDialog* shown) {
            if (const QAbstractFileIconProvider* icons = shown->iconProvider()) {
                shownType = icons->type(QFileInfo(path));
                // Equal cache keys mean that both calls returned the same shared icon, so the file
                // got the general icon of its kind and not one drawn for it.
                shownIcon = icons->icon(QFileInfo(path)).cacheKey() == icons->icon(icon).cacheKey();
            }
        });
        QCOMPARE(shownType, type);
        QVERIFY(shownIcon);
    }
}

// Crosses both dialogs with both ways into a folder, as a path typed into the name box is looked
// up by the completer and not by opening the folder.
void TestDesktopServices::dialogsListAFolderWithoutReadingItsFiles_data()
{
    QTest::addColumn<FileDialogKind>("dialog");
    QTest::addColumn<bool>("typed"); // the folder typed into the name box, else opened
    QTest::newRow("Load System..., folder opened") << FileDialogKind::LoadSystem << false;
    QTest::newRow("Load System..., folder typed as a name") << FileDialogKind::LoadSystem << true;
    QTest::newRow("Save Character, folder opened") << FileDialogKind::SaveCharacter << false;
    QTest::newRow("Save Character, folder typed as a name")
        << FileDialogKind::SaveCharacter << true;
}

// A file whose read blocks (/proc/kmsg, a stalled network mount) would freeze the window if the
// dialog read the files it lists, so it must not read any. A read shows in the access time.
void TestDesktopServices::dialogsListAFolderWithoutReadingItsFiles()
{
    QFETCH(FileDialogKind, dialog);
    QFETCH(bool, typed);
    QTemporaryDir start, folder;
    QVERIFY(start.isValid() && folder.isValid());
    // Tried in the start folder, so the control file never mixes with the files whose times are
    // checked.
    if (!readsAreRecorded(start.path()))
        QSKIP("This file system does not record reads (noatime).");

    // Names that send a guess by content to the file: none, unknown or shared extensions.
    const QStringList names{
        QStringLiteral("notes"),        QStringLiteral("Makefile"), QStringLiteral("rules.stm"),
        QStringLiteral("homebrew.stm"), QStringLiteral("npc.txt"),  QStringLiteral("npc.md"),
        QStringLiteral("npc.json"),     QStringLiteral("blob.bin"), QStringLiteral(".hidden")};
    for (const QString& name : names) {
        writeFile(folder.filePath(name), "%PDF-1.4\n" + name.toUtf8() + "\n");
        // Set after the file is written, as creating it gives it a current access time.
        QVERIFY(setLastRead(folder.filePath(name), longAgo));
    }
    // Name filters do not hide folders, so the listing has at least this row in either dialog.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("maps")));

    bool loaded = false;
    // The dialog starts in another folder, so the watched one is listed only after the spy below
    // is connected.
    lookWhileOpen(dialog, start.path(), [&](QFileDialog* shown) {
        auto* model = shown->findChild<QFileSystemModel*>();
        auto* nameBox = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!model || !nameBox)
            return;
        QSignalSpy listed(model, &QFileSystemModel::directoryLoaded);
        // The slash at the end makes the completer list the folder's content instead of matching
        // its name.
        if (typed)
            QTest::keyClicks(nameBox, folder.path() + QLatin1Char('/'));
        else
            shown->setDirectory(folder.path());
        const QModelIndex parent = model->index(folder.path());
        // Runs the event loop while it waits, which the model needs to receive the rows that its
        // worker thread has gathered.
        loaded = QTest::qWaitFor(
            [&] {
                // The signal also comes for other folders, such as the one the dialog started in,
                // so its path is compared before the rows are counted.
                for (const QList<QVariant>& signal : std::as_const(listed))
                    if (signal.value(0).toString() == folder.path())
                        return model->rowCount(parent) > 0;
                return false;
            },
            10000);
        // Asks for the icon and the type of every row, as the view does only for rows it paints; a
        // provider that looked inside files would read them here.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            model->index(row, 0, parent).data(Qt::DecorationRole);
            model->index(row, 2, parent).data(Qt::DisplayRole); // the type column
        }
    });
    QVERIFY(loaded);
    QStringList read;
    for (const QString& name : names)
        if (QFileInfo(folder.filePath(name)).lastRead() != longAgo)
            read.append(name);
    // On failure the message names the files whose access time moved.
    QVERIFY2(read.isEmpty(),
             qPrintable(QStringLiteral("Read: ") + read.join(QStringLiteral(", "))));
}

// The second opening selects a remembered file with no extension, where a guess at its type would
// have to read it. The first opening only serves to make the chooser remember the file.
void TestDesktopServices::chooserReopensOnTheLastChoiceWithoutReadingIt()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!readsAreRecorded(folder.path()))
        QSKIP("This file system does not record reads (noatime).");
    const QString chosen = folder.filePath(QStringLiteral("homebrew")); // a guess would read it
    writeFile(chosen, "%PDF-1.4\n");
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("maps"))); // a row once the folder is listed
    SystemFileDialog chooser;
    chooser.prepare();
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), chosen);

    // Set after the first opening, so only a read by the second one can move it.
    QVERIFY(setLastRead(chosen, longAgo));
    QString offered;
    bool listed = false;
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // value(0) gives an empty string for an empty list, so a dialog that offers nothing fails
        // the comparison and does not crash.
        offered = dialog->selectedFiles().value(0);
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            listed =
                QTest::qWaitFor([&] { return model->rowCount(model->index(folder.path())) > 0; });
        dialog->reject();
    });
    chooser.chooseSystemFile(nullptr);
    QCOMPARE(offered, chosen);
    QVERIFY(listed);
    QCOMPARE(QFileInfo(chosen).lastRead(), longAgo);
}

void TestDesktopServices::chooserReopensInTheFolderOfTheLastChoice_data()
{
    QTest::addColumn<QString>("chosen"); // in a folder apart from the one the program started in
    QTest::addColumn<bool>("exists");
    QTest::newRow("a file that failed to load") << QStringLiteral("campaign/bad.stm") << true;
    // The folder is created but the file is not, so the dialog has to return and remember a path
    // that does not exist.
    QTest::newRow("a mistyped name") << QStringLiteral("campaign/bda.stm") << false;
    QTest::newRow("a folder deeper down")
        << QStringLiteral("campaign/old rules/2nd edition/rules.stm") << true;
}

// After a failed load the chooser opens again on the file just chosen, so that Open, or a name
// typed in its place, looks in that file's folder.
void TestDesktopServices::chooserReopensInTheFolderOfTheLastChoice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QTemporaryDir start, elsewhere;
    QVERIFY(start.isValid() && elsewhere.isValid());
    const QString path = elsewhere.filePath(chosen);
    // Made in every row, also where the file is missing, so that the dialog has a folder to reopen
    // in.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (exists)
        writeFile(path, "//EOF\r\n");
    const QString previous = QDir::currentPath();
    // Makes start the folder the program began in, apart from the chosen file's folder, so the two
    // cannot be confused below.
    QVERIFY(QDir::setCurrent(start.path()));
    SystemFileDialog chooser;
    chooser.prepare();
    QVERIFY(QDir::setCurrent(previous));
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), path);

    // It opens there rather than moving there from the folder the program started in, which a
    // platform's own dialog would stay in and Back would lead to.
    QString directory, name;
    // Starts as true, so a missing Back button fails the test. A disabled one shows that the
    // dialog's history holds no earlier folder.
    bool canGoBack = true;
    answerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        directory = dialog->directory().absolutePath();
        if (const auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = nameBox->text();
        if (const auto* back = dialog->findChild<QAbstractButton*>(QStringLiteral("backButton")))
            canGoBack = back->isEnabled();
        // Accepts with nothing changed, so the path returned is exactly what the dialog offered.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseSystemFile(nullptr), path); // Open at once
    QCOMPARE(directory, QFileInfo(path).absolutePath());
    QCOMPARE(name, QFileInfo(path).fileName());
    QVERIFY(!canGoBack);
}

// Creates the QApplication that dialogs and timers need and runs the slots in the order of their
// declaration.
QTEST_MAIN(TestDesktopServices)
#include "tst_desktop_services.moc"
