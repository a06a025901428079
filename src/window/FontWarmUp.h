#pragma once

#include <atomic>
#include <thread>

// The first font that a program asks for makes fontconfig read its configuration and font
// caches: most of what the window used to do before it was shown, and nothing that needs the
// display. Made before the QApplication, a FontWarmUp has that read done on a thread of its
// own while the application connects to the display; finish() waits for it, before the first
// widget. Without fontconfig it does nothing.
class FontWarmUp final {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // A read that has not begun by then is left to Qt, in the calling thread, as without a
    // warm-up.
    void finish();

private:
    std::atomic<bool> m_claimed{false}; // by the thread's read, or by finish()
    std::thread m_thread;
};
