#include "generation/GeneratorForm.h"

#include <QScopedValueRollback>

GeneratorForm::GeneratorForm(Controls& controls, RandomSource& random)
    : controls(controls), m_generator(m_system, random)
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

Method GeneratorForm::selectedMethod() const
{
    for (Method method : {Method::Average, Method::Organic, Method::HighPower})
        if (controls.methodSelected(int(method)))
            return method;
    return Method::Average;
}

bool GeneratorForm::eliteSelected() const
{
    return controls.eliteValue() == 1;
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
        // The selections' own display of the scores would only write what the last one writes
        // again.
        const QScopedValueRollback showAtTheEnd(m_displayDeferred, true);
        m_character = m_generator.generate(selectedMethod(), eliteSelected());
        if (m_character.race.index >= 0)
            controls.setSelectedIndex(ListControl::cmbRace, m_character.race.index);
        if (m_character.characterClass.index >= 0)
            controls.setSelectedIndex(ListControl::cmbClass, m_character.characterClass.index);
    }
    changeDisplay();
    recordCharacter();
}

void GeneratorForm::rerollScores()
{
    m_character = m_generator.withScoresRolled(m_character, selectedMethod(), eliteSelected());
    changeDisplay();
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
    // The history's list indices belong to the system that the load replaces.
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
    systemLoaded();
    return first;
}

void GeneratorForm::systemLoaded()
{
    m_character.race = PickedRace();
    m_character.characterClass = PickedClass();
    m_generator.systemChanged();
}

void GeneratorForm::recordCharacter()
{
    m_history.record(m_character);
}

bool GeneratorForm::showPreviousCharacter()
{
    const std::optional<Character> recorded = m_history.stepBack();
    if (recorded)
        restoreCharacter(*recorded);
    return recorded.has_value();
}

bool GeneratorForm::showNextCharacter()
{
    const std::optional<Character> recorded = m_history.stepForward();
    if (recorded)
        restoreCharacter(*recorded);
    return recorded.has_value();
}

// The list selections show the recorded race and class again, as after a Generate: the race
// picked again puts its adjustments on the base scores, also for a character recorded after
// Reroll Scores.
void GeneratorForm::restoreCharacter(const Character& recorded)
{
    const QScopedValueRollback fromCode(m_selectingFromCode, true);
    m_character = recorded;
    if (recorded.race.index >= 0)
        controls.setSelectedIndex(ListControl::cmbRace, recorded.race.index);
    if (recorded.characterClass.index >= 0)
        controls.setSelectedIndex(ListControl::cmbClass, recorded.characterClass.index);
    changeDisplay();
}

void GeneratorForm::changeDisplay()
{
    if (m_displayDeferred)
        return;
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, scoreNumberText(m_character.scores.score(i)));
        controls.setModText(i, modifierText(m_character.scores.score(i)));
    }
}

void GeneratorForm::raceSelected()
{
    m_character = m_generator.withRace(m_character, controls.selectedIndex(ListControl::cmbRace));
    controls.setText(TextControl::txtRaceAbilities, racialAbilitiesText(m_character));
    changeDisplay();
}

void GeneratorForm::classSelected()
{
    m_character = m_generator.withClass(m_character, controls.selectedIndex(ListControl::cmbClass));
    controls.setCaption(LabelControl::lblHD, hitDieText(m_character));
    controls.setText(TextControl::txtBAB, attackTableText(m_character));
    controls.setCaption(LabelControl::lblSaves, goodSavesText(m_character));
    controls.setCaption(LabelControl::lblMSaves, moderateSavesText(m_character));
    controls.setCaption(LabelControl::lblSkillPoints, skillPointsText(m_character));
    controls.setText(TextControl::txtClassSkills, classSkillsText(m_character));
}
