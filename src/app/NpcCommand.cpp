#include "Commands.h"

int runNpc(const QStringList&, std::FILE*, std::FILE* err)
{
    std::fputs("kinsmith npc: not built yet\n", err);
    return 2;
}
