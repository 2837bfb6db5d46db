// Giving freed memory back to the system while a large job goes on. Memory freed in many small
// blocks stays with the process (the allocator keeps it for later requests) and cannot serve
// a large array allocated on its own; a job that frees small blocks while it fills a large
// array would hold both. Handing the free pages back every few megabytes keeps the peak at
// what is really in use.
#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstddef>

// Hands the free pages the allocator keeps back to the system now.
inline void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

class FreedMemory {
public:
    explicit FreedMemory(std::size_t step = std::size_t{32} << 20) : step_(step) {}

    // Counts bytes just freed; hands the free pages back once a step's worth was freed.
    void Freed(std::size_t bytes) {
        freed_ += bytes;
        if (freed_ < step_) return;
        freed_ = 0;
        ReturnFreedMemory();
    }

private:
    std::size_t step_;
    std::size_t freed_ = 0;
};
