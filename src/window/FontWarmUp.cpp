#include "window/FontWarmUp.h"

#ifdef KINSMITH_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <sched.h>
#include <utility>

namespace {
// The read's thread is placed before it first runs. Linux would start it on the processor of
// the thread that makes it, where the two would take turns while other processors idle: it is
// given the other processors that the program may use, if there are any.
std::optional<pthread_t> startThread(void* (*run)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return std::nullopt;
#ifdef __GLIBC__
    cpu_set_t allowed;
    const int here = sched_getcpu();
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) == 0 && here >= 0 &&
        here < CPU_SETSIZE && CPU_ISSET(here, &allowed)) {
        CPU_CLR(here, &allowed);
        if (CPU_COUNT(&allowed) > 0)
            pthread_attr_setaffinity_np(&attributes, sizeof allowed, &allowed);
    }
#endif
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, run, argument);
    pthread_attr_destroy(&attributes);
    if (failed)
        return std::nullopt;
    return thread;
}

void* readFonts(void* argument)
{
    const std::unique_ptr<std::shared_ptr<FontWarmUp::Read>> state(
        static_cast<std::shared_ptr<FontWarmUp::Read>*>(argument));
    // Fontconfig's read runs only where no thread of the ordinary priority wants the
    // processor, so that the display server, which wakes for each request of the application's
    // connection to it, and the application's own threads never wait for the read's turn to
    // end. That priority cannot be raised again, so nothing ever waits for the read.
#ifdef SCHED_IDLE
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
    FontWarmUp::Read& read = **state;
    if (!read.claimed.exchange(true)) {
        read.read();
        read.done = true;
    }
    return nullptr;
}
} // namespace

FontWarmUp::FontWarmUp(void (*read)())
{
#ifdef KINSMITH_HAVE_FONTCONFIG
    // Qt calls FcInit itself when it fills its font database, and finds the configuration read.
    if (!read)
        read = [] { FcInit(); };
#endif
    if (!read)
        return;
    m_read->read = read;
    // Without a thread to spare, the start goes on as without a warm-up.
    auto* state = new std::shared_ptr<Read>(m_read);
    m_reader = startThread(readFonts, state);
    if (!m_reader)
        delete state;
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::finish()
{
    m_read->claimed = true;
    if (!m_reader)
        return;
    const pthread_t reader = *std::exchange(m_reader, std::nullopt);
    if (m_read->done)
        pthread_join(reader, nullptr);
    else
        pthread_detach(reader);
}
