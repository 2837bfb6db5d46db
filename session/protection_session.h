// Password-protected copies of chosen pattern files, without any toolkit: the files chosen,
// the password, which copies would replace files already there, and the protecting itself
// with each failure in a plain sentence.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/trace.h"
#include "pattern/pattern_header.h"

struct ProtectionOutcome {
    std::size_t total = 0;
    // "name: reason" for each file that could not be protected, in list order.
    std::vector<std::string> failed;

    std::size_t protectedcount() const { return total - failed.size(); }
};

// The closing words of a protection run: how many were protected and, when some were not,
// which and why (a long list names its first files and how many more).
std::string ProtectionSummary(const ProtectionOutcome& outcome);

// The names, one a line, of at most the first twenty; "and N more" for the rest.
std::string JoinedNames(const std::vector<std::string>& names);

class ProtectionSession {
public:
    // The chosen pattern files (names in inputdir).
    std::vector<std::string> filestoprotect;
    std::string password;
    // The names the log lines of the protecting ("NAME() encountered error with: ...") and
    // of the writing of each copy start with.
    std::string logname;
    std::string writerlogname;
    // Where the writer's trace lines go; empty: nowhere.
    TraceSink trace;

    // The chosen files that already have a copy in outputdir.
    std::vector<std::string> ExistingCopies(const std::string& inputdir,
                                            const std::string& outputdir) const;

    // Writes a protected copy of each chosen file of inputdir into outputdir; the log
    // receives a line for each failure. A file of a foreign kind is also told to
    // onwrongmagic. The chosen files are cleared.
    ProtectionOutcome Protect(const std::string& inputdir, const std::string& outputdir,
                              std::FILE* log, const MessageSink& onwrongmagic);
};
