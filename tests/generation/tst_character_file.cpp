#include "generation/CharacterFile.h"
#include "generation/CharacterReport.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A disk that fails on cue: while failingStep is set, that step fails with failingError on the
// files under failingFolder. This program's write, fsync, linkat and rename stand in for the C
// library's, which they call otherwise. A large file reaches the disk as it is written, a small
// one only when it is flushed; linkat and rename put the finished file in the target's place.
enum class Step { None, Write, Sync, Commit };

namespace {
Step failingStep = Step::None;
int failingError = 0;
// The final '/' keeps a sibling from matching: "/tmp/ab/" is no prefix of "/tmp/abc/npc.txt".
QByteArray failingFolder; // with a final '/'

// Compares the path as text, without resolving links or relative parts, so it has to be spelled as
// failingFolder is.
bool isUnderFailingFolder(const char* path)
{
    return path && QByteArrayView(path).startsWith(failingFolder);
}

// write and fsync get a descriptor and no path, so the path is read back from the link that /proc
// keeps for each open descriptor. This also works for a file that has no name yet, as the link
// still begins with its folder. A pipe or a socket reads as something like "pipe:[123]" and does
// not match.
bool opensUnderFailingFolder(int descriptor)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    // readlink adds no terminating zero, so the view below takes its length from size; -1 on
    // failure counts as not under the folder.
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    return size > 0 && QByteArrayView(target, size).startsWith(failingFolder);
}

template <typename Function> Function systemFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Sets errno only when the call is to fail, so that the caller can return -1 at once, as the real
// function does on an error.
bool fails(Step step, bool underFailingFolder)
{
    if (failingStep != step || !underFailingFolder)
        return false;
    errno = failingError;
    return true;
}
} // namespace

// extern "C" keeps the plain symbol name, by which the dynamic linker binds calls from other
// libraries to this definition instead of the C library's.
extern "C" ssize_t write(int descriptor, const void* data, size_t size)
{
    // Looked up on the first call and kept for later ones.
    static const auto systemWrite = systemFunction<ssize_t (*)(int, const void*, size_t)>("write");
    // The step is tested here as well as in fails, so that the /proc lookup is left out for
    // ordinary writes, the test's own output among them.
    if (fails(Step::Write, failingStep == Step::Write && opensUnderFailingFolder(descriptor)))
        return -1;
    return systemWrite(descriptor, data, size);
}

extern "C" int fsync(int descriptor)
{
    static const auto systemSync = systemFunction<int (*)(int)>("fsync");
    if (fails(Step::Sync, failingStep == Step::Sync && opensUnderFailingFolder(descriptor)))
        return -1;
    return systemSync(descriptor);
}

// Only the new name is looked at: a file written without a name, or under a temporary one, gets
// its final name here.
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto systemLink =
        systemFunction<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (fails(Step::Commit, isUnderFailingFolder(to)))
        return -1;
    return systemLink(fromFolder, from, toFolder, to, flags);
}

// Shares Step::Commit with linkat, so a row need not say which of the two calls the save ends
// with.
extern "C" int rename(const char* from, const char* to)
{
    static const auto systemRename = systemFunction<int (*)(const char*, const char*)>("rename");
    if (fails(Step::Commit, isUnderFailingFolder(to)))
        return -1;
    return systemRename(from, to);
}

class TestCharacterFile final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void suggestedNameIsFitForAFile_data();
    void suggestedNameIsFitForAFile();
    void suggestedNameLeadsWithTheCharactersName_data();
    void suggestedNameLeadsWithTheCharactersName();
    void folderThatCannotBeWrittenIsNamed_data();
    void folderThatCannotBeWrittenIsNamed();
    void contentIsTheWrittenForm_data();
    void contentIsTheWrittenForm();
    void failedStepLeavesOldFile_data();
    void failedStepLeavesOldFile();
    void fileSizeLimitLeavesOldFile_data();
    void fileSizeLimitLeavesOldFile();
    void fullFileSystemLeavesOldFile_data();
    void fullFileSystemLeavesOldFile();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void replacedFileKeepsModeAndOwner_data();
    void replacedFileKeepsModeAndOwner();
    void ownerThatCannotBeKeptIsNoError();

