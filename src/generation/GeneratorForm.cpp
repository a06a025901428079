#include "generation/GeneratorForm.h"

#include "generation/ClassSummary.h"

#include <QScopedValueRollback>
#include <cmath>

namespace {
// The decimal text of a shown score; those that rolls and races give are made once.
QString scoreNumber(qint16 score)
{
    constexpr int lowest = -128, count = 256;
    static const std::array<QString, count> texts = [] {
        std::array<QString, count> made;
        for (int i = 0; i < count; ++i)
            made[size_t(i)] = QString::number(lowest + i);
        return made;
    }();
    const int at = score - lowest;
    return at >= 0 && at < count ? texts[size_t(at)] : QString::number(score);
}
} // namespace

GeneratorForm::GeneratorForm(Controls& controls, RandomSource& random)
    : controls(controls), random(random), roller(random)
{
    controls.setSelectionHandler([this](ListControl list) {
        if (list == ListControl::cmbRace)
            raceSelected();
        else
            classSelected();
        if (!m_selectingFromCode && hasCharacter())
            recordCharacter();
    });
}

GeneratorForm::~GeneratorForm()
{
    controls.setSelectionHandler(nullptr);
}

qint16 GeneratorForm::selectedMethod() const
{
    for (qint16 method = 0; method < 3; ++method)
        if (controls.methodSelected(method))
            return method;
    return 0;
}

int GeneratorForm::drawIndex(qint16 count, ListControl list)
{
    const auto drawn = std::int32_t(std::nearbyint(random.next() * 100000.0));
    // A list that holds fewer entries than its count (or a count below 1) is drawn from among
    // the entries it holds, so the selection never falls outside the list.
    const int entries = controls.entryCount(list);
    const int divisor = (count >= 1 && entries >= count) ? count : entries;
    return divisor > 0 ? drawn % divisor : -1;
}

void GeneratorForm::generate()
{
    const QScopedValueRollback fromCode(m_selectingFromCode, true);
    if (!controls.buttonEnabled(ButtonControl::cmdReroll))
        controls.setButtonEnabled(ButtonControl::cmdReroll, true);
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, QString());
        controls.setModText(i, QString());
    }
    {
        // The steps' own ChangeDisplay would only write what the last one writes again.
        const QScopedValueRollback showAtTheEnd(displayDeferred, true);
        rollScores(selectedMethod());
        const int race = drawIndex(m_system.raceCount, ListControl::cmbRace);
        if (race >= 0)
            controls.setSelectedIndex(ListControl::cmbRace, race);
        const int characterClass = drawIndex(m_system.classCount, ListControl::cmbClass);
        if (characterClass >= 0)
            controls.setSelectedIndex(ListControl::cmbClass, characterClass);
    }
    changeDisplay();
    recordCharacter();
}

void GeneratorForm::rerollScores()
{
    rollScores(selectedMethod());
    if (hasCharacter())
        recordCharacter();
}

void GeneratorForm::changeSystem()
{
    setSystemFile(controls.chooseSystemFile());
    if (!systemFile().isEmpty())
        loadSystem();
}

// Until the window renders the system itself, the load is shown on the controls as the loader
// once showed it: everything emptied, then what the load read, Generate enabled on success.
namespace {
void showLoad(Controls& controls, const GameSystem& system, bool loaded)
{
    controls.clearList(ListControl::cmbRace);
    controls.clearList(ListControl::cmbClass);
    controls.setCaption(LabelControl::lblSystem, QString());
    controls.setCaption(LabelControl::lblHD, QString());
    controls.setText(TextControl::txtBAB, QString());
    controls.setCaption(LabelControl::lblSkillPoints, QString());
    controls.setCaption(LabelControl::lblSaves, QString());
    controls.setCaption(LabelControl::lblMSaves, QString());
    controls.setText(TextControl::txtRaceAbilities, QString());
    controls.setText(TextControl::txtClassSkills, QString());
    controls.setCaption(LabelControl::lblNotes, QString());
    controls.setButtonEnabled(ButtonControl::cmdReroll, false);
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, QString());
        controls.setModText(i, QString());
    }
    controls.setLinkVisible(false);

    // The lists in one go, so that large files do not fill the widgets entry by entry.
    if (!system.raceNames.isEmpty())
        controls.appendEntries(ListControl::cmbRace, system.raceNames);
    if (!system.classNames.isEmpty())
        controls.appendEntries(ListControl::cmbClass, system.classNames);
    if (!system.name.isEmpty())
        controls.setCaption(LabelControl::lblSystem, system.name);
    if (!system.notes.isEmpty())
        controls.setCaption(LabelControl::lblNotes, system.notes);
    if (system.link) {
        controls.setLinkVisible(true);
        controls.setLinkTooltip(*system.link);
        controls.setCaption(LabelControl::lblLink, linkCaption(*system.link));
    }
    controls.setButtonEnabled(ButtonControl::cmdGenerate, loaded);
}
} // namespace

std::optional<LoadFailure> GeneratorForm::loadSystem()
{
    // The history's list indices and the summaries belong to the system that the load replaces.
    m_history.clear();
    // A failure shows its message and asks for another file at once; that load runs here, in
    // turn, rather than nested inside the failed one, so a long run of bad files cannot
    // exhaust the stack.
    std::optional<LoadFailure> first;
    for (;;) {
        LoadResult load = loadSystemFile(m_systemFile, std::move(m_system));
        m_system = std::move(load.system);
        showLoad(controls, m_system, !load.failure);
        if (!load.failure)
            break;
        if (!first)
            first = load.failure;
        controls.showMessageBox(load.failure->message, QStringLiteral("Error"));
        m_systemFile = controls.chooseSystemFile();
        if (m_systemFile.isEmpty())
            break;
    }
    summaries.clear();
    return first;
}

