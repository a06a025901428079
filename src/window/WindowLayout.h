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
    QLabel* iconPicture = nullptr;                  // Image1, hidden: it holds the window's icon
};

// Makes every widget of the window in its place, with the fixed captions (Label1 to Label23)
// fitted, the focus order, the option group as one stop of the Tab key, and each control
// named for screen readers by the caption beside it.
WindowLayout buildWindowLayout(QWidget& window);
