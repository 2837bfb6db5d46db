// Reads a DXF text file as what it is: a sequence of group code / value pairs, two lines
// each. Tolerates what real writers produce: codes padded with spaces or leading zeros, CRLF
// or CR line ends, a byte-order mark, numbers with exponents. Reads from a C stream in
// blocks, so a drawing of any size costs the memory of one block; each value is handed out
// where it lies in the block, never copied.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_input.h"

// Why reading stopped, and on which line (1-based; 0 when no line is concerned).
struct DrawingError {
    std::string message;
    long line = 0;

    bool failed() const { return !message.empty(); }
    // "message (line N)", or the message alone.
    std::string Describe() const;
};

struct GroupPair {
    int code = 0;
    // The value line without its line end, spaces kept: a view of the reader's block, valid
    // until the reader's next Next.
    std::string_view value;
    long line = 0;  // line number of the code line
};

class GroupReader {
public:
    explicit GroupReader(std::FILE* file);

    // 1: the next pair is in pair; 0: the input ended cleanly before a code line; -1: a code
    // line that is not a number, a code without its value line, or a read error (error()
    // says which).
    int Next(GroupPair& pair);

    const DrawingError& error() const { return error_; }
    long line() const { return line_; }

private:
    // Next line without its line end, as a view valid until the next line is read; false at
    // the end of the input. LF, CRLF and CR end a line; a line may be of any length; a
    // UTF-8 byte-order mark before the first line is skipped. Lines that end before a read
    // error are still handed out; the line the error cuts is lost.
    bool ReadLine(std::string_view& line) {
        // Most lines end inside the block: cut here, inline; the first line, the end of the
        // block and the end of the data take ReadLineInBlocks.
        if (!first_ && end_ > begin_) {
            const char* start = block_.data() + begin_;
            const char* const last = block_.data() + end_;
            if (pendingcr_) {
                // A CR ended the last line: an LF right after it belongs to it.
                if (*start == '\n') ++start;
                pendingcr_ = false;
            }
            const char* stop = FirstLineEnd(start, last);
            if (stop) {
                line = std::string_view(start, static_cast<std::size_t>(stop - start));
                begin_ = static_cast<std::size_t>(stop + 1 - block_.data());
                pendingcr_ = *stop == '\r';
                ++line_;
                return true;
            }
            begin_ = static_cast<std::size_t>(start - block_.data());
        }
        return ReadLineInBlocks(line);
    }
    bool ReadLineInBlocks(std::string_view& line);
    // Reads more of the stream behind the bytes not yet used.
    void Fill();

    // The first LF or CR of [p, end), or null.
    static const char* FirstLineEnd(const char* p, const char* end) {
        return FirstOfEither<'\n', '\r'>(p, end);
    }

    std::FILE* file_;
    // block_[begin_, end_) are the bytes read but not yet handed out.
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;       // the stream has ended or failed
    int readerror_ = 0;       // the error number of the failed read
    bool first_ = true;       // no line handed out yet (the byte-order mark is still ahead)
    bool pendingcr_ = false;  // a CR ended the last line: a following LF belongs to it
    long line_ = 0;
    DrawingError error_;
};

// Group code from its line: surrounding spaces and leading zeros allowed; false when the line
// holds anything but an integer.
bool ParseGroupCode(std::string_view text, int& code);
// A number value: surrounding spaces allowed, decimals with exponents; false when no number
// or trailing text. Never depends on the process locale.
bool ParseNumber(std::string_view text, double& value);
// An integer value ("70", " 1", "0000"); some writers put "1.0" where an integer belongs, so
// a number with a fraction is accepted and truncated. False when no number.
bool ParseInteger(std::string_view text, long& value);
