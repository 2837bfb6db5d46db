/*
 * Cuts a C stream into lines held in one growing block. NextInBlocks looks for a line end within
 * the style's bound, and calls Fill when the block holds none. Fill moves the unused bytes to the
 * front with ReadBehind, reads more behind them and hands the new bytes to the sink. Drain later
 * gives the sink whatever is still unread, so the sink sees the stream once, in order. Reset sets
 * the stream and the state each reading starts from.
 */
#include "base/text_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

}  // namespace

std::size_t ReadBehind(std::FILE* file, std::vector<char>& buffer, std::size_t& begin,
                       std::size_t& end) {
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    // A full block doubles (65536 bytes become 131072), so a line without a bound is never cut at
    // the block's edge; an empty buffer starts at one byte.
    if (end == buffer.size()) buffer.resize(buffer.empty() ? 1 : buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, file);
    end += got;
    return got;
}

std::FILE* OpenMemoryStream(const void* data, std::size_t size) {
    // An empty block opens as one zero byte that fgetc then reads off, so the first read of the
    // stream finds its end.
    static char empty = 0;
    std::FILE* file =
        size == 0 ? fmemopen(&empty, 1, "r") : fmemopen(const_cast<void*>(data), size, "r");
    if (file && size == 0) std::fgetc(file);
    return file;
}

void LineSource::Reset(std::FILE* file) {
    file_ = file;
    begin_ = end_ = 0;
    done_ = file == nullptr;
    error_ = 0;
    first_ = true;
    pendingcr_ = false;
}

void LineSource::Fill() {
    // Lines within the bound never fill the block; longer ones double it (ReadBehind).
    if (block_.empty()) block_.resize(kBlockSize);
    const std::size_t got = ReadBehind(file_, block_, begin_, end_);
    // Only the bytes this read added, the last got bytes before end_, go to the sink, so each byte
    // reaches it once.
    if (sink && got > 0) sink->Take(block_.data() + end_ - got, got);
    if (std::ferror(file_)) {
        // The bytes read before the error still make lines; the error counts where they end.
        done_ = true;
        // errno can be 0 after a failed fread; EIO keeps error_ nonzero, so the end is reported as
        // kFailed.
        error_ = errno != 0 ? errno : EIO;
        if (sink) sink->Broken();
    } else if (got == 0 || std::feof(file_)) {
        done_ = true;
    }
}

LineSource::Got LineSource::NextInBlocks(std::string_view& line) {
    for (;;) {
        // A CR that ended the last line at the block's edge waits here for the next byte: an LF
        // then belongs to a CRLF and is skipped.
        if (pendingcr_ && begin_ < end_) {
            if (block_[begin_] == '\n') ++begin_;
            pendingcr_ = false;
        }
        const std::size_t available = end_ - begin_;
        // The mark is tested only once three bytes are in; with fewer and the stream not done,
        // Fill runs first. Example: EF BB BF 'A' LF moves begin_ to 3, and the line is "A".
        if (first_ && style_.skipbom && available >= 3) {
            if (std::memcmp(block_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
            first_ = false;
            continue;
        }
        const char* start = block_.data() + begin_;
        const std::size_t window =
            style_.longest > 0 ? std::min(available, style_.longest) : available;
        const char* stop = nullptr;
        if (style_.crends) {
            // The first line end, LF or CR, in one pass over the line.
            for (const char *c = start, *last = start + window; c != last; ++c) {
                if (*c == '\n' || *c == '\r') {
                    stop = c;
                    break;
                }
            }
        } else if (window > 0) {
            stop = static_cast<const char*>(std::memchr(start, '\n', window));
        }
        if (stop) {
            line = std::string_view(start, static_cast<std::size_t>(stop - start));
            // The +1 passes the line end byte; the LF of a CRLF is left to pendingcr_.
            begin_ += line.size() + 1;
            pendingcr_ = *stop == '\r';
            first_ = false;
            return Got::kLine;
        }
        // Example: longest 1023 and 1023 bytes with no LF give a piece of 1023 bytes; an LF at
        // byte 1022 would lie in the window and make a line.
        if (style_.longest > 0 && available >= style_.longest) {
            line = std::string_view(start, style_.longest);
            begin_ += style_.longest;
            first_ = false;
            return Got::kPiece;
        }
        if (!done_) {
            Fill();
            continue;
        }
        first_ = false;
        // After a failed read the bytes left over are dropped, not handed out as kLast.
        if (available == 0 || error_ != 0) {
            begin_ = end_;
            line = std::string_view();
            return error_ != 0 ? Got::kFailed : Got::kEnd;
        }
        line = std::string_view(start, available);
        begin_ = end_;
        return Got::kLast;
    }
}

void LineSource::Drain() {
    if (done_ || !sink) return;
    if (block_.empty()) block_.resize(kBlockSize);
    // What is left in the block went to the sink when it was read.
    begin_ = end_ = 0;
    for (;;) {
        const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
        if (got > 0) sink->Take(block_.data(), got);
        if (std::ferror(file_)) {
            sink->Broken();
            break;
        }
        if (got == 0 || std::feof(file_)) break;
    }
    // With the block emptied and done_ set, a later Next reports kEnd.
    done_ = true;
}
