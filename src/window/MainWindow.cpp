#include "window/MainWindow.h"

#include "data/LoadError.h"
#include "data/SystemLink.h"
#include "generation/CharacterTexts.h"
#include "generation/PrintableText.h"
#include "window/AccessKeyLabel.h"
#include "window/CharacterActions.h"
#include "window/LabelAccessibility.h"
#include "window/PersonBand.h"
#include "window/ProgramInfo.h"
#include "window/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>

namespace {
// A list's entries, put into its model in one step: item by item, tens of thousands of entries
// would take longer than the load that read them. No entry is selected, as Qt would select
// the first one added to an empty list.
void fillList(QComboBox* list, const QStringList& entries)
{
    auto* model = qobject_cast<QStringListModel*>(list->model());
    if (!model) {
        model = new QStringListModel(list);
        list->setModel(model);
    }
    // An entry shows as the window's other texts do, without the controls that turn it around.
    QStringList shown = entries;
    for (QString& entry : shown)
        entry = withoutControls(std::move(entry));
    model->setStringList(shown);
    // Every entry is one line of text, so an open list of thousands need not measure each one
    // (its view is made only for a long list: making it costs the start-up time).
    constexpr int longList = 1000;
    if (model->rowCount() > longList)
        if (auto* view = qobject_cast<QListView*>(list->view()))
            view->setUniformItemSizes(true);
    list->setCurrentIndex(-1);
}

// A read-only box given a text; shown holds the text the box was given last, whole. Filling a
// box again with the same text, as a Generate that draws the same class does, only brings it
// back to its start: building thousands of lines anew is what is slow.
void showInBox(QPlainTextEdit* box, QString& shown, const QString& text)
{
    const bool same =
        (text.constData() == shown.constData() && text.size() == shown.size()) || text == shown;
    if (same && box->document()->characterCount() > 1) {
        box->moveCursor(QTextCursor::Start);
        return;
    }
    shown = text;
    box->setPlainText(withBreakOpportunities(withoutControls(shownPartOfBox(text))));
}

enum Box { AttackTableBox, RacialAbilitiesBox, ClassSkillsBox };

// The message box's text for a system file that did not load: what is wrong and on which line,
// the file's path, and what the window asks for next.
QString failureText(const QString& problem, const QString& path, const QString& request)
{
    return problem + QStringLiteral(": \"") + path + QStringLiteral("\"\r\n\r\n") + request;
}
} // namespace

MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : MainWindow(services, Widgets::MadeNow, parent)
{
}

MainWindow::MainWindow(const WindowServices& services, Widgets widgets, QWidget* parent)
    : QWidget(parent), m_dialogs(services, [this] { reloadIfWaiting(); }),
      m_services(m_dialogs.services()), m_system(std::make_shared<const GameSystem>()),
      m_generator(m_system, services.random)
{
    // Before the window is shown: a screen reader asks for the window's interface at once,
    // and Qt keeps the first one it made.
    installLabelAccessibility();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Simple Kinsmith"));
    setWindowIcon(threeDiceIcon());
    resize(designWidth, designHeight);
    if (widgets == Widgets::MadeNow)
        makeWidgets();
}

// The fonts are first measured here: the window's own face, then every caption, title and box.
void MainWindow::makeWidgets()
{
    Q_EMIT aboutToMakeWidgets();
    setFont(sansSerifFont());
    installLabelAccessibility();
    m_layout = buildWindowLayout(*this);
    connectCommands();
    connectReload();
    m_characterActions = std::make_unique<CharacterActions>(*this, m_services);
    m_widgetsMade = true;
}

MainWindow::~MainWindow() = default;

void MainWindow::connectCommands()
{
    connect(m_layout.generateButton, &QPushButton::clicked, this, &MainWindow::generate);
    connect(m_layout.rerollButton, &QPushButton::clicked, this, &MainWindow::rerollScores);
    connect(m_layout.changeButton, &QPushButton::clicked, this, &MainWindow::changeSystem);
    connect(m_layout.raceList, &QComboBox::activated, this, &MainWindow::racePicked);
    connect(m_layout.classList, &QComboBox::activated, this, &MainWindow::classPicked);
    connect(m_layout.linkLabel, &AccessKeyLabel::clicked, this, &MainWindow::openLink);
    connect(m_layout.levelBox, &QSpinBox::valueChanged, this, &MainWindow::showLevelFigures);
    connect(m_layout.warningsButton, &QPushButton::clicked, this, &MainWindow::showWarningList);
}