private:
    // A member and not a local of the _data function, because the folder is deleted with its
    // object and the rows made there are used only after that function has returned.
    QTemporaryDir specialFiles; // a FIFO, a socket, links to them and a folder
};

namespace {
const QByteArray oldContent = "The character saved before.\r\n";

// A stat block of about a kilobyte, or one of 200 KB that Qt writes without buffering it.
Character characterOfSize(bool large)
{
    // Built the same way on each call, so a test can make the character again for the expected
    // content instead of passing it along.
    Character character;
    const qint16 scores[] = {14, 9, 12, 16, 11, 8};
    for (int i = 0; i < AbilityScores::count; ++i) {
        character.baseScores.setScore(i, scores[i]);
        character.scores.setScore(i, scores[i]);
    }
    Race highlander;
    // The fields are parted by semicolons: the name, six ability modifiers and then the text,
    // which alone decides the size.
    highlander.parseLine(u"Highlander;+0,+0,+0,+0,+0,+0,"_s +
                         (large ? QString(200000, u'x') : u"Darkvision"_s));
    character.race = {0, u"Highlander"_s, highlander};
    return character;
}

QByteArray contentOfSize(bool large)
{
    // Expected content for the tests about failing and replacing, which ask whether the file
    // arrived whole. That the content itself is right is checked in contentIsTheWrittenForm.
    return characterFileContent(characterOfSize(large), CharacterFormat::PlainText);
}

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList entries(const QString& folder)
{
    // Hidden and System bring in names with a leading dot, sockets, FIFOs and broken links, so a
    // temporary file left behind shows up. QDir sorts by name unless told otherwise, so two lists
    // can be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString systemReason(int error)
{
    // Taken from the system and not written out, since the wording depends on the C library and
    // the locale.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Runs save in a child process and gives its exit status; the child ends with 0 when save
// gave true.
int inChildProcess(const std::function<bool()>& save)
{
    // The child gets a copy of the whole process, so limits and user ids changed in save do not
    // touch the test itself. It leaves through _exit, which runs no destructors or exit handlers:
    // the child's copy of a QTemporaryDir would otherwise be able to delete the folder that the
    // parent still has to check.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(save() ? 0 : 1);
    int status = 0;
    // -1 says that no child could be started or waited for.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A child ended by a signal gives 128 plus its number, as shells do: an abort (6) gives 134.
    // So a crash cannot pass for the 0 of a good save.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A tmpfs of 64 KiB mounted on a folder of its own for the test's time, filled up when asked.
struct SmallFileSystem {
    // Destroyed after the destructor's body has run, so the folder is removed once nothing is
    // mounted on it.
    QTemporaryDir mountPoint;
    bool mounted = false;

    SmallFileSystem()
    {
        // Mounting needs privileges that an ordinary user lacks; mounted then stays false and the
        // test skips itself.
        mounted = ::mount("tmpfs", nativeName(mountPoint.path()).constData(), "tmpfs", 0,
                          "size=64k") == 0;
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH takes the mount out of the tree even if something in it is still open.
        if (mounted)
            ::umount2(nativeName(mountPoint.path()).constData(), MNT_DETACH);
    }
    QString filePath(const QString& name) const { return mountPoint.filePath(name); }
    // Leaves the file "filler" behind to hold the space. Gives true only when the writing ended in
    // an error, which is how a full disk shows.
    bool fill() const
    {
        QFile filler(filePath(u"filler"_s));
        // Unbuffered, so each block goes to the file system at once and the refusal is seen by the
        // write that meets it.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        // 64 KiB hold at most 128 blocks of 512 bytes; the first block that is not taken whole
        // ends the loop.
        while (filler.write(block) == block.size()) {
        }
        return filler.error() != QFileDevice::NoError;
    }
};
} // namespace

// A saved file holds the written form in UTF-8; the JSON object ends with a line end, as a text
// file does.
void TestCharacterFile::suggestedNameIsFitForAFile_data()
{
    QTest::addColumn<QString>("race"); // the list entries picked; none when empty
    QTest::addColumn<QString>("characterClass");
    QTest::addColumn<CharacterFormat>("format");
    QTest::addColumn<QString>("name");
    const auto text = CharacterFormat::PlainText;
    // 60 characters and ".txt" make 64, the longest name that is suggested.
    const QString sixty = QString(60, u'a');
    const QString emoji = u"\U0001F409"_s; // two UTF-16 units, four bytes in UTF-8
    QTest::newRow("race and class") << u"Halfling"_s << u"Bard"_s << text << u"Halfling Bard.txt"_s;
    QTest::newRow("Markdown") << u"Halfling"_s << u"Bard"_s << CharacterFormat::Markdown
                              << u"Halfling Bard.md"_s;
    QTest::newRow("JSON") << u"Halfling"_s << u"Bard"_s << CharacterFormat::Json
                          << u"Halfling Bard.json"_s;
    QTest::newRow("race alone") << u"Halfling"_s << QString() << text << u"Halfling.txt"_s;
    QTest::newRow("class alone") << QString() << u"Bard"_s << text << u"Bard.txt"_s;
    QTest::newRow("neither") << QString() << QString() << text << u"Character.txt"_s;
    // Each slash becomes '-', so the name cannot lead into another folder. The dots of the class
    // may stay, as they do not begin the file name.
    QTest::newRow("a slash") << u"Half/Orc"_s << u"../../etc/passwd"_s << text
                             << u"Half-Orc ..-..-etc-passwd.txt"_s;
    // Control characters become blanks, and a run of blanks becomes one: U+007F, the blank between
    // race and class and U+0085 leave a single blank before "Bard". The literal keeps its U+0000,
    // as its length is known without a terminator.
    QTest::newRow("control characters")
        << u"Elf\tof\nthe\u0000Wood\u007F"_s << u"\u0085Bard\u009F\u001B[31m"_s << text
        << u"Elf of the Wood Bard [31m.txt"_s;
    // U+202E makes the text after it display from right to left, which would hide the real
    // extension.
    QTest::newRow("a bidirectional control")
        << u"Elf"_s << u"Bard\u202Etxt.exe"_s << text << u"Elf Bard txt.exe.txt"_s;
    // A leading dot would make the file a hidden one on Unix.
    QTest::newRow("leading dots") << u"..Elf"_s << u"Bard"_s << text << u"Elf Bard.txt"_s;
    // Nothing is left of either entry, so the name falls back to "Character", as when none is
    // picked.
    QTest::newRow("dots and blanks alone") << u". ."_s << u" \t"_s << text << u"Character.txt"_s;
    QTest::newRow("a dot alone, then a class") << u"."_s << u"Bard"_s << text << u"Bard.txt"_s;
    QTest::newRow("100 characters")
        << QString(100, u'x') << QString() << text << QString(60, u'x') + u".txt"_s;
    QTest::newRow("64 characters with the extension")
        << sixty << QString() << text << sixty + u".txt"_s;
    QTest::newRow("one more") << sixty + u'b' << QString() << text << sixty + u".txt"_s;
    // ".json" is one character longer than ".txt", so 59 remain for the name.
    QTest::newRow("cut for a longer extension")
        << sixty << QString() << CharacterFormat::Json << QString(59, u'a') + u".json"_s;
    // 60 of these are 120 UTF-16 units and 240 bytes. With ".txt" that is 244 bytes, still within
    // the 255 that common file systems allow for a name.
    QTest::newRow("characters, not units or bytes")
        << emoji.repeated(100) << QString() << text << emoji.repeated(60) + u".txt"_s;
    // The cut after 60 characters falls just behind the blank, which is then dropped: 59
    // characters remain.
    QTest::newRow("no blank left at the cut")
        << QString(59, u'a') << u"Bard"_s << text << QString(59, u'a') + u".txt"_s;
}

void TestCharacterFile::suggestedNameIsFitForAFile()
{
    QFETCH(QString, race);
    QFETCH(QString, characterClass);
    QFETCH(CharacterFormat, format);
    QFETCH(QString, name);
    Character character;
    if (!race.isEmpty())
        character.race = {0, race, std::nullopt};
    if (!characterClass.isEmpty())
        character.characterClass = {0, characterClass, std::nullopt, {}, {}};
    QCOMPARE(suggestedFileName(character, format), name);
}

void TestCharacterFile::suggestedNameLeadsWithTheCharactersName_data()
{
    QTest::addColumn<QString>("name"); // the character's
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("characterClass");
    QTest::addColumn<QString>("file");
    QTest::newRow("name, race and class") << u"Bramble Nimbletoe"_s << u"Halfling"_s << u"Paladin"_s
                                          << u"Bramble Nimbletoe, Halfling Paladin.txt"_s;
    QTest::newRow("name and race")
        << u"Bramble"_s << u"Halfling"_s << QString() << u"Bramble, Halfling.txt"_s;
    QTest::newRow("name alone") << u"Bramble"_s << QString() << QString() << u"Bramble.txt"_s;
    QTest::newRow("no name") << QString() << u"Halfling"_s << u"Paladin"_s
                             << u"Halfling Paladin.txt"_s;
    // The two leading dots go and the slashes turn into '-'. The tab and U+202E become blanks,
    // which gives "-Ann of -Tor".
    QTest::newRow("a slash and controls in the name")
        << u"../Ann\tof\u202E/Tor"_s << u"Elf"_s << u"Bard"_s << u"-Ann of -Tor, Elf Bard.txt"_s;
    // The comma belongs to a name that is left after the cleaning, not to one that was merely
    // entered.
    QTest::newRow("a name of dots and blanks leaves no comma")
        << u". .\n"_s << u"Elf"_s << u"Bard"_s << u"Elf Bard.txt"_s;
    QTest::newRow("a leading dot in the name")
        << u".Ann"_s << u"Elf"_s << u"Bard"_s << u"Ann, Elf Bard.txt"_s;
    // 58 characters, the comma and the blank fill the 60 before the extension. Both are dropped at
    // the cut, so the file name has 62 characters and not 64.
    QTest::newRow("a long name cut to 64 characters, no comma left at the cut")
        << QString(58, u'n') << u"Elf"_s << u"Bard"_s << QString(58, u'n') + u".txt"_s;
}

// Characters of one race and class are told apart by their names.
void TestCharacterFile::suggestedNameLeadsWithTheCharactersName()
{
    QFETCH(QString, name);
    QFETCH(QString, race);
    QFETCH(QString, characterClass);
    QFETCH(QString, file);
    Character character;
    character.name = name;
    if (!race.isEmpty())
        character.race = {0, race, std::nullopt};
    if (!characterClass.isEmpty())
        character.characterClass = {0, characterClass, std::nullopt, {}, {}};
    QCOMPARE(suggestedFileName(character, CharacterFormat::PlainText), file);
}

void TestCharacterFile::contentIsTheWrittenForm_data()
{
    QTest::addColumn<CharacterFormat>("format");
    QTest::addColumn<QByteArray>("content");

    const Character character = characterOfSize(false);
    QTest::newRow("plain text") << CharacterFormat::PlainText << statBlock(character).toUtf8();
    QTest::newRow("Markdown") << CharacterFormat::Markdown << characterMarkdown(character).toUtf8();
    // characterJson gives bytes already, so it needs no toUtf8; the line end is added by the file
    // content alone.
    QTest::newRow("JSON") << CharacterFormat::Json << characterJson(character) + "\n";
}

void TestCharacterFile::contentIsTheWrittenForm()
{
    QFETCH(CharacterFormat, format);
    QFETCH(QByteArray, content);
    QCOMPARE(characterFileContent(characterOfSize(false), format), content);
    QTemporaryDir folder;
    // The name has no extension, so the form can come only from the format passed in.
    const QString path = folder.filePath(u"npc"_s);
    QCOMPARE(saveCharacter(characterOfSize(false), path, format), std::nullopt);
    QCOMPARE(readFile(path), content);
}

// Each step of a save fails once: the save reports the system's reason, the old file stays as
// it was and no temporary file is left behind; a new file is not made.
void TestCharacterFile::failedStepLeavesOldFile_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("replaces");

    // The error differs from row to row, so a fixed message in the save could not satisfy them
    // all.
    QTest::newRow("a write") << Step::Write << EDQUOT << true << true;
    // The small content fits into the buffer of Qt's file class, so its write call comes only with
    // the flush.
    QTest::newRow("the flush of a small file") << Step::Write << ENOSPC << false << true;
    QTest::newRow("fsync") << Step::Sync << EDQUOT << false << true;
    QTest::newRow("fsync of a large file") << Step::Sync << ENOSPC << true << true;
    // Step::Commit covers both calls: here an old file is in the way and has to be replaced, while
    // the last row puts a new name into an empty folder.
    QTest::newRow("the rename over the old file") << Step::Commit << EIO << false << true;
    QTest::newRow("a new file's write") << Step::Write << ENOSPC << true << false;
    QTest::newRow("a new file's flush") << Step::Write << ENOSPC << false << false;
    QTest::newRow("a new file's fsync") << Step::Sync << EDQUOT << false << false;
    QTest::newRow("a new file's link") << Step::Commit << EIO << false << false;
}

void TestCharacterFile::failedStepLeavesOldFile()
{
    QFETCH(Step, step);
    QFETCH(int, error);
    QFETCH(bool, large);
    QFETCH(bool, replaces);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"npc.txt"_s);
    if (replaces)
        writeFile(path, oldContent);
    // Empty for a new file, so the later comparison also shows that the failed save made no file.
    const QStringList before = entries(folder.path());
    // The canonical path, because /proc/self/fd names files with symbolic links resolved; a folder
    // reached through a link would not match otherwise.
    failingFolder = nativeName(QDir(folder.path()).canonicalPath()) + '/';
    failingError = error;
    failingStep = step;
    const std::optional<QString> failure =
        saveCharacter(characterOfSize(large), path, CharacterFormat::PlainText);
    // Cleared before the checks, since a check that fails returns from the function at once and
    // would leave the step failing for the tests after it.
    failingStep = Step::None;

    QVERIFY(failure);
    QCOMPARE(*failure, systemReason(error));
    QCOMPARE(entries(folder.path()), before);
    if (replaces)
        QCOMPARE(readFile(path), oldContent);

    // The same save once the disk works again.
    const std::optional<QString> again =
        saveCharacter(characterOfSize(large), path, CharacterFormat::PlainText);
    QVERIFY2(!again, qPrintable(again.value_or(QString())));
    QCOMPARE(readFile(path), contentOfSize(large));
}

// A real write that the system refuses part of the way: a file-size limit, set in a child
// process so that the test's own files are not held to it.
void TestCharacterFile::fileSizeLimitLeavesOldFile_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("replaces");

