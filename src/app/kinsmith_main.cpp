#include "app/Commands.h"
#include "data/SystemFileReader.h"

#include <QCoreApplication>

namespace {
const char* const help =
    "Usage: kinsmith COMMAND [OPTION]... [FILE]...\n"
    "Checks system files of Simple Kinsmith and generates non-player characters from them,\n"
    "without the window.\n"
    "\n"
    "Commands:\n"
    "  check FILE...   check system files: every problem with its line, and warnings\n"
    "  npc [FILE]      generate characters from a system file (by default the default system)\n"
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
    "  1  a system file failed to load (for check --strict, also a warning)\n"
    "  2  a usage error\n";
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Decoded without loss, so that a file name that is not valid in the locale's encoding
    // still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    const QString tool = QStringLiteral("kinsmith");
    if (arguments.isEmpty())
        return usageError(stderr, tool, QStringLiteral("no command given"));
    const QString command = arguments.takeFirst();
    if (command == u"check")
        return runCheck(arguments, stdout, stderr);
    if (command == u"npc")
        return runNpc(arguments, QCoreApplication::applicationDirPath(), stdout, stderr);
    if (command == u"help" && !arguments.isEmpty()) {
        const QStringList asksHelp{QStringLiteral("--help")};
        if (arguments.first() == u"check")
            return runCheck(asksHelp, stdout, stderr);
        if (arguments.first() == u"npc")
            return runNpc(asksHelp, QString(), stdout, stderr);
        return usageError(stderr, tool, QStringLiteral("no command '") + arguments.first() + u'\'');
    }
    if (writesHelpOrVersion({command == u"help" ? QStringLiteral("--help") : command}, help,
                            stdout))
        return 0;
    return usageError(stderr, tool, QStringLiteral("unknown command '") + command + u'\'');
}