// The system file is read before the window is shown, so that the window takes the room of the
// band that the system's names and traits need and does not grow once it is on the screen;
// what was read is shown, and a failure's message given, with the window shown. The band's
// height needs no fonts, so the window can be shown at its size before its widgets are made.
void MainWindow::start(const QString& systemFile)
{
    setWindowIcon(programIcon());
    setWindowTitle(
        versionedTitle(KINSMITH_VERSION_MAJOR, KINSMITH_VERSION_MINOR, KINSMITH_VERSION_PATCH));
    const QString path =
        systemFile.isEmpty() ? defaultSystemPath(m_services.programDirectory) : systemFile;
    ReviewedLoad read = loadAndReviewSystemFile(path, tablesOf(*m_system));
    const PersonBandRows band = personBandRows(read.load.system);
    fitWindowToBand(personBandHeight(band.name, band.traitLines));
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // A file that failed is shown with its message and the chooser over a window that is all
    // there, as after any other load.
    if (read.load.failure && !m_widgetsMade)
        makeWidgets();
    if (m_widgetsMade) {
        show();
        finishStart(path, std::move(read));
        return;
    }
    m_startPath = path;
    m_startRead = std::move(read);
    create();
    windowHandle()->installEventFilter(this);
    show();
}

void MainWindow::finishStart(const QString& path, ReviewedLoad&& read)
{
    m_layout.generateButton->setFocus();
    m_services.chooser.prepare();
    loadSystem(path, std::move(read));
    m_layout.methodOptions[0]->setChecked(true);
}

// The platform's first Expose of the window: the widgets are made, shown and filled, and the
// events that they posted handled, before the Expose goes on to paint the first frame.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != windowHandle() || event->type() != QEvent::Expose || m_widgetsMade ||
        !windowHandle()->isExposed())
        return QWidget::eventFilter(watched, event);
    watched->removeEventFilter(this);
    makeWidgets();
    // Widgets made inside a shown window wait to be shown, unless hidden on purpose.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
    finishStart(m_startPath, std::move(*m_startRead));
    m_startRead.reset();
    QCoreApplication::sendPostedEvents();
    return false;
}

// What the window shows is drawn from these: the lists' selections are the character's race
// and class, Reroll Scores is enabled and the scores are shown once a character is on screen
// (the scores also after a race picked by hand), and Generate is enabled when the system loaded.
struct MainWindow::Shown {
    std::shared_ptr<const GameSystem> system;
    bool loaded = false;
    SystemFileWarnings warnings;
    Character character;
    CharacterHistory history;
    std::optional<QString> link;
    QString linkFolder;
};

// The system is kept by sharing it, not copied.
MainWindow::Shown MainWindow::keepShown()
{
    return {m_system, m_loaded, m_warnings, m_character, m_history, m_link, m_linkFolder};
}

void MainWindow::useSystem(std::shared_ptr<const GameSystem> system)
{
    m_system = std::move(system);
    m_generator.setSystem(m_system);
}

void MainWindow::showAgain(Shown&& kept)
{
    useSystem(std::move(kept.system));
    m_loaded = kept.loaded;
    m_warnings = std::move(kept.warnings);
    m_character = std::move(kept.character);
    m_history = std::move(kept.history);
    showLoad(kept.linkFolder);
    // A hidden link keeps the caption and the tooltip of the one shown before.
    if (kept.link && !m_system->link) {
        showLink(*kept.link, kept.linkFolder);
        m_layout.linkLabel->setVisible(false);
    }
    if (m_character.race.index >= 0) {
        m_layout.raceList->setCurrentIndex(m_character.race.index);
        showInBox(m_layout.racialAbilitiesBox, m_boxTexts[RacialAbilitiesBox],
                  racialAbilitiesText(m_character));
    }
    if (m_character.characterClass.index >= 0) {
        m_layout.classList->setCurrentIndex(m_character.characterClass.index);
        showClass();
    }
    if (hasCharacter() || m_character.race.index >= 0)
        showScores();
    showPerson();
    m_layout.rerollButton->setEnabled(hasCharacter());
}

