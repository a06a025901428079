#pragma once

#include "AbilityScores.h"
#include "Character.h"
#include "ClassSummary.h"
#include "Controls.h"
#include "GameSystem.h"
#include "LoadSystem.h"
#include "RandomSource.h"
#include "ScoreRoller.h"

#include <array>
#include <optional>

// The generator behind the main window: it owns the loaded game system and the character's
// scores, and runs the window's commands on the controls interface, so that the Qt window only
// wires widgets to it and tests and the command-line tool run it in memory. Selecting an entry
// of cmbRace or cmbClass through the controls runs raceSelected or classSelected.
class GeneratorForm {
public:
    GeneratorForm(Controls& controls, RandomSource& random);
    ~GeneratorForm();
    GeneratorForm(const GeneratorForm&) = delete;
    GeneratorForm& operator=(const GeneratorForm&) = delete;

    // Generate: rolls the scores, draws a race and a class, shows the summary.
    void generate();
    // Reroll Scores: new scores, without the race's adjustments.
    void rerollScores();
    // Change: asks the chooser for a system file and loads it, unless cancelled.
    void changeSystem();
    // Loads the file set by setSystemFile, with the failure path of a bad file. Returns the
    // failure of that first file, if it failed.
    std::optional<LoadFailure> loadSystem();

    void setSystemFile(const QString& path) { m_system.systemFile = path; }
    // The file loaded last, or "" after a chooser was cancelled.
    const QString& systemFile() const { return m_system.systemFile; }
    const GameSystem& system() const { return m_system; }

    // The base scores of the last roll (all 0 before the first), without the race.
    const AbilityScores& baseScores() const { return m_baseScores; }
    // The scores shown, with the selected race's adjustments.
    const std::array<qint16, 6>& shownScores() const { return m_shownScores; }
    // The last roll's score text, "14/09/12/16/11/08/".
    const QString& scoreText() const { return m_scoreText; }
    // The character on screen, as the controls show it.
    Character character() const;

    // The steps of the commands, also run by the list selections.
    void rollScores(qint16 method);
    void changeDisplay();
    void raceSelected();  // cmbRace's Click
    void classSelected(); // cmbClass's Click

    // The index of the first selected method option, 0 when none is.
    qint16 selectedMethod() const;

private:
    // A drawn index into a list, or -1 when the list has no entry to draw.
    int drawIndex(qint16 count, ListControl list);

    Controls& controls;
    RandomSource& random;
    ScoreRoller roller;
    GameSystem m_system;
    AbilityScores m_baseScores;
    std::array<qint16, 6> m_shownScores{};
    QString m_scoreText;
    ClassSummaryCache summaries;
    bool displayDeferred = false; // inside Generate, which shows the scores once, at its end
};
