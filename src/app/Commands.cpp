#include "app/Commands.h"

void writeText(Output& stream, const QString& text)
{
    stream.write(text.toUtf8());
}

QString printable(QString text)
{
    const auto isControl = [](char16_t code) {
        if (char16_t(code - 0x20) < 0x5F) // printable ASCII, the bulk of any text
            return false;
        return (code < 0x20 && code != u'\t' && code != u'\n') || (code >= 0x7F && code <= 0x9F);
    };
    // Looked for without writing first: text from a system file rarely holds one, and a
    // write would copy the whole text.
    const auto* characters = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size && !isControl(characters[at]))
        ++at;
    if (at == size)
        return text;
    QChar* writable = text.data();
    for (; at < size; ++at)
        if (isControl(writable[at].unicode()))
            writable[at] = QChar(0xFFFD);
    return text;
}

int usageError(Output& err, const QString& command, const QString& problem)
{
    writeText(err, command + QStringLiteral(": ") + printable(problem) + QStringLiteral("\nTry '") +
                       command + QStringLiteral(" --help' for more information.\n"));
    return 2;
}

bool writesHelpOrVersion(const QStringList& arguments, const char* help, Output& out)
{
    for (const QString& argument : arguments) {
        if (argument == u"--")
            break;
        if (argument == u"--help" || argument == u"-h") {
            out.write(help);
            return true;
        }
        if (argument == u"--version") {
            writeText(out, versionText());
            return true;
        }
    }
    return false;
}

QString versionText()
{
    return QStringLiteral("kinsmith (Simple Kinsmith) %1.%2.%3\n")
        .arg(KINSMITH_VERSION_MAJOR)
        .arg(KINSMITH_VERSION_MINOR)
        .arg(KINSMITH_VERSION_PATCH);
}
