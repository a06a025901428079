#pragma once

#include <QStringList>
#include <cstdio>

// The subcommands of the kinsmith tool. Each takes the arguments after its name and returns
// the exit status: 0 success, 1 a failed load (for check --strict also a warning), 2 a usage
// error.
int runCheck(const QStringList& arguments, std::FILE* out, std::FILE* err);
// Without a FILE, npc loads the default system, looked up from programDirectory.
int runNpc(const QStringList& arguments, const QString& programDirectory, std::FILE* out,
           std::FILE* err);

// Writes text as UTF-8.
void writeText(std::FILE* stream, const QString& text);

// A usage error of `command` ("kinsmith check"): one line naming the problem, then where the
// help is. Returns the exit status 2.
int usageError(std::FILE* err, const QString& command, const QString& problem);
// When an option among the arguments (before "--") asks for the help ("--help", "-h") or the
// version ("--version"), writes the first one asked for to `out` and returns true.
bool writesHelpOrVersion(const QStringList& arguments, const char* help, std::FILE* out);
// The version line, "kinsmith (Simple Kinsmith) 1.1.0", with its line end.
QString versionText();
