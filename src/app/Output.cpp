#include "app/Output.h"

#include <cerrno>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

void Output::recordFailure()
{
    failure = errno != 0 ? errno : EIO;
}

bool Output::finish()
{
    if (failure == 0 && std::fflush(stream) != 0)
        recordFailure();
#if __has_include(<stdio_ext.h>)
    // What a failed write left in the buffer would otherwise be tried again on closing.
    if (failure != 0)
        __fpurge(stream);
#endif
    errno = 0;
    // A stream whose descriptor was closed before the start (`kinsmith npc --count 0 >&-`) and
    // that had nothing to write has not failed.
    if (std::fclose(stream) != 0 && failure == 0 && errno != EBADF)
        recordFailure();
    stream = nullptr;
    return failure == 0;
}
