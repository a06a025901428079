#include "Commands.h"
#include "SystemFileReader.h"

#include <QCoreApplication>

namespace {
const char* const usage = "usage: kinsmith check [--json] FILE...\n"
                          "       kinsmith npc [--json] [--method average|organic|high-power] "
                          "[--elite] [--count N] [--seed S] [--race NAME] [--class NAME] FILE\n";
}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Decoded without loss, so that a file name that is not valid in the locale's encoding
    // still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    if (arguments.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString command = arguments.takeFirst();
    if (command == u"check")
        return runCheck(arguments, stdout, stderr);
    if (command == u"npc")
        return runNpc(arguments, stdout, stderr);
    if (command == u"--help" || command == u"help") {
        std::fputs(usage, stdout);
        return 0;
    }
    std::fprintf(stderr, "kinsmith: unknown command %s\n%s", command.toLocal8Bit().constData(),
                 usage);
    return 2;
}
