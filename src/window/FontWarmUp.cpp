#include "window/FontWarmUp.h"

#ifdef KINSMITH_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp()
{
#ifdef KINSMITH_HAVE_FONTCONFIG
    // Qt calls FcInit itself when it fills its font database, and finds the configuration read.
    // A thread can begin late, held while the application loads its plugins; two reads at once
    // would only do the work twice.
    m_thread = std::thread([this] {
        if (!m_claimed.exchange(true))
            FcInit();
    });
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
