#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a system file line by line without changing it. A line ends at CR LF, a lone CR or a
// lone LF; the last line needs no line end. The text is UTF-8 when the whole file is valid
// UTF-8 (a leading byte-order mark is dropped) and Windows-1252 otherwise.
class SystemFileReader {
public:
    // False when the file is missing or cannot be read.
    bool open(const QString& path);
    void close();
    bool atEnd() const { return position >= size; }
    // The next line, or an empty one at the end of the file.
    QString readLine();
    int lineNumber() const { return linesRead; }
    // Whether the open file is read as UTF-8 rather than Windows-1252.
    bool readsUtf8() const { return utf8; }

private:
    QFile file;
    QByteArray contents; // used when the file cannot be mapped
    const char* bytes = nullptr;
    qsizetype size = 0;
    qsizetype position = 0;
    qsizetype nextLineFeed = -1;
    int linesRead = 0;
    bool utf8 = true;
};

bool isValidUtf8(const char* bytes, qsizetype size);
QString fromWindows1252(const char* bytes, qsizetype size);