    QTest::newRow("a small file over the old one") << false << true;
    QTest::newRow("a large file over the old one") << true << true;
    QTest::newRow("a new small file") << false << false;
}

void TestCharacterFile::fileSizeLimitLeavesOldFile()
{
    QFETCH(bool, large);
    QFETCH(bool, replaces);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"npc.txt"_s);
    if (replaces)
        writeFile(path, oldContent);
    const QStringList before = entries(folder.path());
    const int status = inChildProcess([&] {
        // 256 bytes are less than the small stat block of about a kilobyte, so even that is cut
        // off on the way. SIGXFSZ would by default end the process at the limit; ignored, it lets
        // write fail with EFBIG instead.
        const rlimit limit{256, 256};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        const std::optional<QString> failure =
            saveCharacter(characterOfSize(large), path, CharacterFormat::PlainText);
        // An empty failure is unequal to any text, so a save that wrongly succeeds gives false
        // too.
        return failure == systemReason(EFBIG);
    });

    QCOMPARE(status, 0);
    QCOMPARE(entries(folder.path()), before);
    if (replaces)
        QCOMPARE(readFile(path), oldContent);
}

// A full disk, for real, where the test may mount a file system.
void TestCharacterFile::fullFileSystemLeavesOldFile_data()
{
    QTest::addColumn<bool>("replaces");

    QTest::newRow("over the old file") << true;
    QTest::newRow("a new file") << false;
}

