// Feeds arbitrary bytes to the loader as a system file, twice in a row so that the tables of the
// first load carry over into the second, then generates characters from what was loaded. Before
// each load the warnings pass reads the same file; it must find the load's own outcome. The
// reader's lines are checked against a plain model of the line rules, read in blocks of several
// sizes so that lines, line ends and UTF-8 sequences are cut at every place.

#include "data/LoadSystem.h"
#include "data/MemoryControls.h"
#include "data/SystemFileReader.h"
#include "data/SystemFileWarnings.h"
#include "generation/GeneratorForm.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// UTF-8 as the Unicode standard defines it (no overlong forms, no surrogates, nothing past
// U+10FFFF), checked by decoding each sequence to its code point.
bool isValidUtf8Model(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next >> 6 != 2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QString fixturePath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/kinsmith-fuzz-%1.stm").arg(getpid());
    return path;
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the warnings pass disagrees with the load: %s\n", what);
        std::abort();
    }
}

void compare(const SystemFileReview& review, const std::optional<LoadFailure>& failure,
             const MemoryControls& controls)
{
    require(bool(review.failure) == bool(failure), "whether the load fails");
    if (failure) {
        require(*review.failure == failure->kind, "the kind of failure");
        require(review.failureLine == failure->line, "the failing line");
    }
    require(review.raceNames == controls.entries(ListControl::cmbRace), "the race list");
    require(review.classNames == controls.entries(ListControl::cmbClass), "the class list");
    for (const SystemFileWarning& warning : review.warnings) {
        require(!warning.code.isEmpty() && !warning.message.isEmpty(), "an empty warning");
        require(warning.line >= 0 && (!failure || warning.line <= failure->line),
                "a warning's line");
    }
}

// The whole file decoded at once: UTF-8 without its leading byte-order mark when all of it is
// valid UTF-8, else Windows-1252; then split at CR LF, lone CR and lone LF.
QStringList modelLines(QByteArray bytes)
{
    QString text;
    if (isValidUtf8Model(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
                   .decode(bytes);
    } else {
        text = fromWindows1252(bytes.constData(), bytes.size());
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void checkReader(const QByteArray& bytes)
{
    const QStringList expected = modelLines(bytes);
    for (const qsizetype blockSize : {3, 5, 64 * 1024}) {
        SystemFileReader reader(blockSize);
        if (!reader.open(fixturePath()))
            std::abort();
        QStringList lines;
        while (!reader.atEnd())
            lines.append(reader.readLine());
        if (lines != expected || reader.lineNumber() != expected.size())
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    {
        QFile file(fixturePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    checkReader(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    MemoryControls controls;
    SystemRandom random{std::uint64_t(size)};
    GeneratorForm form(controls, random);
    for (int load = 0; load < 2; ++load) {
        const SystemFileReview review = reviewSystemFile(fixturePath(), form.system());
        form.setSystemFile(fixturePath());
        compare(review, form.loadSystem(), controls);
    }
    controls.selectMethod(int(size % 3));
    controls.setElite(int(size % 2));
    for (int i = 0; i < 3; ++i)
        form.generate();
    form.rerollScores();
    for (int i = 0; i < std::min(controls.entryCount(ListControl::cmbRace), 4); ++i)
        controls.setSelectedIndex(ListControl::cmbRace, i);
    for (int i = 0; i < std::min(controls.entryCount(ListControl::cmbClass), 4); ++i)
        controls.setSelectedIndex(ListControl::cmbClass, i);
    return 0;
}
