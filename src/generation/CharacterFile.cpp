#include "generation/CharacterFile.h"

#include "generation/CharacterReport.h"
#include "generation/ControlCharacters.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a save does not replace what the path names, unless it is a regular file: a FIFO would
// become a file, and a device node would be taken from every program that uses it.
std::optional<QString> refusalOf(const struct stat& target)
{
    if (S_ISREG(target.st_mode))
        return std::nullopt;
    if (S_ISDIR(target.st_mode))
        return QStringLiteral("It is a folder, not a regular file");
    if (S_ISFIFO(target.st_mode))
        return QStringLiteral("It is a FIFO, not a regular file");
    if (S_ISSOCK(target.st_mode))
        return QStringLiteral("It is a socket, not a regular file");
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return QStringLiteral("It is a device, not a regular file");
    return QStringLiteral("It is not a regular file");
}

// Gives the new file the old one's owner and group as far as the process may (a user who may
// not give it away may still keep a group of theirs), then its mode, which a change of owner
// may have cut. What cannot be kept does not stop the save.
void keepOwnerAndMode(int descriptor, const struct stat& old)
{
    struct stat now;
    if (::fstat(descriptor, &now) != 0)
        return;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(descriptor, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid &&
        ::fchown(descriptor, uid_t(-1), old.st_gid) != 0) {
        // Not even the group could be kept: the file keeps the one it was made with.
    }
    if (::fchmod(descriptor, old.st_mode & 07777) != 0) {
        // The file keeps the mode it was made with.
    }
}

// QSaveFile's write only fills its buffer, and its commit puts the file in place even when the
// buffer's last write failed, so each step is checked here, with fsync to hear of a full disk
// or a quota that the file system reports only then.
std::optional<QString> saveFile(const QString& path, const QByteArray& content)
{
    struct stat old;
    const bool replaces = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    if (replaces) {
        if (std::optional<QString> refusal = refusalOf(old))
            return refusal;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // The new file is made in the target's folder, so a folder that cannot be written
        // refuses even a file that could be; Qt's reason alone does not say which it was.
        const QString folder = QFileInfo(path).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0 &&
            (errno == EACCES || errno == EPERM || errno == EROFS))
            return QStringLiteral("The folder \"%1\" cannot be written (%2)")
                .arg(folder, systemReason(errno));
        return file.errorString();
    }
    const auto cancel = [&file](const QString& reason) {
        file.cancelWriting();
        return reason;
    };
    if (replaces)
        keepOwnerAndMode(file.handle(), old);
    // After a short write Qt's reason is "Unknown error"; the write that failed next left the
    // system's own in errno.
    errno = 0;
    if (file.write(content) != content.size() || !file.flush())
        return cancel(errno != 0 ? systemReason(errno) : file.errorString());
    if (::fsync(file.handle()) != 0)
        return cancel(systemReason(errno));
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
} // namespace

CharacterFormat formatForFile(const QString& path, CharacterFormat chosen)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"txt")
        return CharacterFormat::PlainText;
    if (extension == u"md")
        return CharacterFormat::Markdown;
    if (extension == u"json")
        return CharacterFormat::Json;
    return chosen;
}

QString suggestedFileName(const Character& character, CharacterFormat format)
{
    // Each part made fit for a file name on its own, so that a part with nothing left in it
    // leaves no comma behind.
    const auto fitted = [](QString part) {
        for (QChar& unit : part) {
            const char16_t code = unit.unicode();
            if (code == u'/')
                unit = u'-';
            else if (code < 0x20 || isControlCharacter(code))
                unit = u' ';
        }
        part = part.simplified();
        while (part.startsWith(u'.'))
            part = part.mid(1).trimmed();
        return part;
    };
    QStringList parts = {fitted(character.name),
                         fitted(character.race.name + u' ' + character.characterClass.name)};
    parts.removeAll(QString());
    QString name = parts.join(QStringLiteral(", "));
    if (name.isEmpty())
        name = QStringLiteral("Character");

    static constexpr qsizetype longest = 64;
    const QString extension = format == CharacterFormat::Markdown ? QStringLiteral(".md")
                              : format == CharacterFormat::Json   ? QStringLiteral(".json")
                                                                  : QStringLiteral(".txt");
    qsizetype characters = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (name[at].isLowSurrogate() && at > 0 && name[at - 1].isHighSurrogate())
            continue;
        if (++characters > longest - extension.size()) {
            name = name.left(at).trimmed();
            while (name.endsWith(u','))
                name = name.chopped(1).trimmed();
            break;
        }
    }
    return name + extension;
}

QByteArray characterFileContent(const Character& character, CharacterFormat format, int level)
{
    switch (format) {
    case CharacterFormat::PlainText:
        return statBlock(character, level).toUtf8();
    case CharacterFormat::Markdown:
        return characterMarkdown(character, level).toUtf8();
    case CharacterFormat::Json:
        break;
    }
    return characterJson(character, level) + '\n';
}

std::optional<QString> saveCharacter(const Character& character, const QString& path,
                                     CharacterFormat format, int level)
{
    // Also behind a symbolic link: a name of another type may stand for a system file.
    const auto isSystemFile = [](const QString& name) {
        return QFileInfo(name).suffix().compare(u"stm", Qt::CaseInsensitive) == 0;
    };
    const QString target = QFileInfo(path).canonicalFilePath();
    if (isSystemFile(path) || (!target.isEmpty() && isSystemFile(target)))
        return QStringLiteral("A character is not saved as a system file (.stm)");
    return saveFile(path, characterFileContent(character, format, level));
}
