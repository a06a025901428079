#pragma once

#include "frozen/GameSystem.h"
#include "frozen/LoadError.h"
#include "frozen/LoadSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <iterator>
#include <optional>

namespace frozen {

// Something in a system file that loads but is almost surely a mistake.
struct SystemFileWarning {
    int line = 0; // from 1; 0 when it concerns the whole file
    QString code; // short and stable, such as "unknown-section"
    // The text it is about within the line, in UTF-16 code units: from column (from 0), length
    // of them, -1 for the rest of the line.
    int column = 0;
    int length = -1;

    // What is wrong, in the author's words.
    QString message() const;
    // The same text, written at the end of `out`.
    void appendMessage(QString& out) const;
    // The same text in UTF-8 at `out`, which has room for utf8Size() bytes; returns the end of
    // what it wrote. Its texts of the file (a class's name, or the whole of a message made
    // whole) are written by `writeText`, which writes a text's UTF-8 at `out` in at most three
    // bytes a unit and returns the end of what it wrote.
    char* writeMessageUtf8(char* out, char* (*writeText)(char* out, QStringView text)) const;
    // The most bytes writeMessageUtf8 writes: three a unit of UTF-16, of the message made whole
    // or of the longest flag warning (228 units).
    qsizetype utf8Size() const { return m_flags < 0 ? 3 * m_text.size() : longestFlagsUtf8; }
    static constexpr qsizetype longestFlagsUtf8 = 3 * 256;

    // A warning of a message made whole.
    static SystemFileWarning written(int line, const QString& code, const QString& message,
                                     int column, int length);

private:
    // A flag warning: a class line with `flags` class-skill flags for `skills` skills, its last
    // flag `lastFlag`. A file may have one for each of its 32,767 classes, so such a warning is
    // kept as its parts (see SystemFileWarnings), its text made only when asked for.
    friend class SystemFileWarnings;
    QStringView className() const;

    // The message made whole, or the class's name of a flag warning.
    QString m_text;
    qsizetype m_flags = -1;  // of a flag warning; -1 for a message made whole
    qint16 m_skills = 0;     // of a flag warning
    char16_t m_lastFlag = 0; // of a flag warning
};

} // namespace frozen

Q_DECLARE_TYPEINFO(frozen::SystemFileWarning, Q_RELOCATABLE_TYPE);

namespace frozen {

// The warnings of a review. A file may give a flag warning for each of its 32,767 classes:
// the flag warnings of class lines one after another with the same counts are kept as one run,
// each of them as its column, last flag and class name in a few bytes, and made whole as they
// are read.
class SystemFileWarnings {
    // Where a warning is kept: its entry and, within a run, its place among the run's warnings
    // and where its parts begin.
    struct Place {
        qsizetype entry = 0;
        qsizetype inRun = 0;
        qsizetype parts = 0;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SystemFileWarning;
        using difference_type = qsizetype;
        using pointer = const SystemFileWarning*;
        using reference = const SystemFileWarning&;

        const_iterator() = default;
        // The warning, valid until the iterator moves on.
        reference operator*() const
        {
            m_list->fill(m_current, m_place);
            return m_current;
        }
        pointer operator->() const { return &**this; }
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

        // The warning's line, the most bytes of its message in UTF-8 and that message, as the
        // warning gives them (see SystemFileWarning), without making it whole.
        int line() const { return m_list->lineAt(m_place); }
        qsizetype utf8Size() const { return m_list->utf8SizeAt(m_place); }
        // `writeLatin1`, when given, writes a class's name kept as Latin-1 bytes as writeText
        // writes the text of their units.
        char* writeMessageUtf8(char* out, char* (*writeText)(char* out, QStringView text),
                               char* (*writeLatin1)(char* out,
                                                    QLatin1StringView text) = nullptr) const
        {
            return m_list->writeMessageUtf8(m_place, out, writeText, writeLatin1);
        }

    private:
        friend class SystemFileWarnings;
        const_iterator(const SystemFileWarnings* list, qsizetype index, Place place)
            : m_list(list), m_index(index), m_place(place)
        {
        }
        const SystemFileWarnings* m_list = nullptr;
        qsizetype m_index = 0; // among the warnings
        Place m_place;
        mutable SystemFileWarning m_current;
    };

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The warning at `index`, found from the first: to read them all, iterate.
    SystemFileWarning operator[](qsizetype index) const;
    SystemFileWarning first() const { return (*this)[0]; }
    const_iterator begin() const { return {this, 0, placeOf(0)}; }
    const_iterator end() const { return {this, size(), {}}; }

    void append(const SystemFileWarning& warning);
    // A flag warning of the class `className` at `line`, its flags from `column` on. The name
    // is at most 65,535 units long (a class line's name at most 32,766).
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
    void fill(SystemFileWarning& warning, const Place& place) const;
    void advance(Place& place) const;
    int lineAt(const Place& place) const;
    qsizetype utf8SizeAt(const Place& place) const;
    char* writeMessageUtf8(const Place& place, char* out,
                           char* (*writeText)(char* out, QStringView text),
                           char* (*writeLatin1)(char* out, QLatin1StringView text)) const;
    bool inLineOrder(bool runsApart) const;

    QList<Entry> m_entries; // grows in place (QList moves such entries with realloc)
    QList<SystemFileWarning> m_whole;
    // Each flag warning's column, last flag and class name, one after another (see appendFlags).
    QByteArray m_parts;
    qsizetype m_partsUsed = 0;   // the bytes of m_parts written; the rest is room
    qsizetype m_partsMapped = 0; // up to which its pages have been offered to map ahead
    qsizetype m_size = 0;
};

// What a review of a system file finds, beside the load and without changing it.
struct SystemFileReview {
    SystemFileWarnings warnings; // in line order, those of the whole file last
    bool opened = false;
    bool readsUtf8 = true; // false: not valid UTF-8, read as Windows-1252

    // Where the load fails, as the loader finds it: the kind and the line (0 when the file
    // cannot be opened). The warnings stop there.
    std::optional<FailureKind> failure;
    int failureLine = 0;
    QString failureProblem; // what is wrong there, in the author's words
    int failureColumn = 0;  // the text of the line it is about (see SystemFileWarning)
    int failureLength = -1;
};

// Reads the file at path as the loader would read it into `before` (the tables and counts that
// the previous loads left), and gathers the warnings. Nothing is changed.
SystemFileReview reviewSystemFile(const QString& path, const GameSystem& before);

class SystemFileConsumer;
// The same for `bytes` read as the content of the file at path (an editor's unsaved text);
// the path places a relative link. When `observer` is given, it is told every line the review
// reads too, just before the review; its records are never asked for.
SystemFileReview reviewSystemText(const QByteArray& bytes, const QString& path,
                                  const GameSystem& before, SystemFileConsumer* observer = nullptr);

// A load and its review.
struct ReviewedLoad {
    LoadResult load;
    SystemFileReview review;
};

// Loads the file at path on top of `before`, as loadSystemFile does, and reviews it in the same
// read: what loadSystemFile and reviewSystemFile give, for one read of the file.
ReviewedLoad loadAndReviewSystemFile(const QString& path, GameSystem before,
                                     RecordsKept kept = RecordsKept::All);

} // namespace frozen
