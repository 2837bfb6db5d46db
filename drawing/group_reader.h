// Reads a DXF text file as what it is: a sequence of group code / value pairs, two lines
// each. Tolerates what real writers produce: codes padded with spaces or leading zeros, CRLF
// or CR line ends, a byte-order mark, numbers with exponents. Reads from a C stream in
// blocks, so a drawing of any size costs the memory of one block and one pair.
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
    std::string value;  // the value line without its line end; spaces kept
    long line = 0;      // line number of the code line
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
    // the end of the input.
    bool ReadLine(std::string_view& line);

    LineSource source_{LineSource::kGroupPairs};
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
