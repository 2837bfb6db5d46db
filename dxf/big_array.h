// An allocator for the large index arrays of the reader (hash tables, per-polyline
// records). They are read at random places, and on a large drawing they span many megabytes:
// with ordinary 4 KiB pages nearly every look-up also misses the processor's address
// translation cache. Arrays of 4 MiB and more are therefore placed on 2 MiB boundaries and
// offered to the kernel for huge pages (a hint; without it they work the same).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

template <class T>
struct BigArrayAllocator {
    using value_type = T;

    BigArrayAllocator() = default;
    template <class U>
    BigArrayAllocator(const BigArrayAllocator<U>&) {}

    T* allocate(std::size_t n) {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 2 * kHuge) return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = ::operator new(rounded, std::align_val_t(kHuge));
#ifdef MADV_HUGEPAGE
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        if (n * sizeof(T) < 2 * kHuge) {
            ::operator delete(p);
        } else {
            ::operator delete(p, std::align_val_t(kHuge));
        }
    }
    template <class U>
    bool operator==(const BigArrayAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const BigArrayAllocator<U>&) const {
        return false;
    }
};

template <class T>
using BigArray = std::vector<T, BigArrayAllocator<T>>;
