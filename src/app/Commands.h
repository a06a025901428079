#pragma once

#include <QStringList>
#include <cstdio>

// The subcommands of the kinsmith tool. Each takes the arguments after its name and returns
// the exit status: 0 success, 1 a failed load, 2 a usage error.
int runCheck(const QStringList& arguments, std::FILE* out, std::FILE* err);
int runNpc(const QStringList& arguments, std::FILE* out, std::FILE* err);

void writeText(std::FILE* stream, const QString& text);
