#include "Commands.h"

#include "PrintableText.h"

void writeText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int usageError(std::FILE* err, const QString& command, const QString& problem)
{
    writeText(err, command + QStringLiteral(": ") + printable(problem) + QStringLiteral("\nTry '") +
                       command + QStringLiteral(" --help' for more information.\n"));
    return 2;
}

bool writesHelpOrVersion(const QStringList& arguments, const char* help, std::FILE* out)
{
    for (const QString& argument : arguments) {
        if (argument == u"--")
            break;
        if (argument == u"--help" || argument == u"-h") {
            std::fputs(help, out);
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
