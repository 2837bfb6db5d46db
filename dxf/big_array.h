// An allocator for the large index arrays of the reader (hash tables, per-polyline
// records). They are read at random places, and on a large drawing they span many megabytes:
// with ordinary 4 KiB pages nearly every look-up also misses the processor's address
// translation cache, and every page costs a fault when first touched. Arrays of 4 MiB and
// more are therefore placed on 2 MiB boundaries and offered to the kernel for huge pages (a
// hint; without it they work the same). A huge page is cleared whole when first touched, and
// the kernel may have to find or assemble a free one (on a virtual machine, one the host may
// have taken back), so the hint pays only where most of the array is used: the tables are
// filled whole, the records grow front to back. Measured on this 2-core virtual machine
// (transparent huge pages in "madvise" mode): touching 40 MiB freshly mapped took 2-18 ms in
// huge pages against 19-58 ms in 4 KiB pages, also right after the machine was idle; a
// 100,000-segment drawing of separate segments (arrays of 4-8 MiB) took 3,800 fewer page
// faults (13,180 -> 9,380) and about 6 % less processor time, with no slow outliers in 30
// runs. Smaller arrays stay in ordinary pages: rounded up to whole huge pages they would
// hold much more memory than they use.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Large arrays come in whole huge pages.
constexpr std::size_t kBigBlockUnit = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// Memory the kernel hands out for the first time must be cleared first, and on a large
// drawing that clearing costs as much as the work done in it. One reading of a drawing
// frees large arrays (the chaining's records and table) just before it needs others of
// about the same size (the consolidation's): while a BigBlockReuse lives on a thread, the
// large blocks that thread frees are kept, up to kKeptLimit bytes, and handed to its next
// large arrays that fit; when the last one ends, the kept blocks are freed.
class BigBlockReuse {
public:
    BigBlockReuse() { ++Depth(); }
    ~BigBlockReuse() {
        if (--Depth() > 0) return;
        for (const Block& block : Blocks()) Free(block.p);
        std::vector<Block>().swap(Blocks());
        Kept() = 0;
    }
    BigBlockReuse(const BigBlockReuse&) = delete;
    BigBlockReuse& operator=(const BigBlockReuse&) = delete;

    // A kept block of at least `bytes` (and not more than twice that), or null.
    static void* Take(std::size_t bytes) {
        std::vector<Block>& blocks = Blocks();
        std::size_t best = blocks.size();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].bytes >= bytes && blocks[i].bytes <= 2 * bytes &&
                (best == blocks.size() || blocks[i].bytes < blocks[best].bytes)) {
                best = i;
            }
        }
        if (best == blocks.size()) return nullptr;
        void* p = blocks[best].p;
        Kept() -= blocks[best].bytes;
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(best));
        return p;
    }
    // Keeps a freed block of (at least) `bytes`; false when none is kept now.
    static bool Keep(void* p, std::size_t bytes) {
        if (Depth() == 0 || Kept() + bytes > kKeptLimit) return false;
        Blocks().push_back(Block{p, bytes});
        Kept() += bytes;
        return true;
    }
    static void Free(void* p) { ::operator delete(p, std::align_val_t(kBigBlockUnit)); }

private:
    static constexpr std::size_t kKeptLimit = std::size_t{64} << 20;
    struct Block {
        void* p;
        std::size_t bytes;
    };
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
    static std::size_t& Kept() {
        thread_local std::size_t kept = 0;
        return kept;
    }
    static std::vector<Block>& Blocks() {
        thread_local std::vector<Block> blocks;
        return blocks;
    }
};

template <class T>
struct BigArrayAllocator {
    using value_type = T;

    BigArrayAllocator() = default;
    template <class U>
    BigArrayAllocator(const BigArrayAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 2 * kBigBlockUnit) return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + kBigBlockUnit - 1) / kBigBlockUnit * kBigBlockUnit;
        if (void* kept = BigBlockReuse::Take(rounded)) return static_cast<T*>(kept);
        void* p = ::operator new(rounded, std::align_val_t(kBigBlockUnit));
#ifdef MADV_HUGEPAGE
        if (rounded >= kHugePagesFrom) madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 2 * kBigBlockUnit) {
            ::operator delete(p);
            return;
        }
        const std::size_t rounded = (bytes + kBigBlockUnit - 1) / kBigBlockUnit * kBigBlockUnit;
        if (!BigBlockReuse::Keep(p, rounded)) BigBlockReuse::Free(p);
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

// An array that grows at the back without ever moving its elements: they live in chunks of
// 2^kFirstBits, 2 x 2^kFirstBits, 4 x 2^kFirstBits ... elements, and a new chunk is added
// when the last one is full. Growing a vector to n elements writes them twice or more
// (each regrowth copies everything into freshly allocated memory, which the kernel must
// first clear); here each element's memory is touched once, and element addresses stay
// valid while the array grows.
template <class T, int kFirstBits = 10>
class ChunkedArray {
public:
    ChunkedArray() = default;
    // A copy holds its own elements in chunks of its own; a move takes the chunks over and
    // leaves the source empty. The owners of these arrays (the chainer, the reader) are
    // values that callers copy and return.
    ChunkedArray(const ChunkedArray& other) { Append(other); }
    ChunkedArray(ChunkedArray&& other) noexcept { Take(other); }
    ChunkedArray& operator=(const ChunkedArray& other) {
        if (this != &other) {
            clear();
            Append(other);
        }
        return *this;
    }
    ChunkedArray& operator=(ChunkedArray&& other) noexcept {
        if (this != &other) {
            clear();
            Take(other);
        }
        return *this;
    }
    ~ChunkedArray() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return *Address(i); }
    const T& operator[](std::size_t i) const { return *Address(i); }
    T& back() { return *Address(size_ - 1); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        const std::size_t chunk = ChunkOf(size_);
        if (chunk == chunks_.size()) chunks_.push_back(allocator_.allocate(ChunkSize(chunk)));
        T* p = ::new (static_cast<void*>(Address(size_))) T(std::forward<Args>(args)...);
        ++size_;
        return *p;
    }

    // Destroys every element and frees every chunk.
    void clear() {
        for (std::size_t i = size_; i-- > 0;) Address(i)->~T();
        size_ = 0;
        for (std::size_t c = 0; c < chunks_.size(); ++c)
            allocator_.deallocate(chunks_[c], ChunkSize(c));
        std::vector<T*>().swap(chunks_);
    }

private:
    void Append(const ChunkedArray& other) {
        for (std::size_t i = 0; i < other.size_; ++i) emplace_back(other[i]);
    }
    void Take(ChunkedArray& other) noexcept {
        chunks_.swap(other.chunks_);
        size_ = other.size_;
        other.size_ = 0;
    }

    static constexpr std::size_t kFirst = std::size_t{1} << kFirstBits;
    // Element i is at j = i + kFirst: chunk floor(log2 j) - kFirstBits, at j minus that
    // chunk's first j.
    static std::size_t ChunkOf(std::size_t i) {
        const std::size_t j = i + kFirst;
        return static_cast<std::size_t>(63 - __builtin_clzll(j)) - kFirstBits;
    }
    static std::size_t ChunkSize(std::size_t chunk) { return kFirst << chunk; }
    T* Address(std::size_t i) const {
        const std::size_t chunk = ChunkOf(i);
        return chunks_[chunk] + (i + kFirst - (kFirst << chunk));
    }

    std::vector<T*> chunks_;
    std::size_t size_ = 0;
    BigArrayAllocator<T> allocator_;
};
