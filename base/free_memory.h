// Giving freed memory back to the system while a large job goes on. Memory freed in many small
// blocks stays with the process (the allocator keeps it for later requests) and cannot serve
// a large array allocated on its own; a job that frees small blocks while it fills a large
// array would hold both. Handing the free pages back every few megabytes keeps the peak at
// what is really in use.
#pragma once

// Under a sanitizer the sanitizer's allocator serves every block and glibc's allocator holds
// nothing: trimming glibc's (never set up) arena would read through a null pointer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PVCONV_TRIM_FREED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PVCONV_TRIM_FREED 0
#endif
#endif
#if !defined(PVCONV_TRIM_FREED) && defined(__GLIBC__)
#define PVCONV_TRIM_FREED 1
#endif
#ifndef PVCONV_TRIM_FREED
#define PVCONV_TRIM_FREED 0
#endif

#if PVCONV_TRIM_FREED
#include <malloc.h>
#endif

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

// Hands the free pages the allocator keeps back to the system now.
inline void ReturnFreedMemory() {
#if PVCONV_TRIM_FREED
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

// Offers the whole 2 MiB pages inside [data, data + bytes) of a large array just allocated to
// the kernel as huge pages: filling the array then takes one page fault per 2 MiB instead of
// one per 4 KiB. Only a hint; arrays under 4 MiB are left as they are.
inline void OfferHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kHuge) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
