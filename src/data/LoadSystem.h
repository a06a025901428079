#pragma once

#include "Controls.h"
#include "GameSystem.h"
#include "LoadError.h"

#include <optional>

struct LoadFailure {
    FailureKind kind;
    int line = 0;    // the line being handled, from 1; 0 when the file could not be opened
    QString message; // the whole text of the message box
};

// Reads the file named by system.System into the tables and the controls. On a failure it
// disables Generate, shows the message box and asks the chooser for another file, which it then
// loads in turn, until a load succeeds or the chooser is cancelled (System becomes "").
// Returns the failure of the first file, if it failed.
std::optional<LoadFailure> LoadSystem(GameSystem& system, Controls& controls);

// Change: asks the chooser for a path and loads it, unless the user cancelled.
void Change(GameSystem& system, Controls& controls);

// One load of the file named by system.System, without the message box and the chooser of a
// failure. Generate ends enabled on success and disabled on a failure.
std::optional<LoadFailure> loadSystemFile(GameSystem& system, Controls& controls);

// What the window shows of a failure: the description, the path and the request for another file.
QString failureMessage(const QString& description, const QString& path);
