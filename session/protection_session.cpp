/*
 * Checks for and writes password-protected copies of chosen pattern files, and words the result.
 * ExistingCopies must run before Protect, because Protect clears filestoprotect whether or not
 * every file succeeded. Protect passes each file through SetPatternPassword. Each failure goes two
 * ways: a log line that names the full input path, and an entry in the outcome with its plain
 * sentence. ProtectionSummary and JoinedNames then turn that outcome into the closing text, with a
 * long failure list cut short.
 */
#include "session/protection_session.h"

#include <sys/stat.h>

#include "pattern/file_names.h"
#include "pattern/password.h"

namespace {

// A final box naming hundreds of files would not fit on the screen.
constexpr std::size_t kMostNamed = 20;

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link at the output path still counts as
    // an existing copy.
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string text;
    // With 25 names, the first 20 are listed one per line, followed by "and 5 more".
    for (std::size_t i = 0; i < names.size() && i < kMostNamed; ++i) text += names[i] + "\n";
    if (names.size() > kMostNamed) {
        text += "and " + std::to_string(names.size() - kMostNamed) + " more\n";
    }
    return text;
}

std::string ProtectionSummary(const ProtectionOutcome& outcome) {
    const std::size_t done = outcome.protectedcount();
    if (outcome.failed.empty()) {
        // With no failures the text is only a count, for example "3 patterns protected", with the
        // singular for exactly one.
        return done == 1 ? std::string("1 pattern protected")
                         : std::to_string(done) + " patterns protected";
    }
    std::string text = std::to_string(done) + " of " + std::to_string(outcome.total) +
                       " patterns encoded with password. These files could not be protected:\n";
    text += JoinedNames(outcome.failed);
    // JoinedNames ends with a line feed; dropping it makes the summary end on the last name or on
    // the "and N more" line.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> ProtectionSession::ExistingCopies(const std::string& inputdir,
                                                           const std::string& outputdir) const {
    // The separator is chosen from inputdir and is used for output paths as well.
    const std::string separator = PathSeparatorFor(inputdir);
    std::vector<std::string> existing;
    for (const std::string& entry : filestoprotect) {
        if (Exists(outputdir + separator + entry)) existing.push_back(entry);
    }
    return existing;
}

ProtectionOutcome ProtectionSession::Protect(const std::string& inputdir,
                                             const std::string& outputdir, std::FILE* log,
                                             const MessageSink& onwrongmagic) {
    const std::string separator = PathSeparatorFor(inputdir);
    ProtectionOutcome outcome;
    outcome.total = filestoprotect.size();
    for (const std::string& entry : filestoprotect) {
        const std::string input = inputdir + separator + entry;
        const std::string output = outputdir + separator + entry;
        const Failure failure =
            SetPatternPassword(input, output, password, log, trace, onwrongmagic, writerlogname);
        if (failure.ok()) continue;
        const std::string line =
            NamedLogLine(logname, "encountered error with: '" + input + "'") + "\n";
        std::fputs(line.c_str(), log);
        // The outcome entry names only the entry; the log line above carries the full input path.
        outcome.failed.push_back(entry + ": " + failure.PlainSentence());
    }
    std::fflush(log);
    // The list is cleared even when some files failed, so a later ExistingCopies call finds
    // nothing to check.
    filestoprotect.clear();
    return outcome;
}
