/*
 * Turns the argument list into a StartOptions and builds the texts for the caller to print. The
 * arguments are read once from left to right: help or version returns at once, while a problem is
 * kept until the end, so "--bad --help" still asks for help. Nothing here prints or exits.
 */
#include "window/StartOptions.h"

StartOptions readStartOptions(const QStringList& arguments)
{
    StartOptions options;
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" and an empty argument both count as files.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            files.append(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            return {StartOptions::Action::Help, {}, {}};
        } else if (argument == u"--version") {
            return {StartOptions::Action::Version, {}, {}};
        } else if (options.problem.isEmpty()) {
            // Only the first unknown option is kept: "-x -y" reports "-x".
            options.problem = QStringLiteral("unknown option ") + argument;
        }
    }
    // An unknown option takes precedence over a surplus of files.
    if (options.problem.isEmpty() && files.size() > 1)
        options.problem = QStringLiteral("give at most one system file");
    // On a usage error systemFile stays empty; otherwise value(0) gives an empty string when no
    // file was named.
    if (!options.problem.isEmpty())
        options.action = StartOptions::Action::UsageError;
    else
        options.systemFile = files.value(0);
    return options;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: simple-kinsmith [FILE]\n"
        "Generate non-player characters for tabletop role-playing games in a window.\n"
        "\n"
        "With FILE, starts with that system file (.stm) instead of default.stm.\n"
        "\n"
        "  -h, --help     display this help and exit\n"
        "      --version  output version information and exit\n");
}

QString versionText()
{
    return QStringLiteral("simple-kinsmith (Simple Kinsmith) %1.%2.%3\n")
        .arg(KINSMITH_VERSION_MAJOR)
        .arg(KINSMITH_VERSION_MINOR)
        .arg(KINSMITH_VERSION_PATCH);
}

QString usageError(const QString& problem)
{
    return QStringLiteral("simple-kinsmith: ") + problem +
           QStringLiteral("\nUsage: simple-kinsmith [FILE]\n"
                          "Try 'simple-kinsmith --help' for more information.\n");
}

bool displayAvailable()
{
    // A variable set to an empty value counts as unset, and no connection to the display is tried.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

QString noDisplayMessage()
{
    return QStringLiteral("simple-kinsmith: no display found; set DISPLAY or WAYLAND_DISPLAY, or "
                          "run it on a desktop\n");
}
