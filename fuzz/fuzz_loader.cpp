// Feeds arbitrary bytes to the loader as a system file, twice in a row so that the tables of the
// first load carry over into the second, then generates characters from what was loaded.

#include "GeneratorForm.h"
#include "LoadSystem.h"
#include "MemoryControls.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

namespace {
QString fixturePath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/kinsmith-fuzz-%1.stm").arg(getpid());
    return path;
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
        form.setSystemFile(fixturePath());
        form.loadSystem();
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