void TestCharacterFile::fullFileSystemLeavesOldFile()
{
    QFETCH(bool, replaces);

    SmallFileSystem disk;
    if (!disk.mounted)
        QSKIP("no tmpfs can be mounted here");
    // The old file has to be written before the disk is filled, as there is no room for it
    // afterwards.
    const QString path = disk.filePath(u"old.txt"_s);
    if (replaces)
        writeFile(path, oldContent);
    QVERIFY(disk.fill());
    // Taken after the filling, so the list holds "filler" as well.
    const QStringList before = entries(disk.mountPoint.path());

    const std::optional<QString> failure =
        saveCharacter(characterOfSize(false), path, CharacterFormat::PlainText);

    QVERIFY(failure);
    QCOMPARE(*failure, systemReason(ENOSPC));
    QCOMPARE(entries(disk.mountPoint.path()), before);
    if (replaces)
        QCOMPARE(readFile(path), oldContent);
}

// What is not a regular file is neither replaced nor written to, also through a symbolic link.
void TestCharacterFile::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    // The call that makes the file is evaluated as an argument, before this runs; the lambda only
    // checks its result and gives the full path. qFatal ends the program, since the rows would
    // mean nothing without their files.
    const auto make = [this](const QString& name, int result) {
        if (result != 0)
            qFatal("cannot make %s", qPrintable(name));
        return specialFiles.filePath(name);
    };
    const QByteArray fifoName = nativeName(specialFiles.filePath(u"fifo.txt"_s));
    const QString fifo = make(u"fifo.txt"_s, ::mkfifo(fifoName.constData(), 0600));
    const QByteArray socketName = nativeName(specialFiles.filePath(u"socket.txt"_s));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was zeroed and the last byte is left out of the copy, so the path stays terminated.
    std::strncpy(address.sun_path, socketName.constData(), sizeof address.sun_path - 1);
    // bind makes the socket's file, which stays in the folder after the descriptor is closed.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const QString socketPath =
        make(u"socket.txt"_s,
             ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ::close(socket);
    const QString link = make(
        u"link.txt"_s, ::symlink(fifoName.constData(),
                                 nativeName(specialFiles.filePath(u"link.txt"_s)).constData()));
    // Devices of the test's own, with the numbers of /dev/null and /dev/full, where it may make
    // them (as root); a fault that replaced one would harm nothing of the machine's. Elsewhere
    // their rows are skipped.
    const auto device = [this](const QString& name, unsigned int minor) {
        const QByteArray path = nativeName(specialFiles.filePath(name));
        return ::mknod(path.constData(), S_IFCHR | 0666, ::makedev(1, minor)) == 0
                   ? specialFiles.filePath(name)
                   : QString();
    };
    const QString null = device(u"null.txt"_s, 3);
    const QString full = device(u"full.txt"_s, 7);
    // The link's target is relative and is resolved from the folder that holds the link.
    const QString deviceLink =
        full.isEmpty()
            ? QString()
            : make(u"device.txt"_s,
                   ::symlink("full.txt",
                             nativeName(specialFiles.filePath(u"device.txt"_s)).constData()));
    // mkdir gives true on success, which is turned into the 0 that make expects.
    const QString folder =
        make(u"folder.txt"_s, QDir(specialFiles.path()).mkdir(u"folder.txt"_s) ? 0 : -1);
    writeFile(specialFiles.filePath(u"rules.stm"_s), "//System\r\nRules\r\n//EOF\r\n");
    // With capitals, to show that the extension is recognised whatever its case.
    const QString capitals = specialFiles.filePath(u"RULES.STM"_s);
    writeFile(capitals, "//System\r\nRules\r\n//EOF\r\n");
    // The link's own name ends in .txt, so the refusal has to come from the name of the file it
    // leads to.
    const QString systemLink =
        make(u"notes.txt"_s,
             ::symlink("rules.stm", nativeName(specialFiles.filePath(u"notes.txt"_s)).constData()));

    const QString fifoReason = u"It is a FIFO, not a regular file"_s;
    const QString deviceReason = u"It is a device, not a regular file"_s;
    QTest::newRow("a FIFO") << fifo << fifoReason;
    QTest::newRow("a socket") << socketPath << u"It is a socket, not a regular file"_s;
    QTest::newRow("a device as /dev/full") << full << deviceReason;
    QTest::newRow("a device as /dev/null") << null << deviceReason;
    QTest::newRow("a link to a FIFO") << link << fifoReason;
    QTest::newRow("a link to a device") << deviceLink << deviceReason;
    QTest::newRow("a folder") << folder << u"It is a folder, not a regular file"_s;
    QTest::newRow("a system file named in capitals")
        << capitals << u"A character is not saved as a system file (.stm)"_s;
    QTest::newRow("a link to a system file")
        << systemLink << u"A character is not saved as a system file (.stm)"_s;
}

