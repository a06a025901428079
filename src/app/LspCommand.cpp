/*
 * Runs the language server as a loop between standard input and standard output. Blocks read from
 * the input go to a MessageReader, which hands them back as frames; the LanguageServer takes each
 * frame and answers through a callback that puts a Content-Length header before the body and
 * writes both. The flag `written` ties the two directions together: once a write has failed,
 * nothing more is written or handled and the loop ends. The options are settled first, as the
 * server is constructed with the encoding.
 */
#include "app/Commands.h"
#include "lsp/LanguageServer.h"
#include "lsp/MessageReader.h"

#include <cerrno>
#include <unistd.h>

namespace {
const QString command = QStringLiteral("kinsmith lsp");
const char* const help =
    "Usage: kinsmith lsp [OPTION]...\n"
    "Runs a language server for system files: an editor starts it and talks to it on standard\n"
    "input and output (the Language Server Protocol, JSON-RPC 2.0 with Content-Length headers).\n"
    "It checks each open system file as it changes, with the errors and warnings of 'kinsmith\n"
    "check', and tells what a line means on hover (a class's hit die, attack progression, saves,\n"
    "skill points and class skills; a flag's skill; a race's adjustments; a count's entries;\n"
    "a names line's race and names; a traits line's options; a section), completes section\n"
    "headers after '//', key abilities in Skills and races in Names, outlines the sections with\n"
    "their races, skills, classes, names and traits, folds sections, and goes from a class's\n"
    "flag to its skill. A file larger than 64 MB is not checked while typing.\n"
    "\n"
    "Positions count a line's characters in UTF-16 code units, the protocol's default, unless\n"
    "the editor says that it takes UTF-8 (and then in bytes of UTF-8). For an editor that\n"
    "counts in bytes but does not say so (such as Vim's ALE), choose UTF-8 with\n"
    "--position-encoding=utf-8, or with \"positionEncoding\": \"utf-8\" in the editor's\n"
    "initialization options.\n"
    "\n"
    "Options:\n"
    "      --position-encoding=ENCODING\n"
    "                  count a position's characters in 'utf-16' code units (the default) or\n"
    "                  in 'utf-8' bytes, where the editor does not say which it takes\n"
    "      --stdio     talk on standard input and output (the only way, and the default)\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the editor sent 'shutdown' and then 'exit'\n"
    "  1  the editor sent 'exit' without 'shutdown', or closed standard input, or a write error\n"
    "  2  a usage error\n"
    "\n"
    "Example:\n"
    "  autocmd BufRead *.stm lua vim.lsp.start({name = 'kinsmith', cmd = {'kinsmith', 'lsp'}})\n"
    "                    Neovim 0.8 and newer, in init.vim: the server for each system file read\n";

// Writes all of `bytes` to standard output, unbuffered, so the editor gets each message whole
// as soon as it is made.
bool writeAll(const QByteArray& bytes)
{
    // A write may take only part of the bytes, to a pipe for one, so the loop goes on from where
    // the last write stopped: when 60 of 100 bytes are taken, `data` moves on by 60 and 40 are
    // left.
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        // A signal that came before any byte was written is no failure; the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, since trying again without progress could go on
        // for ever.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}
} // namespace

int runLsp(const QStringList& arguments, Output& out, Output& err)
{
    if (writesHelpOrVersion(arguments, help, out))
        return 0;
    // Stays empty without the option, which keeps "not chosen" apart from a chosen UTF-16. When
    // the option is repeated, the last one counts.
    std::optional<PositionEncoding> encoding;
    for (const QString& argument : arguments) {
        if (argument == u"--stdio")
            continue;
        if (argument.startsWith(u"--position-encoding=")) {
            // The prefix "--position-encoding=" is 20 characters long, so this leaves the
            // encoding's name; the number has to follow the option's spelling.
            const QStringView name = QStringView(argument).mid(20);
            if (name == u"utf-8")
                encoding = PositionEncoding::Utf8;
            else if (name == u"utf-16")
                encoding = PositionEncoding::Utf16;
            else
                return usageError(err, command,
                                  QStringLiteral("--position-encoding is 'utf-8' or 'utf-16', "
                                                 "not '") +
                                      name + u'\'');
            continue;
        }
        // A file name or a bare "--" ends up here too, as the command takes no operands.
        return usageError(err, command, QStringLiteral("unknown option '") + argument + u'\'');
    }

    // Declared before the server because the server's callback refers to it.
    bool written = true;
    LanguageServer server(
        [&](const QByteArray& body) {
            // The length counts the bytes of the body, not its characters. After a failure the &&
            // keeps writeAll from being called, so nothing follows a message that was cut short.
            written = written && writeAll("Content-Length: " + QByteArray::number(body.size()) +
                                          "\r\n\r\n" + body);
        },
        encoding);
    MessageReader reader;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    while (written && !server.exited()) {
        // Returns as soon as some input is there, so a short message does not wait for a full
        // block.
        const ssize_t count = ::read(STDIN_FILENO, block.data(), size_t(block.size()));
        if (count < 0 && errno == EINTR)
            continue;
        // The end of the input and a read error both give 1, even after 'shutdown': only 'exit'
        // leaves the loop in the regular way.
        if (count <= 0)
            return 1;
        reader.feed(block.constData(), count);
        // One block can complete several messages or none. Both conditions are tested again before
        // each frame, so that what follows 'exit' in the same block is not handled.
        while (reader.hasFrame() && written && !server.exited()) {
            MessageReader::Frame frame = reader.takeFrame();
            switch (frame.kind) {
            case MessageReader::Frame::Kind::Body:
                server.handle(std::move(frame.body));
                break;
            case MessageReader::Frame::Kind::BadHeader:
                // A frame that cannot be read does not end the loop; the server is told of it and
                // the next frame is taken.
                server.handleUnreadable(
                    QStringLiteral("a message header without a Content-Length that reads as one "
                                   "was skipped, up to the next Content-Length"));
                break;
            case MessageReader::Frame::Kind::TooLarge:
                server.handleUnreadable(QStringLiteral("a message of %1 bytes is too large and "
                                                       "was skipped")
                                            .arg(frame.size));
                break;
            }
        }
    }
    // A failed write outweighs the status that the server would give.
    return written ? server.exitStatus() : 1;
}
