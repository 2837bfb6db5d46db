// Password-protected copies of pattern files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/failure.h"
#include "pattern/pattern_header.h"

// Table-driven CRC-32 (reflected polynomial 0xEDB88320) of the password's bytes, started
// from 0 and not inverted at the end: "abc" gives 0xCA6598D0, "" gives 0.
std::uint32_t PasswordCheckValue(const std::string& password);

// The protected copy of the pattern file held in bytes: the file without its end chunk, then
// the password chunk (6, 4, check value) and the end chunk (1, 0), appended to out. Only a
// file with a known magic (else kNotAPattern, "Does not appear to be a pattern file") whose
// chunks lead up to its end chunk (else kDamagedPattern, "File does not end with an end
// chunk" or "The pattern file is damaged (<why>)") is protected; out is then unchanged.
Failure ProtectPatternBytes(const std::string& bytes, const std::string& password,
                            std::string& out);

// Writes outfilename as the protected copy of infilename, opened once, read-only, and never
// changed; the output goes through a temporary file and a rename. Each failure is logged
// with one line (the password itself is never logged), which is the failure's message; an
// input that cannot be opened or read carries the system's error number. The header check
// reports a foreign magic through trace and onwrongmagic. Each log line starts with logname,
// the caller's name for the routine, as NamedLogLine writes it; the first one, of the call,
// reads "NAME(infilename: ..., outfilename: ..., password: ...)".
Failure SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                           const std::string& password, std::FILE* log,
                           const TraceSink& trace = StdoutTrace(),
                           const MessageSink& onwrongmagic = MessageSink(),
                           const std::string& logname = std::string());
