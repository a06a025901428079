#pragma once

#include <QtGlobal>
#include <array>

// The character's six base scores, without any race adjustment.
class clsNPC {
public:
    void insertScore(qint16 Value, qint16 Index) { BaseScores.at(size_t(Index)) = Value; }
    qint16 returnScore(qint16 Index) const { return BaseScores.at(size_t(Index)); }

private:
    std::array<qint16, 6> BaseScores{};
};
