// pvconv-cli protect: password-protected copies of pattern files, as the password page
// writes them.
#include <climits>
#include <cstring>
#include <map>
#include <utility>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "pattern/atomic_file.h"
#include "pattern/file_names.h"
#include "pattern/password.h"

namespace {

// Protection's failures start as the program's log has them.
constexpr char kPasswordLogName[] = "VOVApp::SetPatternPassword";

// The file names the copies are written under: each pattern's own, unless an earlier pattern
// of the run has the same file name, or the copy would replace another pattern of the run
// (one that lies in the output folder); then a numbered one, "Rose-2.pvp", decided in the
// order of the patterns.
std::vector<DistinctName> CopyNames(const ProtectOptions& options) {
    std::vector<std::string> wanted;
    std::map<std::pair<dev_t, ino_t>, std::size_t> inputs;  // the first pattern of each file
    for (std::size_t i = 0; i < options.patterns.size(); ++i) {
        wanted.push_back(BaseName(options.patterns[i]));
        const FileIdentity input = IdentityOf(options.patterns[i]);
        if (input.known) inputs.emplace(std::make_pair(input.device, input.inode), i);
    }
    const auto numbered = [](const std::string& name, unsigned number) {
        // The number goes before the extension; a leading dot does not start one.
        const std::size_t dot = name.rfind('.');
        const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
        const std::string extension = name.substr(stem);
        const std::size_t room = NAME_MAX > extension.size() ? NAME_MAX - extension.size() : 0;
        return NumberedName(name.substr(0, stem), number, room) + extension;
    };
    const auto taken = [&](std::size_t, const std::string& name) {
        const FileIdentity target = IdentityOf(JoinPath(options.out_dir, name));
        if (!target.known) return DistinctName::kNoIndex;
        const auto input = inputs.find(std::make_pair(target.device, target.inode));
        return input == inputs.end() ? DistinctName::kNoIndex : input->second;
    };
    return DistinctNames(wanted, numbered, taken);
}

}  // namespace

int RunProtect(const ProtectOptions& options, const CliIo& io) {
    if (CheckOutputDirectory(options.out_dir, io.err) != 0) return kExitUsage;

    const std::vector<DistinctName> names = CopyNames(options);
    bool all_written = true;
    for (std::size_t i = 0; i < options.patterns.size(); ++i) {
        const std::string& pattern = options.patterns[i];
        // A named pipe or a device would keep the header check waiting or reading for ever.
        if (RefuseNonRegularInput(pattern, io.err)) {
            all_written = false;
            continue;
        }
        const std::string output = JoinPath(options.out_dir, names[i].name);
        // The header check's trace and status message say the same as the failure.
        const Failure failure = SetPatternPassword(pattern, output, options.password, nullptr,
                                                   TraceSink(), MessageSink(), kPasswordLogName);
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
        const std::string renamed =
            names[i].takenby == DistinctName::kNoIndex
                ? std::string()
                : RenamedNote(BaseName(pattern), options.patterns[names[i].takenby]);
        std::fprintf(io.out, "%s: protected copy saved as '%s'%s\n", pattern.c_str(),
                     output.c_str(), renamed.c_str());
        std::fflush(io.out);
    }
    return all_written ? kExitOk : kExitSomeFailed;
}
