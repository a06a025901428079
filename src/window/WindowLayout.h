#pragma once

#include <array>

class AccessKeyLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

// The window's fixed layout: every widget that the window shows something in or takes a
// command from, each named by what it shows. Each widget's object name is the design's
// (given beside it), which the tests and the accessibility tools find it by.
struct WindowLayout {
    AccessKeyLabel* systemNameCaption = nullptr;    // lblSystem
    QPushButton* changeButton = nullptr;            // cmdChange
    QPushButton* generateButton = nullptr;          // cmdGenerate
    QGroupBox* methodFrame = nullptr;               // fraMethod
    std::array<QRadioButton*, 3> methodOptions{};   // optMethod0 to optMethod2, in Method order
    QCheckBox* eliteBox = nullptr;                  // chkElite
    QComboBox* raceList = nullptr;                  // cmbRace
    QComboBox* classList = nullptr;                 // cmbClass
    AccessKeyLabel* hitDieCaption = nullptr;        // lblHD
    QPlainTextEdit* attackTableBox = nullptr;       // txtBAB
    QWidget* scorePanel = nullptr;                  // picContain
    QGroupBox* scoreFrame = nullptr;                // fraContainer
    std::array<QLineEdit*, 6> scoreBoxes{};         // txtStat0 to txtStat5, in score order
    std::array<QLineEdit*, 6> modifierBoxes{};      // txtMod0 to txtMod5
    AccessKeyLabel* goodSavesCaption = nullptr;     // lblSaves
    AccessKeyLabel* moderateSavesCaption = nullptr; // lblMSaves
    QPushButton* rerollButton = nullptr;            // cmdReroll
    AccessKeyLabel* skillPointsCaption = nullptr;   // lblSkillPoints
    QPlainTextEdit* racialAbilitiesBox = nullptr;   // txtRaceAbilities
    QPlainTextEdit* classSkillsBox = nullptr;       // txtClassSkills
    AccessKeyLabel* notesCaption = nullptr;         // lblNotes
    AccessKeyLabel* linkLabel = nullptr;            // lblLink
    // Left of the link, how many warnings the file shown gave, "2 warnings in this file": a
    // flat button that opens their list, hidden for a file without warnings.
    QPushButton* warningsButton = nullptr; // cmdWarnings
    QLabel* iconPicture = nullptr;         // Image1, hidden: it holds the window's icon

    // The band below the design's controls. Its first rows, shown for every system: the level
    // the character is shown at and, under it, what follows at that level, on three lines.
    QLabel* levelHeading = nullptr;                // Label26, "Level:"
    QSpinBox* levelBox = nullptr;                  // spnLevel, 1 to 20
    AccessKeyLabel* levelFiguresCaption = nullptr; // lblLevel
    // Then, for a system with names or traits, each row's caption and the character's text
    // beside it, hidden until placePersonBand shows it.
    QLabel* nameHeading = nullptr;           // Label24, "Name:"
    AccessKeyLabel* nameCaption = nullptr;   // lblName
    QLabel* traitsHeading = nullptr;         // Label25, "Traits:"
    AccessKeyLabel* traitsCaption = nullptr; // lblTraits, one trait a line
};

// Makes every widget of the window in its place, with the fixed captions (Label1 to Label23)
// fitted, the focus order, the option group as one stop of the Tab key, and each control
// named for screen readers by the caption beside it.
WindowLayout buildWindowLayout(QWidget& window);

// The size of the design's window inside its frame, which holds no band.
constexpr int designWidth = 486;
constexpr int designHeight = 521;

// Shows the band's name row when nameRow is set and its traits row with room for traitLines
// lines when that is above 0, one under the other below the level's rows, and hides the rows
// not wanted. Returns the height of the window's inside that holds them: with the level's rows
// alone when neither is wanted.
int placePersonBand(const WindowLayout& layout, bool nameRow, int traitLines);
// That height alone, from the design's numbers: it needs no widget and no font.
int personBandHeight(bool nameRow, int traitLines);

// The lines of the band's rows as its texts take them: the level's figures, the name and the
// traits (0: the row is hidden).
struct BandLines {
    int levelFigures = 3;
    int name = 0;
    int traits = 0;
};
// The width of the band's texts in a window of windowWidth: the band uses a wider window's
// width, while the design's controls keep their places and sizes.
int bandTextWidth(int windowWidth);
// Places the band's rows for those lines, each text textWidth wide (the figures, which start
// under the level's heading, as wide and the headings' width more), as placePersonBand does;
// returns the height of the window's inside that holds them.
int placeBand(const WindowLayout& layout, const BandLines& lines, int textWidth);
