// Feeds arbitrary bytes to the loader as a system file, twice in a row so that the tables of the
// first load carry over into the second, then generates characters from what was loaded. Before
// each load the warnings pass reads the same file; it must find the load's own outcome.

#include "GeneratorForm.h"
#include "LoadSystem.h"
#include "MemoryControls.h"
#include "SystemFileWarnings.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    {
        QFile file(fixturePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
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
