#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

// Whether two names are the same but for their letter case (as QString::toCaseFolded tells).
bool sameFolded(QStringView one, QStringView other);

// The first of each name listed in any letter case, with the line where it came.
//
// Contract: insert(name, line) gives the first name inserted before that equals `name` but for
// its letter case (sameFolded), with its line, or `name` and `line` themselves when there is
// none; find(name) gives the same without inserting. The names given back are the texts that
// were inserted, unit for unit. Nothing else is promised about how names are kept.
//
// A file may list 32,767 names a table: a look-up reads a byte of the name's hash in a small
// table of such bytes and the name itself only where they match. A short name of Latin-1
// units, as nearly every name is, is kept as its line, its length and a byte a unit, one after
// another in one block; any other name as a text of its own.
class NameTable {
public:
    struct First {
        QStringView name; // valid until the next call
        int line = 0;
    };

    // Room for `names` more.
    void reserve(qsizetype names);

    // The first name listed that equals `name` but for its letter case; `name` at `line` when
    // there is none, which it becomes.
    First insert(QStringView name, int line);

    // The first name listed that equals `name` but for its letter case, if there is one.
    std::optional<First> find(QStringView name);

    // The longest name kept as bytes, a byte a unit.
    static constexpr qsizetype shortName = 64;

private:
    static constexpr size_t header = sizeof(int) + 1; // a short name's line and length
    static constexpr quint32 other = 0x80000000u;     // a slot's bit for a name kept as it is

    bool full(qsizetype names) const;
    size_t slotOf(QStringView name, quint64 hash, First& first);
    quint32 keep(int line, qsizetype size);
    quint32 add(QStringView name, int line);
    First nameAt(quint32 place);
    void grow(size_t capacity);
    void rehash(qsizetype names);

    struct Other {
        QString name;
        int line = 0;
    };
    std::unique_ptr<quint8[]> m_tags;   // of each slot, 0 for an empty one (see setTag)
    std::unique_ptr<quint32[]> m_slots; // the place of each slot's name (see add)
    size_t m_size = 0;                  // the slots
    qsizetype m_names = 0;
    // Room for the short names, made ahead and left unwritten (so that its pages are mapped only
    // as names come to fill them), of which the first m_used bytes hold names.
    std::unique_ptr<unsigned char[]> m_block;
    size_t m_capacity = 0;
    size_t m_used = 0;
    std::vector<Other> m_others;
    char16_t m_decoded[shortName] = {}; // the units of the short name last looked at
};