void TestCharacterFile::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (path.isEmpty())
        QSKIP("only root makes a device (mknod)");

    // lstat describes the link itself and stat what it leads to; for a path that is no link the
    // two agree.
    struct stat linkBefore, before, linkAfter, after;
    const QByteArray name = nativeName(path);
    QCOMPARE(::lstat(name.constData(), &linkBefore), 0);
    QCOMPARE(::stat(name.constData(), &before), 0);

    const std::optional<QString> failure =
        saveCharacter(characterOfSize(false), path, CharacterFormat::PlainText);

    QVERIFY(failure);
    QCOMPARE(*failure, reason);
    QCOMPARE(::lstat(name.constData(), &linkAfter), 0);
    QCOMPARE(::stat(name.constData(), &after), 0);
    // A replaced file would have another inode number, and a write into it would change its size.
    // Checking both pairs shows that neither the link nor its target was touched.
    QCOMPARE(linkAfter.st_ino, linkBefore.st_ino);
    QCOMPARE(linkAfter.st_mode, linkBefore.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_size, before.st_size);
}

// The file that takes the old one's place has its mode and, as far as the process may set
// them, its owner and group; through a link, the link stays and its target is replaced.
void TestCharacterFile::replacedFileKeepsModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner"); // or -1 for the process's own
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("0444") << 0444 << -1 << -1 << false;
    QTest::newRow("0600") << 0600 << -1 << -1 << false;
    QTest::newRow("0640") << 0640 << -1 << -1 << false;
    QTest::newRow("0755") << 0755 << -1 << -1 << false;
    QTest::newRow("another user's file") << 0640 << 1234 << 1235 << false;
    // which a change of owner clears
    QTest::newRow("another user's, set-user-ID") << 04750 << 1234 << 1235 << false;
    QTest::newRow("through a link") << 0600 << -1 << -1 << true;
    QTest::newRow("another user's file through a link") << 0444 << 1234 << 1234 << true;
}

