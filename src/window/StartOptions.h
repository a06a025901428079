#pragma once

#include <QString>
#include <QStringList>

// The command line of simple-kinsmith: [--help | --version | FILE].
struct StartOptions {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    // The system file to start with, as given; "" for default.stm.
    QString systemFile;
    // What is wrong with the command line, for a usage error.
    QString problem;
};

// Reads the arguments after the program's name. "--" ends the options, so that a file whose
// name starts with "-" can be given.
StartOptions readStartOptions(const QStringList& arguments);

// The texts that --help and --version print, each ending in a line end, in the form that
// help2man reads.
QString helpText();
QString versionText();
// The one line of a usage error, for standard error.
QString usageError(const QString& problem);

// Whether the window can be shown: a display named by DISPLAY or WAYLAND_DISPLAY, or a Qt
// platform chosen by QT_QPA_PLATFORM (such as offscreen).
bool displayAvailable();
// The message, with its line end, when there is none.
QString noDisplayMessage();