std::optional<LoadFailure> MainWindow::loadSystem(const QString& path)
{
    return loadSystem(path, std::nullopt);
}

std::optional<LoadFailure> MainWindow::loadSystem(const QString& path,
                                                  std::optional<ReviewedLoad> read)
{
    std::optional<Shown> before;
    if (m_loadedBefore)
        before = keepShown();
    m_loadedBefore = true;
    // The history's list indices belong to the system that the load replaces.
    m_history.clear();
    m_systemFile = path;
    // A failure is shown with what was read before it while its message is up, then the
    // chooser is asked for another file; that load runs here, in turn, rather than nested
    // inside the failed one, so a long run of bad files cannot exhaust the stack. Each load
    // carries over the tables of the one before, as kinsmith check --sequence reads them.
    std::optional<LoadFailure> first;
    QString shown;
    for (;;) {
        shown = m_systemFile;
        ReviewedLoad reviewed =
            read ? std::move(*read) : loadAndReviewSystemFile(m_systemFile, tablesOf(*m_system));
        read.reset();
        LoadResult& load = reviewed.load;
        useSystem(std::make_shared<const GameSystem>(std::move(load.system)));
        m_loaded = !load.failure;
        // A failed load's warnings stop at its failure, which its message gives.
        m_warnings = m_loaded ? std::move(reviewed.review.warnings) : SystemFileWarnings();
        showLoad(QFileInfo(m_systemFile).absolutePath());
        if (m_loaded)
            break;
        if (!first)
            first = load.failure;
        m_services.messages.showMessageBox(
            this,
            failureText(load.failure->description, m_systemFile,
                        QStringLiteral("Please open a valid system file.")),
            QStringLiteral("Error"));
        m_systemFile = m_services.chooser.chooseSystemFile(this);
        if (m_systemFile.isEmpty())
            break;
    }
    if (!m_loaded && before) {
        showAgain(std::move(*before));
        return first;
    }
    watchShownFile(shown);
    // The character keeps only its scores, for a race picked before the next Generate, and
    // the classes looked up before are forgotten.
    m_character.race = PickedRace();
    m_character.characterClass = PickedClass();
    m_character.name.clear();
    m_character.traits.clear();
    return first;
}

void MainWindow::connectReload()
{
    connect(&m_watch, &SystemFileWatch::changed, this, &MainWindow::reloadAfterChange);
}

void MainWindow::watchShownFile(const QString& path)
{
    m_shownFile = path;
    m_reloadWaiting = false;
    m_watch.watch(path);
}

void MainWindow::reloadAfterChange()
{
    m_reloadWaiting = true;
    reloadIfWaiting();
}

// Run once the dialog's call has returned, so that a dialog closed inside a command (the
// chooser of Change) lets the command finish first; another dialog opened by then keeps it
// waiting.
void MainWindow::reloadIfWaiting()
{
    if (!m_reloadWaiting)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_reloadWaiting && !m_dialogs.anyOpen())
                reloadSystem();
        },
        Qt::QueuedConnection);
}

void MainWindow::reloadSystem()
{
    m_reloadWaiting = false;
    if (m_shownFile.isEmpty())
        return;
    const QString path = m_shownFile;
    Shown kept = keepShown();
    ReviewedLoad reviewed = loadAndReviewSystemFile(path, tablesOf(*m_system));
    LoadResult& load = reviewed.load;
    const bool emptied = !load.failure && load.system.raceNames.isEmpty() &&
                         load.system.classNames.isEmpty() &&
                         !(kept.system->raceNames.isEmpty() && kept.system->classNames.isEmpty());
    if (load.failure || emptied) {
        showAgain(std::move(kept));
        const QString problem = load.failure
                                    ? load.failure->description
                                    : QStringLiteral("the file lists no races and no classes");
        m_services.messages.showMessageBox(
            this,
            failureText(problem, path,
                        QStringLiteral("The window keeps the system it shows; mend the file and "
                                       "save it again.")),
            QStringLiteral("Error"));
        return;
    }
    m_history.clear();
    useSystem(std::make_shared<const GameSystem>(std::move(load.system)));
    m_loaded = true;
    m_warnings = std::move(reviewed.review.warnings);
    m_systemFile = path;
    showLoad(QFileInfo(path).absolutePath());
    showCharacterAgain(kept.character, !kept.history.isEmpty());
}

