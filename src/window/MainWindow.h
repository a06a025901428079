#pragma once

#include "data/Controls.h"
#include "window/WindowServices.h"

#include <QWidget>
#include <array>
#include <memory>

class AccessKeyLabel;
class CharacterActions;
class GeneratorForm;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// frmMain: the program's one window, with the fixed layout of its controls. It gives the logic
// (GeneratorForm) its controls through the Controls operations and wires the commands to it.
class MainWindow final : public QWidget, public Controls {
    Q_OBJECT
public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window start: icon, title, empty controls, show, prepare the chooser, load the
    // system file (default.stm unless another is given), select Average.
    void start(const QString& systemFile = QString());

    void clearList(ListControl list) override;
    void appendEntries(ListControl list, const QStringList& entries) override;
    int entryCount(ListControl list) const override;
    QString entry(ListControl list, int index) const override;
    int selectedIndex(ListControl list) const override;
    void setSelectedIndex(ListControl list, int index) override;

    QString caption(LabelControl label) const override;
    void setCaption(LabelControl label, const QString& caption) override;
    bool linkVisible() const override;
    void setLinkVisible(bool visible) override;
    QString linkTooltip() const override { return fullLink; }
    void setLinkTooltip(const QString& tooltip) override;

    QString text(TextControl box) const override;
    void setText(TextControl box, const QString& text) override;
    QString statText(int index) const override { return statTexts.at(size_t(index)); }
    void setStatText(int index, const QString& text) override;
    QString modText(int index) const override { return modTexts.at(size_t(index)); }
    void setModText(int index, const QString& text) override;

    bool buttonEnabled(ButtonControl button) const override;
    void setButtonEnabled(ButtonControl button, bool enabled) override;

    bool methodSelected(int index) const override;
    void selectMethod(int index) override;
    int eliteValue() const override;

    void showMessageBox(const QString& text, const QString& title) override;
    QString chooseSystemFile() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildUpperPart();
    void buildMethodFrame();
    void buildScorePanel();
    void buildLowerPart();
    void setFocusOrder();
    void connectCommands();
    void keepOneTabStopInMethodGroup();
    void openLink();
    void nameControlsForScreenReaders();

    QComboBox* listWidget(ListControl list) const;
    AccessKeyLabel* labelWidget(LabelControl label) const;
    QPlainTextEdit* boxWidget(TextControl box) const;
    QPushButton* buttonWidget(ButtonControl button) const;

    WindowServices services;

    AccessKeyLabel* lblSystem = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdGenerate = nullptr;
    QGroupBox* fraMethod = nullptr;
    std::array<QRadioButton*, 3> optMethod{};
    QCheckBox* chkElite = nullptr;
    QComboBox* cmbRace = nullptr;
    QComboBox* cmbClass = nullptr;
    AccessKeyLabel* lblHD = nullptr;
    QPlainTextEdit* txtBAB = nullptr;
    QWidget* picContain = nullptr;
    QGroupBox* fraContainer = nullptr;
    std::array<QLineEdit*, 6> txtStat{};
    std::array<QLineEdit*, 6> txtMod{};
    AccessKeyLabel* lblSaves = nullptr;
    AccessKeyLabel* lblMSaves = nullptr;
    QPushButton* cmdReroll = nullptr;
    AccessKeyLabel* lblSkillPoints = nullptr;
    QPlainTextEdit* txtRaceAbilities = nullptr;
    QPlainTextEdit* txtClassSkills = nullptr;
    AccessKeyLabel* lblNotes = nullptr;
    AccessKeyLabel* lblLink = nullptr;
    QLabel* Image1 = nullptr;

    // What was last set, read back exactly (a text box itself gives back its lines joined
    // with LF only).
    std::array<QString, 3> boxTexts;
    std::array<QString, 6> statTexts;
    std::array<QString, 6> modTexts;
    // The whole link, which the tooltip only shows, and the folder of the system file that
    // held it, from which a relative link is taken.
    QString fullLink;
    QString linkFolder;

    std::unique_ptr<GeneratorForm> form;
    std::unique_ptr<CharacterActions> characterActions;
};
