#pragma once

#include <QByteArray>
#include <deque>

// Splits the bytes a client sends into the bodies of its messages: each message is a header of
// "Name: value" lines ending in CR LF, an empty line, and a body of as many bytes as its
// Content-Length says. Bytes come in pieces of any size; a header that cannot be read (no
// Content-Length, one that is not a number, two of them, a line without its CR, more than 64 KB)
// is given as a frame of its own, and the reader goes on at the next "Content-Length:", wherever
// it stands.
class MessageReader {
public:
    struct Frame {
        enum class Kind { Body, BadHeader, TooLarge };
        Kind kind = Kind::Body;
        QByteArray body; // for Body
        qint64 size = 0; // the body's length, as the header gave it
    };

    // A body longer than maxBody is read past, not kept, and given as TooLarge.
    explicit MessageReader(qint64 maxBody = qint64(1) << 30);

    void feed(const char* bytes, qsizetype size);
    // Whether a frame is ready, and the first of them.
    bool hasFrame() const { return !m_frames.empty(); }
    Frame takeFrame();

private:
    void readHeader();
    void seekFrom(qsizetype from);

    qint64 m_maxBody;
    QByteArray m_header;     // the header read so far
    QByteArray m_body;       // the body read so far
    qint64 m_length = 0;     // of the body being read
    qint64 m_bodyLeft = -1;  // bytes of the body still to come; -1 while a header is read
    bool m_skipping = false; // the body is read past
    bool m_seeking = false;  // after a bad header: bytes are passed over to a "Content-Length:"
    std::deque<Frame> m_frames;
};