// The character before a reload, with its race and class picked again by name where the lists
// still hold them (at the same place first, for a name listed twice): the race's adjustments
// as the file now gives them go onto the same base scores.
void MainWindow::showCharacterAgain(const Character& before, bool recorded)
{
    const auto indexOf = [](const QStringList& entries, int index, const QString& name) {
        if (index < 0)
            return -1;
        if (index < entries.size() && entries[index] == name)
            return index;
        return int(entries.indexOf(name));
    };
    m_character = before;
    m_character.race = PickedRace();
    m_character.characterClass = PickedClass();
    m_character.scores = before.baseScores;
    {
        const QScopedValueRollback showAtTheEnd(m_scoresDeferred, true);
        if (const int race = indexOf(m_system->raceNames, before.race.index, before.race.name);
            race >= 0)
            selectRace(race);
        if (const int characterClass = indexOf(m_system->classNames, before.characterClass.index,
                                               before.characterClass.name);
            characterClass >= 0)
            selectClass(characterClass);
    }
    if (recorded || m_character.race.index >= 0)
        showScores();
    showPerson();
    if (recorded) {
        m_history.record(m_character);
        m_layout.rerollButton->setEnabled(true);
    }
    tellOfDroppedPicks(before);
}

// A race or class that was picked and that the file no longer lists is dropped by the reload:
// the window says which, rather than only emptying its list.
void MainWindow::tellOfDroppedPicks(const Character& before)
{
    QStringList dropped;
    if (before.race.index >= 0 && m_character.race.index < 0)
        dropped.append(QStringLiteral("the race ") + quoted(before.race.name));
    if (before.characterClass.index >= 0 && m_character.characterClass.index < 0)
        dropped.append(QStringLiteral("the class ") + quoted(before.characterClass.name));
    if (dropped.isEmpty())
        return;
    QString text = dropped.join(QStringLiteral(" and "));
    text[0] = text[0].toUpper();
    const bool both = dropped.size() > 1;
    text += both ? QStringLiteral(" are") : QStringLiteral(" is");
    text += QStringLiteral(" no longer listed in the system file");
    m_services.messages.showMessageBox(
        this,
        failureText(text, m_systemFile,
                    both ? QStringLiteral("The character is shown without them.")
                         : QStringLiteral("The character is shown without it.")),
        QStringLiteral("Error"));
}

void MainWindow::changeSystem()
{
    m_systemFile = m_services.chooser.chooseSystemFile(this);
    if (!m_systemFile.isEmpty())
        loadSystem(m_systemFile);
}

Method MainWindow::selectedMethod() const
{
    for (Method method : {Method::Average, Method::Organic, Method::HighPower})
        if (m_layout.methodOptions.at(size_t(method))->isChecked())
            return method;
    return Method::Average;
}

bool MainWindow::eliteSelected() const
{
    return m_layout.eliteBox->isChecked();
}

void MainWindow::generate()
{
    m_layout.rerollButton->setEnabled(true);
    {
        // The selections' own display of the scores would only write what the last one writes
        // again.
        const QScopedValueRollback showAtTheEnd(m_scoresDeferred, true);
        const KeptPicks kept{m_keepRace ? m_character.race.index : -1,
                             m_keepClass ? m_character.characterClass.index : -1};
        m_character = m_generator.generate(selectedMethod(), eliteSelected(), kept);
        if (m_character.race.index >= 0)
            selectRace(m_character.race.index);
        if (m_character.characterClass.index >= 0)
            selectClass(m_character.characterClass.index);
    }
    showScores();
    showPerson();
    m_history.record(m_character);
}

