// Password-protected copies of pattern files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pattern/pattern_header.h"

// Table-driven CRC-32 (reflected polynomial 0xEDB88320) of the password's bytes, started
// from 0 and not inverted at the end: "abc" gives 0xCA6598D0, "" gives 0.
std::uint32_t PasswordCheckValue(const std::string& password);

// Writes outfilename as infilename without its end chunk, then the password chunk
// (6, 4, check value) and the end chunk (1, 0). The input is opened read-only and never
// changes; the output goes through a temporary file and a rename. Returns 0 on success and
// -1 on any failure, each with one log line (the password itself is never logged). The
// header check reports a foreign magic through trace and onwrongmagic.
int SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                       const std::string& password, std::FILE* log,
                       const TraceSink& trace = StdoutTrace(),
                       const MessageSink& onwrongmagic = MessageSink());
