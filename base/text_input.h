// What both DXF readers stand on: the lines of a C stream read a block at a time, a C stream
// over a block of memory, and the trimming of blanks around a line's text.
//
// The two readers want their lines cut in two styles, both kept here as named options of one
// source. The keyword scan of the default conversion reads its lines as a C program reading
// into a 1024-byte buffer would: only LF ends a line (a CR stays in the text and is trimmed
// as white space), a longer line comes in pieces, and a byte-order mark is part of the first
// line. The group-pair reader of the whole-drawing mode takes LF, CRLF and CR line ends,
// lines of any length, and skips a byte-order mark. Trimming differs on purpose as well: the
// keyword scan drops every white-space character of the C locale around a line (a CR of a
// CRLF file among them), the group reader only spaces and tabs around a value, whose line end
// is already gone; both use TrimmedOf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

// Receives the bytes a LineSource reads from its stream, in order and each once, so that
// another reading of the same drawing can be made from them rather than from the file.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // A reading of stream begins: the bytes taken next are read from it, from where it stands.
    virtual void Start(std::FILE* stream) { (void)stream; }
    virtual void Take(const char* data, std::size_t size) = 0;
    // The stream failed before its end: the bytes taken are not the whole drawing.
    virtual void Broken() = 0;
};

// Reads file into buffer behind the bytes buffer[begin, end) not yet used, which first move
// to the front (begin becomes 0); a buffer they fill doubles. Returns the number of bytes
// read, which now end at end: 0 at the end of the stream or on a read error (as fread).
std::size_t ReadBehind(std::FILE* file, std::vector<char>& buffer, std::size_t& begin,
                       std::size_t& end);

// A read-only C stream over a block of memory (an empty block gives an empty stream, which
// fmemopen alone refuses on some C libraries); null when none can be opened. The caller
// closes it.
std::FILE* OpenMemoryStream(const void* data, std::size_t size);

// True for a space or a tab.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// True for the white space of the C locale: space, tab, LF, VT, FF and CR.
constexpr bool IsCSpace(char c) {
    // One range test and one bit test: bits 9 to 13 (tab, LF, VT, FF, CR) and 32 (space).
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' && ((0x100003E00ull >> code) & 1u) != 0;
}

// text without the characters IsBlank accepts at its beginning and end.
template <bool (*IsBlank)(char)>
constexpr std::string_view TrimmedOf(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value with surrounding spaces and tabs removed.
constexpr std::string_view Trimmed(std::string_view text) { return TrimmedOf<IsSpaceOrTab>(text); }

// The first byte of [p, end) that is A or B, or null: eight bytes at a time (each byte that
// is zero once XORed with A or with B sets its top bit; the lowest such bit is exact).
template <char A, char B>
inline const char* FirstOfEither(const char* p, const char* end) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t a = word ^ (kOnes * static_cast<unsigned char>(A));
        const std::uint64_t b = word ^ (kOnes * static_cast<unsigned char>(B));
        const std::uint64_t hits = ((a - kOnes) & ~a) | ((b - kOnes) & ~b);
        if (hits & kTops) return p + (__builtin_ctzll(hits & kTops) >> 3);
    }
#endif
    for (; p != end; ++p) {
        if (*p == A || *p == B) return p;
    }
    return nullptr;
}

// The lines of a C stream, read a block at a time. Lines that end before a read error are
// still handed out; the line the error cuts is lost, as a reading line by line would lose it.
class LineSource {
public:
    // How the lines of a stream are cut.
    struct Style {
        // A line longer than this many bytes (its LF counted) comes in pieces of this many
        // bytes; 0: no bound.
        std::size_t longest = 0;
        // CR and CRLF end a line as LF does; otherwise only LF does.
        bool crends = false;
        // A UTF-8 byte-order mark before the first line is skipped.
        bool skipbom = false;
    };
    // The keyword scan: LF line ends, pieces of 1023 bytes, a byte-order mark kept.
    static constexpr Style kKeywordScan{1023, false, false};
    // The group-pair reader: LF, CRLF and CR line ends, any length, a byte-order mark skipped.
    static constexpr Style kGroupPairs{0, true, true};

