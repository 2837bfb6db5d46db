#include "base/processors.h"

#include <system_error>
#include <thread>

bool HasSecondProcessor() {
    // 0 when the count is not known: then there is no telling that a second thread pays.
    static const bool second = std::thread::hardware_concurrency() >= 2;
    return second;
}

void RunBeside(const std::function<void()>& aside, const std::function<void()>& here) {
#if PVCONV_THREADS
    if (HasSecondProcessor()) {
        std::thread thread;
        try {
            thread = std::thread(aside);
        } catch (const std::system_error&) {
            // No thread to be had: both run here.
        }
        if (thread.joinable()) {
            // Joined however here() ends.
            struct Joiner {
                std::thread& thread;
                ~Joiner() { thread.join(); }
            } joiner{thread};
            here();
            return;
        }
    }
#endif
    aside();
    here();
}
