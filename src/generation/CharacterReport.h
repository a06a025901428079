#pragma once

#include "Character.h"

#include <QByteArray>
#include <QString>

// The written forms of a character, shared by the window's Copy and Save and by the
// command-line tool.

// A plain-text stat block to paste into notes, ending in a line end.
QString statBlock(const Character& character);
// One JSON object on one line, without a line end.
QByteArray characterJson(const Character& character);
