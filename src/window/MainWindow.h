#pragma once

#include "data/GameSystem.h"
#include "data/LoadSystem.h"
#include "data/SystemFileWarnings.h"
#include "generation/Character.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterHistory.h"
#include "window/SystemFileWatch.h"
#include "window/WindowLayout.h"
#include "window/WindowServices.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class CharacterActions;

// frmMain: the program's one window. It keeps the loaded game system, the character on screen
// and the history of the characters shown, makes characters with the CharacterGenerator and
// shows what the core gives: the system's name, lists, notes and link after a load, and the
// character's scores and texts. It runs the commands, the failure path of a load, and the list
// handlers: a selection made from code runs its handler at once, before the call returns.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    // When the window makes its widgets: as it is made, or, for the program's start, once the
    // platform has put the window on the screen, before its first frame is painted. Fonts are
    // first measured as the widgets are made, which takes longer than putting a bare window
    // on the screen; the first frame is the whole window either way. Until its widgets are made
    // the window is only shown and waits: nothing else may be asked of it.
    enum class Widgets { MadeNow, MadeAtFirstFrame };

    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    MainWindow(const WindowServices& services, Widgets widgets, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window start: icon, title, the system file read (default.stm unless another is
    // given) and the window's size for it, show; with the widgets made, focus on Generate,
    // prepare the chooser, show the load, select Average.
    void start(const QString& systemFile = QString());

    // Loads a system file, and on a failure shows its message and asks the chooser for another
    // file, which loads in turn, until a load succeeds or the chooser is cancelled. The load
    // empties the window and the history. A cancel shows again what the window showed before:
    // the system, with the tables that the next load carries over, the character and the
    // history; only at the window start, which has shown nothing, the failed load stays shown.
    // Returns the failure of that first file, if it failed.
    std::optional<LoadFailure> loadSystem(const QString& path);

    // Whether a character is on screen: one was generated since the last load.
    bool hasCharacter() const { return !m_history.isEmpty(); }
    // The character on screen. Before the first Generate it holds the scores of none (all 0),
    // and a load keeps the last scores for a race picked before the next Generate.
    const Character& character() const { return m_character; }
    // Generate, Reroll Scores and a race or class picked by hand record the character on
    // screen; these show the recorded ones again, without rolling. Each returns whether there
    // was a character to show.
    const CharacterHistory& history() const { return m_history; }
    bool showPreviousCharacter();
    bool showNextCharacter();

    // Reads the shown system's file again (F5, the context menu's "Reload System", or a save
    // of that file seen by the watch): a departure from a load's failure path and emptying, for
    // reloads only. The race and the class stay picked, by name where the file still lists
    // them, and the character keeps its scores and its name. A failure, or a file that lists
    // no races and no classes where the shown system had some, shows its message once,
    // without the chooser, and the window keeps what it showed.
    void reloadSystem();
    // The file of the system shown, which a reload reads: the file loaded last, or at the
    // start the file that failed.
    const QString& shownSystemFile() const { return m_shownFile; }
    SystemFileWatch& systemFileWatch() { return m_watch; }

    // The level the character is shown at (the spin box's, 1 to 20): a setting of the window,
    // as the method is, which a Generate, a load and the history's steps leave as it is. The
    // character shown at another level changes in nothing but its figures at that level.
    int level() const;
    void setLevel(int level);
    // What a Generate leaves as it is: the race or the class shown (Keep Race, Keep Class).
    // A setting too: it stays until turned off, also across a load, and while nothing is
    // picked the Generate draws that one as without it.
    bool keepsRace() const { return m_keepRace; }
    bool keepsClass() const { return m_keepClass; }
    void setKeepRace(bool keep) { m_keepRace = keep; }
    void setKeepClass(bool keep) { m_keepClass = keep; }
    // New Name and New Traits: the character shown with a new name for its race, or new
    // traits, and nothing else drawn; each records the character. Each returns whether there
    // was a character to draw for.
    bool drawNewName();
    bool drawNewTraits();

    // Visit Link: opens the link of the system shown (the link label's click, Ctrl+L, the
    // context menu), or says why it is refused; nothing for a system without one, also when
    // the hidden label keeps the link of a system shown before.
    bool hasLink() const;
    void openLink();

    const GameSystem& system() const { return *m_system; }
    // The file loaded last, or "" after a chooser was cancelled (also when the window shows
    // again the system it showed before a failed load).
    const QString& systemFile() const { return m_systemFile; }

Q_SIGNALS:
    // Just before the widgets are made, when the window first needs its fonts (in the
    // constructor, for a window whose widgets are made at once).
    void aboutToMakeWidgets();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWidgets();
    // The start once the widgets are made, with the system file read.
    void finishStart(const QString& path, ReviewedLoad&& read);
    void connectCommands();
    // The load of loadSystem, whose first file may have been read already (the window start
    // reads it before the window is shown).
    std::optional<LoadFailure> loadSystem(const QString& path, std::optional<ReviewedLoad> read);
    void connectReload();
    void watchShownFile(const QString& path);
    // A change seen while a dialog is open waits until the last one is closed.
    void reloadAfterChange();
    void reloadIfWaiting();
    void showCharacterAgain(const Character& before, bool recorded);
    void tellOfDroppedPicks(const Character& before);
    // The commands.
    void generate();
    void rerollScores();
    void changeSystem();
    // When a race or a class is picked by hand: it is picked, shown and recorded.
    void racePicked();
    void classPicked();
    // A selection from code: the list shows the entry and its handler picks it at once.
    void selectRace(int index);
    void selectClass(int index);
    void restoreCharacter(const Character& recorded);
    Method selectedMethod() const;
    bool eliteSelected() const;

    // What the window shows, kept while a load runs.
    struct Shown;
    Shown keepShown();
    void showAgain(Shown&& kept);
    // The system shown from now on, which the generator generates from.
    void useSystem(std::shared_ptr<const GameSystem> system);

    // What is shown.
    void showLoad(const QString& linkFolder);
    void showLists();
    void showLink(const QString& link, const QString& folder);
    // The line of the warnings of the file shown, hidden when it gave none; and their list.
    void showWarningCount();
    void showWarningList();
    void showRace();
    void showClass();
    void showScores();
    // The band of the name and traits: its rows placed for the system, and the window given
    // the room they take; the character's name and traits shown in it.
    void showPersonBand();
    void fitWindowToBand(int height);
    // The band's texts wrapped to the window's width, its rows placed for the lines they take,
    // and the window at least as large as the design and the band; fitted to the band's
    // height as fitWindowToBand does, unless the band follows a change of the window's size.
    void layOutBand(bool fitWindow = true);
    void showPerson();
    // The figures of the character at the level shown.
    void showLevelFigures();

    CountedDialogs m_dialogs; // declared before m_services, which goes through it
    WindowServices m_services;
    WindowLayout m_layout;
    bool m_widgetsMade = false;
    // The start that waits for the window's first frame to make the widgets.
    QString m_startPath;
    std::optional<ReviewedLoad> m_startRead;

    QString m_systemFile;
    bool m_loadedBefore = false; // whether the window has shown a load
    // The system shown, shared with the generator; never empty, a system without a line before
    // the first load.
    std::shared_ptr<const GameSystem> m_system;
    bool m_loaded = false; // whether the system's file loaded whole
    // The warnings of the file shown, as kinsmith check gives them; none after a failed load.
    SystemFileWarnings m_warnings;
    CharacterGenerator m_generator;
    Character m_character;
    CharacterHistory m_history;
    bool m_scoresDeferred = false; // inside Generate, which shows the scores once, at its end
    bool m_keepRace = false;
    bool m_keepClass = false;
    int m_bandFittedHeight = 0; // the window's height that fitWindowToBand set last
    // The band's texts whole, as the tooltips and screen readers give them: the level's
    // figures, the name and the traits.
    std::array<QString, 3> m_bandTexts;
    int m_bandLaidOutWidth = 0; // the window's width that the band was laid out for

    // The texts the three boxes were last given, whole (a box lays out only a long text's
    // head).
    std::array<QString, 3> m_boxTexts;
    // The whole link shown last (none before the first), which the tooltip only shows, and
    // the folder of the system file that held it, from which a relative link is taken.
    std::optional<QString> m_link;
    QString m_linkFolder;

    QString m_shownFile;
    SystemFileWatch m_watch;
    bool m_reloadWaiting = false;

    std::unique_ptr<CharacterActions> m_characterActions;
};
