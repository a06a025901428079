#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <iterator>

// Something in a system file that loads but is almost surely a mistake.
struct SystemFileWarning {
    int line = 0; // from 1; 0 when it concerns the whole file
    QString code; // short and stable, such as "unknown-section"
    // The text it is about within the line, in UTF-16 code units: from column (from 0), length
    // of them, -1 for the rest of the line.
    int column = 0;
    int length = -1;
    QString message; // what is wrong, in the author's words
};

Q_DECLARE_TYPEINFO(SystemFileWarning, Q_RELOCATABLE_TYPE);

// The most units of a text of the file that a message shows; a longer one is cut there and
// "..." follows it.
constexpr qsizetype longestNamedText = 60;

// A text of the file as a message shows it: in single quotes, cut after longestNamedText units.
// The flag warnings' messages name their classes so too.
QString namedInMessage(QStringView text);

// A text about a line of the file with its line, "line 5: " and the text, or the text alone for
// line 0 (the whole file): a load's failure is described so, and the window lists warnings so.
QString withLineNumber(int line, const QString& text);

// A writer of a text's UTF-8 at `out`, in at most three bytes a unit; gives the end of what it
// wrote. The second writes a text of Latin-1 bytes as the first writes the text of their units.
using Utf8TextWriter = char* (*)(char* out, QStringView text);
using Latin1Utf8Writer = char* (*)(char* out, QLatin1StringView text);

// The warnings of a review, in the order they are appended until sortByLine.
//
// Contract: iterating gives each warning as a plain value, in order; a flag warning appended
// with appendFlags reads as the warning of code "flags-short" or "flags-long" whose message
// says how many flags the class has for how many skills. Utf8Writer writes the same messages
// as the values have, in UTF-8 through the caller's text writer, without making them whole.
//
// A file may give a flag warning for each of its 32,767 classes: the flag warnings of class
// lines one after another with the same counts are kept as one run, each of them as its
// column, last flag and class name in a few bytes, and their messages made as they are read.
class SystemFileWarnings {
    // Where a warning is kept: its entry and, within a run, its place among the run's warnings
    // and where its parts begin.
    struct Place {
        qsizetype entry = 0;
        qsizetype inRun = 0;
        qsizetype parts = 0;
    };

public:
    class Utf8Writer;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = SystemFileWarning;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = SystemFileWarning;

        const_iterator() = default;
        // The warning, its message made as it is read.
        SystemFileWarning operator*() const { return m_list->warningAt(m_place); }
        const_iterator& operator++()
        {
            m_list->advance(m_place);
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

        // The warning's line, without making its message.
        int line() const { return m_list->lineAt(m_place); }

    private:
        friend class SystemFileWarnings;
        friend class Utf8Writer;
        const_iterator(const SystemFileWarnings* list, qsizetype index, Place place)
            : m_list(list), m_index(index), m_place(place)
        {
        }
        const SystemFileWarnings* m_list = nullptr;
        qsizetype m_index = 0; // among the warnings
        Place m_place;
    };

    // Writes the warnings' messages in UTF-8: the texts of the file in them (a class's name, or
    // the whole of a message made whole) through `writeText`, and a class's name kept as
    // Latin-1 bytes through `writeLatin1` when it is given. A file's flag warnings mostly have
    // the same counts and one of a few last flags, so the writer keeps the ends of the last few
    // flag messages it wrote: without them the check of a file of 32,767 flag warnings took
    // 1.079 times as long (docs/benchmarks.md). One writer serves one report.
    class Utf8Writer {
    public:
        explicit Utf8Writer(Utf8TextWriter writeText, Latin1Utf8Writer writeLatin1 = nullptr)
            : m_writeText(writeText), m_writeLatin1(writeLatin1)
        {
        }

        // The most bytes write() writes for the warning.
        static qsizetype mostBytes(const const_iterator& warning);
        // Writes the warning's message at `out`, which has room for mostBytes(warning) bytes;
        // gives the end of what it wrote.
        char* write(const const_iterator& warning, char* out);

    private:
        struct End {
            qsizetype flags = -1;
            qint16 skills = 0;
            char16_t lastFlag = 0;
            qsizetype size = 0;
            char text[3 * 256];
        };
        char* writeFlagsEnd(char* out, qsizetype flags, qint16 skills, char16_t lastFlag);

        Utf8TextWriter m_writeText;
        Latin1Utf8Writer m_writeLatin1;
        std::array<End, 4> m_ends; // the ends of the last flag messages written
        size_t m_next = 0;         // the one written over next
    };

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const_iterator begin() const { return {this, 0, placeOf(0)}; }
    const_iterator end() const { return {this, size(), {}}; }
    // All of them, made whole.
    QList<SystemFileWarning> toList() const;

    void append(const SystemFileWarning& warning);
    // A flag warning of the class `className` at `line`, its flags from `column` on: `flags`
    // class-skill flags for `skills` skills (not as many), its last flag `lastFlag`. The name is
    // at most 65,535 units long (a class line's name at most 32,766).
    void appendFlags(int line, int column, QStringView className, qsizetype flags, qint16 skills,
                     char16_t lastFlag);
    // Puts the warnings in line order, those of the whole file (line 0) last, each line's in
    // the order they came.
    void sortByLine();

private:
    // A warning made whole, or a run of flag warnings: of class lines one after another, with
    // the same counts of flags and skills.
    struct Entry {
        int line = 0;         // of its first warning
        int count = 1;        // its warnings
        qsizetype flags = -1; // of a run; -1 for a warning made whole, m_whole[parts]
        qsizetype parts = 0;  // of a run: where its first warning's parts begin in m_parts
        qint16 skills = 0;    // of a run
    };

    Place placeOf(qsizetype entry) const;
    SystemFileWarning warningAt(const Place& place) const;
    void advance(Place& place) const;
    int lineAt(const Place& place) const;
    bool inLineOrder(bool runsApart) const;

    QList<Entry> m_entries; // grows in place (QList moves such entries with realloc)
    QList<SystemFileWarning> m_whole;
    // Each flag warning's column, last flag and class name, one after another (see appendFlags).
    QByteArray m_parts;
    qsizetype m_partsUsed = 0; // the bytes of m_parts written; the rest is room
    qsizetype m_size = 0;
};