void MainWindow::rerollScores()
{
    m_character = m_generator.withScoresRolled(m_character, selectedMethod(), eliteSelected());
    showScores();
    if (hasCharacter())
        m_history.record(m_character);
}

void MainWindow::selectRace(int index)
{
    m_layout.raceList->setCurrentIndex(index);
    if (m_layout.raceList->currentIndex() < 0)
        return;
    m_character = m_generator.withRace(m_character, m_layout.raceList->currentIndex());
    showRace();
}

void MainWindow::selectClass(int index)
{
    m_layout.classList->setCurrentIndex(index);
    if (m_layout.classList->currentIndex() < 0)
        return;
    m_character = m_generator.withClass(m_character, m_layout.classList->currentIndex());
    showClass();
}

// A pick by hand is recorded once a character is on screen; the same pick again records
// nothing new, the history keeping one of the same character. Another race picked by hand is
// given a name of its own, the traits staying; the same race again keeps its name, as the
// history keeps the character.
void MainWindow::racePicked()
{
    const int before = m_character.race.index;
    selectRace(m_layout.raceList->currentIndex());
    if (m_character.race.index != before) {
        m_character = m_generator.withNameDrawn(std::move(m_character));
        showPerson();
    }
    if (hasCharacter())
        m_history.record(m_character);
}

void MainWindow::classPicked()
{
    selectClass(m_layout.classList->currentIndex());
    if (hasCharacter())
        m_history.record(m_character);
}

bool MainWindow::drawNewName()
{
    if (!hasCharacter())
        return false;
    m_character = m_generator.withNameDrawn(std::move(m_character));
    showPerson();
    m_history.record(m_character);
    return true;
}

bool MainWindow::drawNewTraits()
{
    if (!hasCharacter())
        return false;
    m_character = m_generator.withTraitsDrawn(std::move(m_character));
    showPerson();
    m_history.record(m_character);
    return true;
}

int MainWindow::level() const
{
    return m_layout.levelBox->value();
}

void MainWindow::setLevel(int level)
{
    m_layout.levelBox->setValue(level);
}

bool MainWindow::showPreviousCharacter()
{
    const std::optional<Character> recorded = m_history.stepBack();
    if (recorded)
        restoreCharacter(*recorded);
    return recorded.has_value();
}

bool MainWindow::showNextCharacter()
{
    const std::optional<Character> recorded = m_history.stepForward();
    if (recorded)
        restoreCharacter(*recorded);
    return recorded.has_value();
}

// The list selections show the recorded race and class again, as after a Generate: the race
// picked again puts its adjustments on the base scores, also for a character recorded after
// Reroll Scores.
void MainWindow::restoreCharacter(const Character& recorded)
{
    m_character = recorded;
    if (recorded.race.index >= 0)
        selectRace(recorded.race.index);
    if (recorded.characterClass.index >= 0)
        selectClass(recorded.characterClass.index);
    showScores();
    showPerson();
}

// After a load: the character's texts and scores emptied, the lists, the name, the notes and
// the link of what was read, Generate enabled on success. A relative link is taken from
// linkFolder, the folder of the file that held it, even after a later Change is cancelled.
void MainWindow::showLoad(const QString& linkFolder)
{
    m_layout.raceList->clear();
    m_layout.classList->clear();
    m_layout.systemNameCaption->setCaption(literalCaption(m_system->name));
    for (AccessKeyLabel* caption : {m_layout.hitDieCaption, m_layout.skillPointsCaption,
                                    m_layout.goodSavesCaption, m_layout.moderateSavesCaption})
        caption->setCaption(QString());
    m_bandTexts[0].clear();
    showInBox(m_layout.attackTableBox, m_boxTexts[AttackTableBox], QString());
    showInBox(m_layout.racialAbilitiesBox, m_boxTexts[RacialAbilitiesBox], QString());
    showInBox(m_layout.classSkillsBox, m_boxTexts[ClassSkillsBox], QString());
    m_layout.notesCaption->setCaption(literalCaption(m_system->notes));
    m_layout.rerollButton->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        m_layout.scoreBoxes.at(size_t(i))->clear();
        m_layout.modifierBoxes.at(size_t(i))->clear();
    }
    m_layout.linkLabel->setVisible(false);
    showLists();
    if (m_system->link)
        showLink(*m_system->link, linkFolder);
    showWarningCount();
    showPersonBand();
    m_layout.generateButton->setEnabled(m_loaded);
}

