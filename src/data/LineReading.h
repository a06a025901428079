#pragma once

#include <QString>

// The first ";" at or after `from`, or -1.
qsizetype indexOfSemicolon(QStringView line, qsizetype from);

// Positions within a line are 16-bit: a ";" found 32,768 or more characters after the place
// where its search began is an overflow, not a position. Throws LoadError when there is none
// (invalid argument, naming what the ";" should end and, as `form`, how such a line reads).
qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds,
                        const QString& form);

// Whether `text` holds memory of its own (shared with no other text) for `size` units, which
// it can be written over in: a record that each line of a table is read into in turn then
// takes no new memory.
inline bool hasRoomOfItsOwn(const QString& text, qsizetype size)
{
    return text.isDetached() && text.capacity() >= size;
}

// Sets `field` to `text`, in the memory it holds already when it has room of its own.
void assignText(QString& field, QStringView text);
