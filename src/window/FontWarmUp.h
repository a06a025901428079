#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <pthread.h>

// The first font that a program asks for makes fontconfig read its configuration and font
// caches: most of what the window used to do before it was shown, and nothing that needs the
// display. Made before the QApplication, a FontWarmUp has that read done on a thread of its
// own while the application connects to the display and the window is shown, on processors
// that nothing else wants (the application's own threads and the display server come first).
// finish() comes before the first widget. Without fontconfig it does nothing.
class FontWarmUp final {
public:
    // read stands for fontconfig's read (tests give their own).
    explicit FontWarmUp(void (*read)() = nullptr);
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The read is not waited for: one that has not begun is not done, and one still under way
    // is left to end by itself, while Qt reads in the calling thread as without a warm-up
    // (fontconfig keeps the first read to end).
    void finish();

    // Shared with the read's thread, which may outlive its FontWarmUp.
    struct Read {
        void (*read)() = nullptr;
        std::atomic<bool> claimed{false}; // by the thread's read, or by finish()
        std::atomic<bool> done{false};
    };

private:
    std::shared_ptr<Read> m_read = std::make_shared<Read>();
    std::optional<pthread_t> m_reader;
};