void MainWindow::showWarningCount()
{
    QPushButton* button = m_layout.warningsButton;
    const qsizetype count = m_warnings.size();
    if (count == 0) {
        button->setVisible(false);
        return;
    }
    // The style's icon is looked up in the desktop's icon theme: only for a file with warnings,
    // which a start-up on one without need not wait for.
    if (button->icon().isNull())
        button->setIcon(button->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    button->setText(QString::number(count) + (count == 1
                                                  ? QStringLiteral(" warning in this file")
                                                  : QStringLiteral(" warnings in this file")));
    // As wide as its text, up to the link's place.
    button->resize(std::min(button->sizeHint().width(), m_layout.linkLabel->x() - button->x()),
                   button->height());
    button->setVisible(true);
}

// Each warning's line and message, as kinsmith check writes the message.
void MainWindow::showWarningList()
{
    QStringList lines;
    lines.reserve(m_warnings.size());
    for (const SystemFileWarning& warning : m_warnings)
        lines.append(withLineNumber(warning.line, printable(warning.message)));
    m_services.messages.showWarningList(this, lines, QStringLiteral("Warnings"));
}

void MainWindow::showLists()
{
    if (!m_system->raceNames.isEmpty())
        fillList(m_layout.raceList, m_system->raceNames);
    if (!m_system->classNames.isEmpty())
        fillList(m_layout.classList, m_system->classNames);
}

// A hidden link keeps its caption and tooltip until a system with a link is loaded.
void MainWindow::showLink(const QString& link, const QString& folder)
{
    m_link = link;
    m_linkFolder = folder;
    AccessKeyLabel* label = m_layout.linkLabel;
    // The caption shows the address as it opens, the tooltip the link as the file has it.
    const QString shown = withoutControls(link);
    label->setAccessibleDescription(shown);
    label->setToolTip(shown.isEmpty() ? QString()
                                      : Qt::convertFromPlainText(shown, Qt::WhiteSpaceNoWrap));
    label->setCaption(literalCaption(linkCaption(openedAddress(link, linkTarget(link, folder)))));
    label->setVisible(true);
}

void MainWindow::showRace()
{
    showInBox(m_layout.racialAbilitiesBox, m_boxTexts[RacialAbilitiesBox],
              racialAbilitiesText(m_character));
    showScores();
}

void MainWindow::showClass()
{
    m_layout.hitDieCaption->setCaption(literalCaption(hitDieText(m_character)));
    showInBox(m_layout.attackTableBox, m_boxTexts[AttackTableBox], attackTableText(m_character));
    m_layout.goodSavesCaption->setCaption(literalCaption(goodSavesText(m_character)));
    m_layout.moderateSavesCaption->setCaption(literalCaption(moderateSavesText(m_character)));
    m_layout.skillPointsCaption->setCaption(literalCaption(skillPointsText(m_character)));
    showInBox(m_layout.classSkillsBox, m_boxTexts[ClassSkillsBox], classSkillsText(m_character));
    showLevelFigures();
}

void MainWindow::showScores()
{
    if (m_scoresDeferred)
        return;
    for (int i = 0; i < 6; ++i) {
        const qint16 score = m_character.scores.score(i);
        m_layout.scoreBoxes.at(size_t(i))->setText(scoreNumberText(score));
        m_layout.modifierBoxes.at(size_t(i))->setText(modifierText(score));
    }
    showLevelFigures();
}

// Before a character is on screen, or with no class picked, there is nothing to show.
void MainWindow::showLevelFigures()
{
    if (m_scoresDeferred)
        return;
    m_bandTexts[0] = levelFiguresCaption(m_character, level());
    layOutBand();
}

void MainWindow::showPersonBand()
{
    m_bandTexts[1].clear();
    m_bandTexts[2].clear();
    layOutBand();
}

// A text too long for three lines ends in an ellipsis; its tooltip and its description for
// screen readers hold it whole. The traits row keeps a line for each of the system's traits.
void MainWindow::layOutBand(bool fitWindow)
{
    if (!m_widgetsMade)
        return;
    m_bandLaidOutWidth = width();
    const int textWidth = bandTextWidth(width());
    const PersonBandRows rows = personBandRows(*m_system);
    const std::array<AccessKeyLabel*, 3> captions = {m_layout.levelFiguresCaption,
                                                     m_layout.nameCaption, m_layout.traitsCaption};
    const std::array<int, 3> widths = {textWidth + 72, textWidth, textWidth};
    std::array<int, 3> lineCounts{};
    for (size_t i = 0; i < captions.size(); ++i) {
        AccessKeyLabel* caption = captions.at(i);
        const QString whole = withoutControls(m_bandTexts.at(i));
        const QStringList lines = bandLines(whole, caption->font(), widths.at(i));
        lineCounts.at(i) = int(lines.size());
        caption->setCaption(literalCaption(lines.join(u'\n')));
        caption->setToolTip(
            whole.isEmpty() ? QString() : Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal));
        // Each row stays named by its heading; a screen reader is given the whole text too.
        caption->setAccessibleDescription(whole);
    }
    const BandLines lines{std::max(3, lineCounts[0]), rows.name ? std::max(1, lineCounts[1]) : 0,
                          rows.traitLines > 0 ? std::max(rows.traitLines, lineCounts[2]) : 0};
    const int height = placeBand(m_layout, lines, textWidth);
    // A failed load shows what it read only until the next file or a cancel: the window keeps
    // its size meanwhile. The window is fitted before it is held to the band's height, so
    // that a height the user gave it is told from the one the band set.
    if (fitWindow && (m_loaded || !isVisible())) {
        setMinimumSize(designWidth, std::min(minimumHeight(), height));
        fitWindowToBand(height);
    }
    // A smaller window would hide the design's controls or the band.
    setMinimumSize(designWidth, height);
}

