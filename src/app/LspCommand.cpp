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
    "a section), completes section headers after '//' and key abilities in Skills, outlines\n"
    "the sections with their races, skills and classes, folds sections, and goes from a class's\n"
    "flag to its skill. A file larger than 64 MB is not checked while typing.\n"
    "\n"
    "Options:\n"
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
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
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
    for (const QString& argument : arguments)
        if (argument != u"--stdio")
            return usageError(err, command, QStringLiteral("unknown option '") + argument + u'\'');

    bool written = true;
    LanguageServer server([&](const QByteArray& body) {
        written = written && writeAll("Content-Length: " + QByteArray::number(body.size()) +
                                      "\r\n\r\n" + body);
    });
    MessageReader reader;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    while (written && !server.exited()) {
        const ssize_t count = ::read(STDIN_FILENO, block.data(), size_t(block.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return 1;
        reader.feed(block.constData(), count);
        while (reader.hasFrame() && written && !server.exited()) {
            MessageReader::Frame frame = reader.takeFrame();
            switch (frame.kind) {
            case MessageReader::Frame::Kind::Body:
                server.handle(std::move(frame.body));
                break;
            case MessageReader::Frame::Kind::BadHeader:
                server.handleUnreadable(
                    QStringLiteral("a message header without a Content-Length was skipped"));
                break;
            case MessageReader::Frame::Kind::TooLarge:
                server.handleUnreadable(QStringLiteral("a message of %1 bytes is too large and "
                                                       "was skipped")
                                            .arg(frame.size));
                break;
            }
        }
    }
    return written ? server.exitStatus() : 1;
}