void TestCharacterFile::replacedFileKeepsModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(bool, throughLink);
    // An owner of -1 keeps the process's own user, so those rows run for any user.
    if (owner >= 0 && ::geteuid() != 0)
        QSKIP("only root gives a file to another user");
    // 0200 is the owner's write bit: 0444 lacks it, while 0600 has it.
    if (!(mode & 0200) && ::geteuid() != 0)
        QSKIP("a user's save does not replace a read-only file; root's does");

    QTemporaryDir folder;
    const QString target = folder.filePath(u"npc.txt"_s);
    const QString path = throughLink ? folder.filePath(u"link.txt"_s) : target;
    writeFile(target, oldContent);
    if (throughLink)
        QCOMPARE(::symlink("npc.txt", nativeName(path).constData()), 0);
    if (owner >= 0)
        QCOMPARE(::chown(nativeName(target).constData(), uid_t(owner), gid_t(group)), 0);
    // The mode is set last: writing needs a writable file, and chown may clear the set-user-ID
    // bit, which would turn 04750 into 0750 before the save has begun.
    QCOMPARE(::chmod(nativeName(target).constData(), mode_t(mode)), 0);
    struct stat before;
    QCOMPARE(::stat(nativeName(target).constData(), &before), 0);

    const std::optional<QString> failure =
        saveCharacter(characterOfSize(false), path, CharacterFormat::PlainText);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    struct stat after;
    QCOMPARE(::stat(nativeName(target).constData(), &after), 0);
    QCOMPARE(readFile(target), contentOfSize(false));
    QVERIFY(after.st_ino != before.st_ino); // replaced, not written over
    // st_mode also holds the file type; 07777 leaves the permissions and the set-user-ID,
    // set-group-ID and sticky bits.
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    // The target, and the link where there is one; a third entry would be a leftover temporary
    // file.
    QCOMPARE(entries(folder.path()).size(), throughLink ? 2 : 1);
}

