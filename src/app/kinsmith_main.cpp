#include "app/Commands.h"
#include "app/Output.h"
#include "data/SystemFileReader.h"

#include <QCoreApplication>
#include <csignal>
#include <cstring>

namespace {
const char* const help =
    "Usage: kinsmith COMMAND [OPTION]... [FILE]...\n"
    "Checks system files of Simple Kinsmith and generates non-player characters from them,\n"
    "without the window.\n"
    "\n"
    "Commands:\n"
    "  check FILE...   check system files: every problem with its line, and warnings\n"
    "  npc [FILE]      generate characters from a system file (by default the default system)\n"
    "  lsp             run the language server of system files for an editor\n"
    "  help [COMMAND]  show this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Run 'kinsmith COMMAND --help' for the options of a command.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a system file failed to load (for check --strict, also a warning), or a write error\n"
    "  2  a usage error\n";

int runCommand(QStringList arguments, Output& out, Output& err)
{
    const QString tool = QStringLiteral("kinsmith");
    if (arguments.isEmpty())
        return usageError(err, tool, QStringLiteral("no command given"));
    const QString command = arguments.takeFirst();
    if (command == u"check")
        return runCheck(arguments, out, err);
    if (command == u"npc")
        return runNpc(arguments, QCoreApplication::applicationDirPath(), out, err);
    if (command == u"lsp")
        return runLsp(arguments, out, err);
    if (command == u"help" && !arguments.isEmpty()) {
        const QStringList asksHelp{QStringLiteral("--help")};
        if (arguments.first() == u"check")
            return runCheck(asksHelp, out, err);
        if (arguments.first() == u"npc")
            return runNpc(asksHelp, QString(), out, err);
        if (arguments.first() == u"lsp")
            return runLsp(asksHelp, out, err);
        return usageError(err, tool, QStringLiteral("no command '") + arguments.first() + u'\'');
    }
    if (writesHelpOrVersion({command == u"help" ? QStringLiteral("--help") : command}, help, out))
        return 0;
    return usageError(err, tool, QStringLiteral("unknown command '") + command + u'\'');
}

// As the standard tools do: a failed write to standard output, up to its closing, makes the exit
// status 1 and is told in one line on standard error. A failed write to standard error has
// nowhere to be told.
int finish(Output& out, Output& err, int status)
{
    if (out.finish())
        return status;
    writeText(err, QStringLiteral("kinsmith: write error: ") +
                       QString::fromLocal8Bit(std::strerror(out.error())) + u'\n');
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    reserveClosedStandardStreams();
    // A file-size limit makes a write fail as a full disk does, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    // Decoded without loss, so that a file name that is not valid in the locale's encoding
    // still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    Output out(stdout);
    Output err(stderr);
    return finish(out, err, runCommand(arguments, out, err));
}
