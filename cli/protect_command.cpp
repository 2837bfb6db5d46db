// pvconv-cli protect: password-protected copies of pattern files, as the password page
// writes them.
#include <cstring>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "pattern/password.h"

int RunProtect(const ProtectOptions& options, const CliIo& io) {
    if (CheckOutputDirectory(options.out_dir, io.err) != 0) return kExitUsage;

    OutputRegistry written;
    bool all_written = true;
    for (const std::string& pattern : options.patterns) {
        // A named pipe or a device would keep the header check waiting or reading for ever.
        if (RefuseNonRegularInput(pattern, io.err)) {
            all_written = false;
            continue;
        }
        const std::string output = JoinPath(options.out_dir, BaseName(pattern));
        // The header check's trace and status message say the same as the failure.
        const Failure failure = SetPatternPassword(pattern, output, options.password, nullptr,
                                                   TraceSink(), MessageSink());
        if (failure.failed()) {
            if (failure.syserror != 0) {
                ReportError(io.err, "cannot read '%s': %s", pattern.c_str(),
                            std::strerror(failure.syserror));
            } else {
                ReportError(io.err, "cannot protect '%s': %s", pattern.c_str(),
                            failure.message.c_str());
            }
            all_written = false;
            continue;
        }
        written.Written(output, pattern, io.err);
        std::fprintf(io.out, "%s: protected copy saved as '%s'\n", pattern.c_str(), output.c_str());
        std::fflush(io.out);
    }
    return all_written ? kExitOk : kExitSomeFailed;
}
