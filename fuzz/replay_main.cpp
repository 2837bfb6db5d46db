// Runs a fuzz target without libFuzzer: every file named on the command line, and every file
// below every directory named, goes through LLVMFuzzerTestOneInput once, in name order. This
// is how the normal build replays the seed corpora and the inputs of earlier findings as
// ordinary tests. Options, as libFuzzer spells them:
//   -max_len=N   pass only the first N bytes of each file, as the fuzzer would
// A failing input aborts inside the target (or a sanitizer stops the process); each file's
// name is printed before it runs, so the last name printed is the one that failed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesUnder(const std::string& path) {
    std::vector<std::string> files;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) files.push_back(it->path().string());
        }
    } else if (fs::is_regular_file(path, error)) {
        files.push_back(path);
    }
    if (error) std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.message().c_str());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t maxlen = 0;  // 0: whole files
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_len=", 0) == 0) {
            maxlen = std::strtoull(arg.c_str() + 9, nullptr, 10);
            continue;
        }
        const std::vector<std::string> found = FilesUnder(arg);
        if (found.empty()) {
            std::fprintf(stderr, "replay: no input files under '%s'\n", arg.c_str());
            return 2;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (maxlen > 0 && bytes.size() > maxlen) bytes.resize(maxlen);
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        // libFuzzer never passes a null pointer, not even for an empty input.
        static const std::uint8_t kNothing = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    std::printf("replay: %zu inputs passed\n", files.size());
    return 0;
}
