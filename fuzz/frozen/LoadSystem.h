#pragma once

#include "data/LoadError.h"
#include "frozen/Controls.h"
#include "frozen/GameSystem.h"

#include <optional>

namespace frozen {

struct LoadFailure {
    FailureKind kind;
    int line = 0;        // the line being handled, from 1; 0 when the file could not be opened
    QString description; // what went wrong, as the message box begins
    QString message;     // the whole text of the message box
};

// Reads the file named by system.systemFile into the tables and the controls. On a failure it
// disables Generate, shows the message box and asks the chooser for another file, which it then
// loads in turn, until a load succeeds or the chooser is cancelled (systemFile becomes "").
// Returns the failure of the first file, if it failed.
std::optional<LoadFailure> loadSystem(GameSystem& system, Controls& controls);

} // namespace frozen
