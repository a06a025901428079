#include "window/FontWarmUp.h"

#include <system_error>

#ifdef KINSMITH_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp()
{
#ifdef KINSMITH_HAVE_FONTCONFIG
    // Qt calls FcInit itself when it fills its font database, and finds the configuration read.
    // A thread can begin late, held while the application loads its plugins; two reads at once
    // would only do the work twice.
    // Without a thread to spare, the start goes on as without a warm-up.
    try {
        m_thread = std::thread([this] {
            if (!m_claimed.exchange(true))
                FcInit();
        });
    } catch (const std::system_error&) {
    }
#endif
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::finish()
{
    m_claimed = true;
    if (m_thread.joinable())
        m_thread.join();
}
