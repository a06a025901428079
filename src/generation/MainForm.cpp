/*
 * Rolls six ability scores, draws a race and a class, and shows the results through the controls.
 * The base scores live in NPC, while Stat holds what is shown: the base, or the base plus the
 * selected race's bonuses. Selecting a list entry comes back through the selection handler to
 * raceClick or classClick, so Generate gets the race's adjustments and the class summary by
 * setting the index.
 */
#include "MainForm.h"

#include "ClassSummary.h"

#include <cmath>

MainForm::MainForm(Controls& controls, RandomSource& random)
    : controls(controls), random(random), roller(random)
{
    controls.setSelectionHandler([this](ListControl list) {
        if (list == ListControl::cmbRace)
            raceClick();
        else
            classClick();
    });
}

MainForm::~MainForm()
{
    // The handler holds this object's address, so it is taken off before the object goes.
    controls.setSelectionHandler(nullptr);
}

qint16 MainForm::selectedMethod() const
{
    for (qint16 method = 0; method < 3; ++method)
        if (controls.methodSelected(method))
            return method;
    return 0;
}

int MainForm::drawIndex(qint16 count, ListControl list)
{
    // A whole number from 0 to 100000. A value of 0.12345 gives 12345, which with a divisor of 7
    // becomes index 4.
    const auto drawn = std::int32_t(std::nearbyint(random.next() * 100000.0));
    // A list that holds fewer entries than its count (or a count below 1) is drawn from among
    // the entries it holds, so the selection never falls outside the list.
    const int entries = controls.entryCount(list);
    const int divisor = (count >= 1 && entries >= count) ? count : entries;
    return divisor > 0 ? drawn % divisor : -1;
}

void MainForm::Generate()
{
    if (!controls.buttonEnabled(ButtonControl::cmdReroll))
        controls.setButtonEnabled(ButtonControl::cmdReroll, true);
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, QString());
        controls.setModText(i, QString());
    }
    // The scores come before the race, because raceClick adds its bonuses to the base scores that
    // this call puts in NPC. With a seeded source, changing the order of the draws also changes
    // the character.
    RollScores(selectedMethod());
    const int race = drawIndex(system.RaceCount, ListControl::cmbRace);
    if (race >= 0)
        controls.setSelectedIndex(ListControl::cmbRace, race);
    const int characterClass = drawIndex(system.ClassCount, ListControl::cmbClass);
    if (characterClass >= 0)
        controls.setSelectedIndex(ListControl::cmbClass, characterClass);
    ChangeDisplay();
}

void MainForm::RerollScores()
{
    RollScores(selectedMethod());
}

void MainForm::Change()
{
    ::Change(system, controls);
}

std::optional<LoadFailure> MainForm::LoadSystem()
{
    return ::LoadSystem(system, controls);
}

void MainForm::RollScores(qint16 Method)
{
    const auto Elite = qint16(controls.eliteValue());
    Scores = roller.GenerateScores(Method, Elite);
    if (!NPC)
        NPC.emplace();
    for (qint16 i = 0; i < 6; ++i) {
        // Each score takes three characters, two digits and a slash: in "14/09/12/16/11/08/", i =
        // 2 reads from position 6 and gets 12.
        Stat[i] = QStringView(Scores).mid(3 * i, 2).toShort();
        NPC->insertScore(Stat[i], i);
    }
    ChangeDisplay();
}

void MainForm::ChangeDisplay()
{
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, QString::number(Stat[i]));
        controls.setModText(i, modifierText(Stat[i]));
    }
}

void MainForm::raceClick()
{
    if (!NPC)
        NPC.emplace();
    // Starting from the base keeps bonuses from piling up: with a base of 14, a race of +2
    // followed by one of -2 shows 12.
    for (qint16 i = 0; i < 6; ++i)
        Stat[i] = NPC->returnScore(i);
    // An entry without a slot in the table (a list longer than its count) adjusts nothing.
    const int selected = controls.selectedIndex(ListControl::cmbRace);
    const clsRace none;
    const bool inTable = selected >= 0 && size_t(selected) < system.Races.size();
    const clsRace& race = inTable ? system.raceAt(selected) : none;
    controls.setText(TextControl::txtRaceAbilities, race.Abilities);
    for (int i = 0; i < 6; ++i)
        Stat[i] = qint16(Stat[i] + race.bonus(i));
    ChangeDisplay();
}

void MainForm::classClick()
{
    const int selected = controls.selectedIndex(ListControl::cmbClass);
    // Stands in for a selection outside the table, so the captions of the class shown before are
    // replaced too.
    const clsClass none;
    const bool inTable = selected >= 0 && size_t(selected) < system.Classes.size();
    const clsClass& record = inTable ? system.classAt(selected) : none;
    const ClassSummary summary = summarizeClass(record, system);
    controls.setCaption(LabelControl::lblHD, summary.hitDie);
    controls.setText(TextControl::txtBAB, summary.attackTable);
    controls.setCaption(LabelControl::lblSaves, summary.goodSaves);
    controls.setCaption(LabelControl::lblMSaves, summary.moderateSaves);
    controls.setCaption(LabelControl::lblSkillPoints, summary.skillPoints);
    controls.setText(TextControl::txtClassSkills, summary.classSkills);
}
