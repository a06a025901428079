#pragma once

#include <QString>

// One race of the game system, read from one line of the "Races" section.
class clsRace {
public:
    QString Name;
    qint16 StrBonus = 0;
    qint16 DexBonus = 0;
    qint16 ConBonus = 0;
    qint16 IntBonus = 0;
    qint16 WisBonus = 0;
    qint16 ChaBonus = 0;
    QString Abilities;

    // Turns the "\"-separated ability list into lines that each begin with "· ".
    void formatAbilities();
    // Reads "Name;+0,+0,+0,+0,+0,+0,ability\ability"; throws LoadError on a broken line, with
    // the members read before the failure already set.
    void insertRace(const QString& Info);

    qint16 bonus(int scoreIndex) const;
};