// A user who may not give the file to its owner still saves it, and keeps its group when the
// user belongs to that group.
void TestCharacterFile::ownerThatCannotBeKeptIsNoError()
{
    if (::geteuid() != 0)
        QSKIP("only root can play two users");
    QTemporaryDir folder;
    // Qt's permission flags take a hexadecimal digit for each of owner, user, group and others, so
    // this is mode 0777. QTemporaryDir opens its folder to its owner alone, and user 1234 could
    // not write there.
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777)));
    const QString path = folder.filePath(u"npc.txt"_s);
    writeFile(path, oldContent);
    // The file belongs to user 1235 and group 1234, while the child runs as user 1234 with 1236 as
    // its main group. A file it makes would get group 1236 unless the save sets the old one.
    QCOMPARE(::chown(nativeName(path).constData(), 1235, 1234), 0);
    QCOMPARE(::chmod(nativeName(path).constData(), 0666), 0);

    const int status = inChildProcess([&] {
        const gid_t groups[] = {1234, 1236};
        // setuid comes last, because it gives up the right to change the groups.
        if (::setgroups(2, groups) != 0 || ::setgid(1236) != 0 || ::setuid(1234) != 0)
            return false;
        return !saveCharacter(characterOfSize(false), path, CharacterFormat::PlainText);
    });

    QCOMPARE(status, 0);
    struct stat after;
    QCOMPARE(::stat(nativeName(path).constData(), &after), 0);
    QCOMPARE(readFile(path), contentOfSize(false));
    // The owner has become the user who saved, 1234 instead of 1235, while group and mode are the
    // old file's.
    QCOMPARE(after.st_uid, uid_t(1234));
    QCOMPARE(after.st_gid, gid_t(1234));
    QCOMPARE(after.st_mode & 07777, mode_t(0666));
}