    // How Next found its line, or why it found none.
    enum class Got {
        kLine,   // a line and its line end
        kPiece,  // the first bytes of a line longer than the style's bound
        kLast,   // the last bytes of the data, which end without a line end
        kEnd,    // no line: the data ended
        kFailed  // no line: a read failed (error() says why)
    };

    explicit LineSource(Style style)
        : style_(style),
          plain_(!style.crends && !style.skipbom),
          window_(style.longest > 0 ? style.longest : static_cast<std::size_t>(-1)) {}

    // Starts reading file (null: nothing to read), forgetting what was read ahead.
    void Reset(std::FILE* file);
    std::FILE* file() const { return file_; }

    // The next line, without its line end, as a view of the source's block that stays valid
    // until the next call.
    Got Next(std::string_view& line) {
        if (NextInBlock(line)) return Got::kLine;
        nulfree_ = false;
        return NextInBlocks(line);
    }

    // Next's own path for the common line, inline for a reader that wants it in its loop: true
    // with the line (as Next gives it with Got::kLine) when it is an LF-ended line of the
    // keyword scan that lies whole in the block; false, having read nothing, otherwise.
    bool NextInBlock(std::string_view& line) {
        // The keyword scan reads millions of short lines: one ending at an LF inside the block
        // is cut here, inline, in the same walk that looks for a NUL byte in it; everything
        // else (CR ends, the byte-order mark, a line that runs past the block or the bound,
        // the end of the data) takes NextInBlocks.
        if ((!plain_ && (style_.crends || first_)) || end_ <= begin_) return false;
        const char* start = block_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const std::size_t window = available > window_ ? window_ : available;
        const char* stop = FirstLineEndOrNul(start, start + window);
        if (!stop) return false;
        nulfree_ = *stop == '\n';
        if (!nulfree_) {
            stop = static_cast<const char*>(
                std::memchr(stop, '\n', window - static_cast<std::size_t>(stop - start)));
            if (!stop) return false;
        }
        line = std::string_view(start, static_cast<std::size_t>(stop - start));
        // first_ stays as it is: only a source that skips a byte-order mark looks at it, and
        // such a source gets here only once it is false.
        begin_ += line.size() + 1;
        return true;
    }

    // True when the line Next handed out last is known to hold no NUL byte; false when it
    // holds one or was not looked at for one.
    bool nulfree() const { return nulfree_; }

    // The bytes of the line Next handed out last, when it came as Got::kLine: the source is
    // done with them and with the byte of the line end after them, so the caller may change
    // them (a NUL after the text, say) until the next call.
    char* Writable(std::string_view line) { return block_.data() + (line.data() - block_.data()); }

    // The error number of the read that failed; 0 while none failed.
    int error() const { return error_; }
    // Hands every byte not yet read from the stream to sink (those read ahead have been).
    void Drain();

    // When set, receives every byte the source reads from its stream.
    ByteSink* sink = nullptr;

private:
    // The first LF or NUL byte of [p, end), or null.
    static const char* FirstLineEndOrNul(const char* p, const char* end) {
        return FirstOfEither<'\n', '\0'>(p, end);
    }

    Got NextInBlocks(std::string_view& line);
    void Fill();

    Style style_;
    // Neither CR ends nor a byte-order mark: NextInBlock needs to look at no other option.
    bool plain_;
    // The most bytes a line may take: style_.longest, or no bound.
    std::size_t window_;
    std::FILE* file_ = nullptr;
    // block_[begin_, end_) are the bytes read but not yet handed out.
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;  // the stream has ended or failed
    int error_ = 0;      // the error number of the failed read
    // No line handed out yet (the byte-order mark is still ahead); kept up to date only where
    // it counts, in a source that skips the mark.
    bool first_ = true;
    bool pendingcr_ = false;  // a CR ended the last line: a following LF belongs to it
    bool nulfree_ = false;    // see nulfree()
};