void GeneratorForm::recordCharacter()
{
    m_history.record({m_scoreText, m_baseScores, controls.selectedIndex(ListControl::cmbRace),
                      controls.selectedIndex(ListControl::cmbClass)});
}

bool GeneratorForm::showPreviousCharacter()
{
    const std::optional<CharacterHistory::Entry> entry = m_history.stepBack();
    if (entry)
        restoreCharacter(*entry);
    return entry.has_value();
}

bool GeneratorForm::showNextCharacter()
{
    const std::optional<CharacterHistory::Entry> entry = m_history.stepForward();
    if (entry)
        restoreCharacter(*entry);
    return entry.has_value();
}

// The base scores come back, and the list selections and changeDisplay rebuild the display
// from them, as after a Generate.
void GeneratorForm::restoreCharacter(const CharacterHistory::Entry& entry)
{
    const QScopedValueRollback fromCode(m_selectingFromCode, true);
    m_scoreText = entry.scoreText;
    m_baseScores = entry.baseScores;
    for (int i = 0; i < 6; ++i)
        m_shownScores[size_t(i)] = m_baseScores.score(i);
    if (entry.race >= 0)
        controls.setSelectedIndex(ListControl::cmbRace, entry.race);
    if (entry.characterClass >= 0)
        controls.setSelectedIndex(ListControl::cmbClass, entry.characterClass);
    changeDisplay();
}

void GeneratorForm::rollScores(qint16 method)
{
    const auto elite = qint16(controls.eliteValue());
    m_scoreText = roller.generateScores(method, elite);
    // The scores the text was written from, rather than the text read back.
    for (int i = 0; i < 6; ++i) {
        m_shownScores[size_t(i)] = roller.scoreList()[size_t(i)];
        m_baseScores.setScore(i, m_shownScores[size_t(i)]);
    }
    changeDisplay();
}

void GeneratorForm::changeDisplay()
{
    if (displayDeferred)
        return;
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, scoreNumber(m_shownScores[size_t(i)]));
        controls.setModText(i, modifierText(m_shownScores[size_t(i)]));
    }
}

void GeneratorForm::raceSelected()
{
    for (int i = 0; i < 6; ++i)
        m_shownScores[size_t(i)] = m_baseScores.score(i);
    // An entry without a slot in the table (a list longer than its count) adjusts nothing.
    const int selected = controls.selectedIndex(ListControl::cmbRace);
    const Race none;
    const bool inTable = selected >= 0 && size_t(selected) < m_system.races.size();
    const Race& race = inTable ? m_system.raceAt(selected) : none;
    controls.setText(TextControl::txtRaceAbilities, race.abilities());
    for (int i = 0; i < 6; ++i)
        m_shownScores[size_t(i)] = qint16(m_shownScores[size_t(i)] + race.adjustment(i));
    changeDisplay();
}

void GeneratorForm::classSelected()
{
    const int selected = controls.selectedIndex(ListControl::cmbClass);
    const CharacterClass none;
    const bool inTable = selected >= 0 && size_t(selected) < m_system.classes.size();
    const CharacterClass& record = inTable ? m_system.classAt(selected) : none;
    const ClassSummary& summary = summaries.summaryOf(inTable ? selected : -1, record, m_system);
    controls.setCaption(LabelControl::lblHD, summary.hitDie);
    controls.setText(TextControl::txtBAB, summary.attackTable);
    controls.setCaption(LabelControl::lblSaves, summary.goodSaves);
    controls.setCaption(LabelControl::lblMSaves, summary.moderateSaves);
    controls.setCaption(LabelControl::lblSkillPoints, summary.skillPoints);
    controls.setText(TextControl::txtClassSkills, summary.classSkills);
}

namespace {
std::optional<QString> selectedEntry(const Controls& controls, ListControl list)
{
    const int selected = controls.selectedIndex(list);
    if (selected < 0)
        return std::nullopt;
    return controls.entry(list, selected);
}
} // namespace

Character GeneratorForm::character() const
{
    Character shown;
    shown.scoreText = m_scoreText;
    shown.baseScores = m_baseScores;
    for (int i = 0; i < 6; ++i) {
        shown.scores[size_t(i)] = controls.statText(i);
        shown.modifiers[size_t(i)] = controls.modText(i);
    }
    shown.race = selectedEntry(controls, ListControl::cmbRace);
    shown.racialAbilities = controls.text(TextControl::txtRaceAbilities);
    shown.characterClass = selectedEntry(controls, ListControl::cmbClass);
    shown.summary.hitDie = controls.caption(LabelControl::lblHD);
    shown.summary.attackTable = controls.text(TextControl::txtBAB);
    shown.summary.goodSaves = controls.caption(LabelControl::lblSaves);
    shown.summary.moderateSaves = controls.caption(LabelControl::lblMSaves);
    shown.summary.skillPoints = controls.caption(LabelControl::lblSkillPoints);
    shown.summary.classSkills = controls.text(TextControl::txtClassSkills);
    return shown;
}