void TestCharacterFile::folderThatCannotBeWrittenIsNamed_data()
{
    QTest::addColumn<bool>("replaces"); // a writable file of that name is there
    QTest::newRow("a new file") << false;
    QTest::newRow("over a file that could be written") << true;
}

// A save into a read-only folder says that the folder cannot be written, not only "Permission
// denied", and leaves the folder as it was. Root writes into any folder, so as root the save
// runs in a child process as another user.
void TestCharacterFile::folderThatCannotBeWrittenIsNamed()
{
    QFETCH(bool, replaces);
    QTemporaryDir folder;
    // Mode 0755: the other user has to pass through this folder to reach the locked one.
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755)));
    const QString locked = folder.filePath(u"locked"_s);
    QVERIFY(QDir(folder.path()).mkdir(u"locked"_s));
    const QString path = locked + u"/npc.txt"_s;
    // Written before the folder is locked. With 0666 the file itself may be written by anyone, so
    // only the folder can be the reason for the refusal.
    if (replaces) {
        writeFile(path, oldContent);
        QCOMPARE(::chmod(nativeName(path).constData(), 0666), 0);
    }
    QCOMPARE(::chmod(nativeName(locked).constData(), 0555), 0);
    // arg with two texts fills both places in one pass, so a "%2" inside the path would not be
    // replaced.
    const QString expected =
        u"The folder \"%1\" cannot be written (%2)"_s.arg(locked, systemReason(EACCES));

    // Compares by hand and gives a bool, because a check that fails in the child process would not
    // reach the parent's results. The warning shows the message that came instead, or "saved" when
    // there was none.
    const auto save = [&] {
        const std::optional<QString> failure =
            saveCharacter(characterOfSize(false), path, CharacterFormat::PlainText);
        if (!failure || *failure != expected) {
            qWarning("%s", qPrintable(failure.value_or(u"saved"_s)));
            return false;
        }
        return true;
    };
    if (::geteuid() == 0)
        QCOMPARE(inChildProcess([&] {
                     // The extra groups are dropped too, so that none of root's groups can open
                     // the folder to the child.
                     return ::setgroups(0, nullptr) == 0 && ::setgid(1234) == 0 &&
                            ::setuid(1234) == 0 && save();
                 }),
                 0);
    else
        QVERIFY(save());

    QCOMPARE(entries(locked), replaces ? QStringList{u"npc.txt"_s} : QStringList());
    if (replaces)
        QCOMPARE(readFile(path), oldContent);
    // Makes the folder writable again, without which an ordinary user's QTemporaryDir could not
    // delete the file in it.
    QCOMPARE(::chmod(nativeName(locked).constData(), 0755), 0);
}

QTEST_APPLESS_MAIN(TestCharacterFile)
#include "tst_character_file.moc"
