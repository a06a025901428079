#pragma once

#include <QByteArrayView>
#include <cstdio>

// A stream that the commands write to, which remembers the first write that failed: from then
// on it writes nothing, so that a command can stop, and the failure is told once, at the end.
class Output {
public:
    explicit Output(std::FILE* stream) : m_stream(stream) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(QByteArrayView bytes)
    {
        if (m_failure == 0 &&
            std::fwrite(bytes.data(), 1, size_t(bytes.size()), m_stream) != size_t(bytes.size()))
            recordFailure();
    }
    bool failed() const { return m_failure != 0; }
    // The errno of the first failed write, or 0.
    int error() const { return m_failure; }
    // Writes out what is buffered and closes the stream, as the last write; returns false when
    // any write failed. Nothing may be written after.
    bool finish();

private:
    void recordFailure();

    std::FILE* m_stream;
    int m_failure = 0;
};

// Puts /dev/null, opened the wrong way round, on each of the standard descriptors 0 to 2 that
// was closed when the program started (`kinsmith npc >&-`), as the standard tools do: otherwise
// the next descriptor the program makes (Qt's own) would take its number, and the output would
// go into that. A write to standard output then fails as it would on the closed descriptor
// ("Bad file descriptor"), and a read of standard input too. Called first in main.
void reserveClosedStandardStreams();
