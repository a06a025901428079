/*
 * Gives the subcommands their shared text output: UTF-8 writing, the usage error with its status
 * 2, and the scan for a help or version option, which each command runs before it reads its own
 * options.
 */
#include "app/Commands.h"

#include "generation/PrintableText.h"

void writeText(Output& stream, const QString& text)
{
    stream.write(text.toUtf8());
}

int usageError(Output& err, const QString& command, const QString& problem)
{
    writeText(err, command + QStringLiteral(": ") + printable(problem) + QStringLiteral("\nTry '") +
                       command + QStringLiteral(" --help' for more information.\n"));
    return 2;
}

bool writesHelpOrVersion(const QStringList& arguments, const char* help, Output& out)
{
    // The scan knows nothing of option values, so `npc --race --help` prints the help rather than
    // looking for a race of that name.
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
