#pragma once

#include "data/Controls.h"
#include "data/GameSystem.h"
#include "data/LoadSystem.h"
#include "generation/AbilityScores.h"
#include "generation/Character.h"
#include "generation/CharacterHistory.h"
#include "generation/ClassSummary.h"
#include "generation/RandomSource.h"
#include "generation/ScoreRoller.h"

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
    // failure of that first file, if it failed. The load empties the window and the history.
    std::optional<LoadFailure> loadSystem();

    // Whether a character is on screen: one was generated since the last load.
    bool hasCharacter() const { return !m_history.isEmpty(); }
    // Generate, Reroll Scores and a race or class picked by hand record the character on
    // screen; these step back and forth through them, through the list selections, without
    // rolling. Each returns whether there was a character to show.
    bool showPreviousCharacter();
    bool showNextCharacter();
    const CharacterHistory& history() const { return m_history; }

    void setSystemFile(const QString& path) { m_systemFile = path; }
    // The file loaded last, or "" after a chooser was cancelled.
    const QString& systemFile() const { return m_systemFile; }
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
    void recordCharacter();
    void restoreCharacter(const CharacterHistory::Entry& entry);

    Controls& controls;
    RandomSource& random;
    ScoreRoller roller;
    QString m_systemFile;
    GameSystem m_system;
    AbilityScores m_baseScores;
    std::array<qint16, 6> m_shownScores{};
    QString m_scoreText;
    CharacterHistory m_history;
    // Set while a command selects list entries itself, so that only a pick by hand is recorded.
    bool m_selectingFromCode = false;
    ClassSummaryCache summaries;
    bool displayDeferred = false; // inside Generate, which shows the scores once, at its end
};