// A wider window gives the band's texts its width.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() != m_bandLaidOutWidth)
        layOutBand(false);
}

// The window takes the height that the band needs, before it is first shown and after each
// load that changes the band. A height the user gave it stays, unless the band needs more.
void MainWindow::fitWindowToBand(int height)
{
    if (isMaximized() || isFullScreen())
        return;
    if (isVisible() && this->height() != m_bandFittedHeight && this->height() >= height)
        return;
    m_bandFittedHeight = height;
    resize(width(), height);
}

void MainWindow::showPerson()
{
    m_bandTexts[1] = personNameCaption(m_character);
    m_bandTexts[2] = personTraitsCaption(m_character);
    layOutBand();
}

bool MainWindow::hasLink() const
{
    return m_system && m_system->link && m_link;
}

void MainWindow::openLink()
{
    if (!hasLink())
        return;
    const LinkTarget target = linkTarget(*m_link, m_linkFolder);
    if (target.refused()) {
        // Why, in the words of kinsmith check's warning, as a sentence of its own.
        QString reason = target.reason;
        if (!reason.isEmpty())
            reason[0] = reason[0].toUpper();
        m_services.messages.showMessageBox(this,
                                           QStringLiteral("This link cannot be opened: ") +
                                               quoted(*m_link) + QStringLiteral("\r\n\r\n") +
                                               reason + u'.',
                                           QStringLiteral("Error"));
    } else if (!target.url.isEmpty())
        m_services.links.openLink(target.url);
}

// The colours that are made from the palette follow it when it changes, as when the desktop
// turns dark while the program runs.
void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Widgets made later take their colours from the palette as they are made.
    if (event->type() != QEvent::PaletteChange || !m_widgetsMade)
        return;
    // The window hears of the change before its children take the new palette, so each is
    // given its colours from the window's.
    for (QWidget* box :
         {m_layout.attackTableBox, m_layout.racialAbilitiesBox, m_layout.classSkillsBox})
        drawOnButtonFace(box, palette());
    m_layout.scorePanel->setPalette(palette());
    drawDisabledAsEnabled(m_layout.scorePanel);
    colourAsLink(m_layout.linkLabel, palette());
}
