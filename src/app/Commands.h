#pragma once

#include "app/Output.h"

#include <QStringList>

// The subcommands of the kinsmith tool. Each takes the arguments after its name and returns
// the exit status: 0 success, 1 a failed load (for check --strict also a warning), 2 a usage
// error. A command stops once a write to `out` has failed; the caller tells of the failure.
int runCheck(const QStringList& arguments, Output& out, Output& err);
// Without a FILE, npc loads the default system, looked up from programDirectory.
int runNpc(const QStringList& arguments, const QString& programDirectory, Output& out, Output& err);
// The language server, on standard input and output; `out` only for --help and --version.
int runLsp(const QStringList& arguments, Output& out, Output& err);

// Writes text as UTF-8.
void writeText(Output& stream, const QString& text);

// A usage error of `command` ("kinsmith check"): one line naming the problem, then where the
// help is. Returns the exit status 2.
int usageError(Output& err, const QString& command, const QString& problem);
// When an option among the arguments (before "--") asks for the help ("--help", "-h") or the
// version ("--version"), writes the first one asked for to `out` and returns true.
bool writesHelpOrVersion(const QStringList& arguments, const char* help, Output& out);
// The version line, "kinsmith (Simple Kinsmith) 2.0.0", with its line end.
QString versionText();
