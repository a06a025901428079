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

std::optional<LoadFailure> GeneratorForm::loadSystem()
{
    // The history's list indices and the summaries belong to the system that the load replaces.
    m_history.clear();
    std::optional<LoadFailure> failure = ::loadSystem(m_system, controls);
    systemLoaded();
    return failure;
}

void GeneratorForm::systemLoaded()
{
    const auto listed = [this](ListControl list) {
        QStringList names;
        for (int i = 0; i < controls.entryCount(list); ++i)
            names.append(controls.entry(list, i));
        return names;
    };
    m_system.raceNames = listed(ListControl::cmbRace);
    m_system.classNames = listed(ListControl::cmbClass);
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
