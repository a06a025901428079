#pragma once

#include "data/Controls.h"
#include "data/GameSystem.h"
#include "data/LoadSystem.h"
#include "generation/AbilityScores.h"
#include "generation/Character.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterHistory.h"
#include "generation/CharacterTexts.h"
#include "generation/RandomSource.h"

#include <optional>

// The window's commands on the controls interface, while the window still reaches the core
// through it: it keeps the loaded game system and the character on screen, makes characters
// with the CharacterGenerator and writes what they show to the controls. Selecting an entry
// of the race or class list through the controls picks that race or class.
class GeneratorForm {
public:
    GeneratorForm(Controls& controls, RandomSource& random);
    ~GeneratorForm();
    GeneratorForm(const GeneratorForm&) = delete;
    GeneratorForm& operator=(const GeneratorForm&) = delete;

    // Generate: rolls the scores, draws a race and a class, shows the character.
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

    // The character on screen. Before the first Generate it holds the scores of none (all 0),
    // and a load keeps the last scores for a race picked before the next Generate.
    const Character& character() const { return m_character; }
    const AbilityScores& baseScores() const { return m_character.baseScores; }
    QString scoreText() const { return ::scoreText(m_character.baseScores); }

private:
    // When a race or a class is selected in its list, by hand or from code.
    void raceSelected();
    void classSelected();
    // Writes the shown scores and their modifiers, unless Generate defers it to its end.
    void changeDisplay();
    // The first selected method option, Average when none is; whether Elite is ticked.
    Method selectedMethod() const;
    bool eliteSelected() const;
    void recordCharacter();
    void restoreCharacter(const Character& recorded);
    // After a load: the character keeps only its scores, and the classes looked up before are
    // forgotten.
    void systemLoaded();

    Controls& controls;
    QString m_systemFile;
    GameSystem m_system;
    CharacterGenerator m_generator;
    Character m_character;
    CharacterHistory m_history;
    // Set while a command selects list entries itself, so that only a pick by hand is recorded.
    bool m_selectingFromCode = false;
    bool m_displayDeferred = false; // inside Generate, which shows the scores once, at its end
};
