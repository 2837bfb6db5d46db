/*
 * Decodes a pattern file held in memory: a 16-byte magic that picks the generation, two 32-bit
 * header words that are read and set aside, then chunks of a 32-bit tag and a 32-bit length until
 * the end chunk. ByteReader is the only way bytes are taken, so a chunk either fits the bytes left
 * or stops decoding with a problem naming its file offset. Whatever was decoded before that point
 * stays in the result. ReadPatternFile loads the whole file before decoding it.
 */
#include "pattern/pattern_reader.h"

#include <cstring>

#include "base/c_locale.h"
#include "base/pattern_format.h"
#include "pattern/atomic_file.h"

namespace {

// Reads little-endian fields from a byte range, never past its end.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return size_ - offset_; }
    // Builds the value lowest byte first, so the result is the same on any machine byte order;
    // offset_ moves only after the length check, so remaining() never wraps below zero.
    bool U32(std::uint32_t& v) {
        if (remaining() < 4) return false;
        v = static_cast<std::uint32_t>(data_[offset_]) |
            static_cast<std::uint32_t>(data_[offset_ + 1]) << 8 |
            static_cast<std::uint32_t>(data_[offset_ + 2]) << 16 |
            static_cast<std::uint32_t>(data_[offset_ + 3]) << 24;
        offset_ += 4;
        return true;
    }
    bool F32(float& v) {
        std::uint32_t bits;
        if (!U32(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    // count is 64-bit so a 32-bit chunk length is compared whole against what is left; on failure
    // both out and the offset stay as they were.
    bool Bytes(std::uint64_t count, std::string& out) {
        if (remaining() < count) return false;
        out.assign(reinterpret_cast<const char*>(data_ + offset_), static_cast<std::size_t>(count));
        offset_ += static_cast<std::size_t>(count);
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace

PatternContents DecodePattern(const unsigned char* data, std::size_t size) {
    PatternContents contents;
    if (size < kPatternMagicSize) {
        contents.problem = "shorter than the 16-byte magic";
        return contents;
    }
    if (std::memcmp(data, kPatternMagicV1, kPatternMagicSize) == 0) {
        contents.generation = 1;
    } else if (std::memcmp(data, kPatternMagicV2, kPatternMagicSize) == 0) {
        contents.generation = 2;
    } else {
        contents.problem = "unknown magic";
        return contents;
    }
    ByteReader in(data + kPatternMagicSize, size - kPatternMagicSize);
    std::uint32_t reserved1, reserved2;
    if (!in.U32(reserved1) || !in.U32(reserved2)) {
        contents.problem = "file ends inside the header";
        return contents;
    }
    for (;;) {
        // The chunk's offset in the whole file, for messages: the first chunk sits at 16 + 8 = 24.
        const std::size_t at = kPatternMagicSize + in.offset();
        std::uint32_t tag, length;
        if (!in.U32(tag) || !in.U32(length)) {
            contents.problem = FormatC("no end chunk (file ends at offset %zu)", at);
            return contents;
        }
        switch (tag) {
            // The end chunk must hold nothing and be the file's last bytes; only then is the
            // result well formed.
            case kTagEnd:
                if (length != 0) {
                    contents.problem =
                        FormatC("end chunk at offset %zu holds %u, not 0", at, length);
                } else if (in.remaining() != 0) {
                    contents.problem = FormatC("%zu bytes follow the end chunk", in.remaining());
                } else {
                    contents.well_formed = true;
                }
                return contents;
            // A second name or comments chunk replaces the first, since Bytes assigns; points and
            // password checks add up across chunks.
            case kTagName:
                if (!in.Bytes(length, contents.name)) {
                    contents.problem = FormatC("name chunk at offset %zu runs past the end", at);
                    return contents;
                }
                break;
            case kTagComments:
                if (!in.Bytes(length, contents.comments)) {
                    contents.problem =
                        FormatC("comments chunk at offset %zu runs past the end", at);
                    return contents;
                }
                break;
            // Dividing rather than multiplying keeps the size test from overflowing: a length of
            // 12 means 3 points and needs 24 bytes left. Once it passes, the F32 reads below
            // cannot run short.
            case kTagPoints: {
                // The size field holds four times the point count; each point is 8 bytes.
                if (length % 4 != 0 || in.remaining() / 8 < length / 4) {
                    contents.problem =
                        FormatC("points chunk at offset %zu has an impossible size %u", at, length);
                    return contents;
                }
                const std::size_t count = length / 4;
                // Adds to whatever earlier points chunks already put in the vector.
                contents.points.reserve(contents.points.size() + count);
                for (std::size_t i = 0; i < count; ++i) {
                    PatternPoint p;
                    in.F32(p.x);
                    in.F32(p.y);
                    contents.points.push_back(p);
                }
                break;
            }
            case kTagPassword: {
                std::uint32_t check;
                // Exactly one 32-bit value is allowed; any other length is refused before anything
                // is read.
                if (length != 4 || !in.U32(check)) {
                    contents.problem = FormatC("password chunk at offset %zu is damaged", at);
                    return contents;
                }
                contents.password_checks.push_back(check);
                break;
            }
            // An unknown tag ends decoding at once; its length is not used to skip over it.
            default:
                contents.problem = FormatC("unknown chunk tag %u at offset %zu", tag, at);
                return contents;
        }
    }
}

Failure ReadPatternFile(const std::string& path, PatternContents& contents) {
    std::string bytes;
    // When the file cannot be read, contents is left untouched; otherwise it is replaced whole and
    // the returned failure is not failed, even when the contents are not well formed.
    Failure failure = ReadWholeFile(path, bytes);
    if (failure.failed()) return failure;
    contents = DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return failure;
}
