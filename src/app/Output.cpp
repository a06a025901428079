#include "app/Output.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

void Output::recordFailure()
{
    m_failure = errno != 0 ? errno : EIO;
}

bool Output::finish()
{
    if (m_failure == 0 && std::fflush(m_stream) != 0)
        recordFailure();
#if __has_include(<stdio_ext.h>)
    // What a failed write left in the buffer would otherwise be tried again on closing.
    if (m_failure != 0)
        __fpurge(m_stream);
#endif
    errno = 0;
    // A stream whose descriptor was closed before the start (`kinsmith npc --count 0 >&-`) and
    // that had nothing to write has not failed.
    if (std::fclose(m_stream) != 0 && m_failure == 0 && errno != EBADF)
        recordFailure();
    m_stream = nullptr;
    return m_failure == 0;
}

void reserveClosedStandardStreams()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the closed one, as the lower ones are open by now.
        const int opened =
            ::open("/dev/null", (descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened != descriptor && opened >= 0)
            ::close(opened);
    }
}
