#pragma once

#include "Controls.h"
#include "GameSystem.h"
#include "LoadSystem.h"
#include "RandomSource.h"
#include "basScores.h"
#include "clsNPC.h"

#include <array>
#include <optional>

// The state of the main window and the handlers of its commands, on the controls interface, so
// that the Qt window only wires widgets to them and tests run them in memory. Selecting an
// entry of cmbRace or cmbClass through the controls runs raceClick or classClick.
class MainForm {
public:
    MainForm(Controls& controls, RandomSource& random);
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Generate: rolls the scores, draws a race and a class, shows the summary.
    void Generate();
    // Reroll Scores: new scores, without the race's adjustments.
    void RerollScores();
    // Change: asks the chooser for a system file and loads it, unless cancelled.
    void Change();
    // Loads the file named by system.System (with the failure path of a bad file).
    std::optional<LoadFailure> LoadSystem();

    void RollScores(qint16 Method);
    void ChangeDisplay();
    void raceClick();  // cmbRace's Click
    void classClick(); // cmbClass's Click

    // The index of the first selected method option, 0 when none is.
    qint16 selectedMethod() const;

    GameSystem system;
    std::array<qint16, 6> Stat{};
    std::optional<clsNPC> NPC;
    QString Scores;

private:
    // A drawn index into a list, or -1 when the list has no entry to draw.
    int drawIndex(qint16 count, ListControl list);

    Controls& controls;
    RandomSource& random;
    basScores roller;
};
