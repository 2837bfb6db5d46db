/*
 * Builds and inspects data for the GUI tests: fixture folders copied from the test data tree, the
 * expected batch status texts, sample and password-protected pattern files, and snapshots of files
 * and folder trees. StateOf reads one entry without following links, and StateOfTree applies it to
 * every entry below a folder. A test snapshots a tree before an action and compares it afterwards
 * with operator==, and PrintTo makes a failed comparison readable.
 */
#include "gui/gui_data.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include "dxf/dxf_lib.h"
#include "pattern/password.h"
#include "pattern/pattern_writer.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

// Takes the fixture from the test data folder compiled in as PVCONV_TEST_DATA and copies its
// entries in listing order; an existing dir is reused.
void CopyFixture(const std::string& name, const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    const std::string source = std::string(PVCONV_TEST_DATA) + "/gui/" + name;
    for (const std::string& entry : DirectoryOrder(source)) {
        WriteFileBytes(dir + "/" + entry, ReadFileBytes(source + "/" + entry));
    }
}

const std::map<std::string, std::string> kBatchOutcomes = {
    {"square.dxf", "Successful Conversion.\n"},
    {"two_squares_apart.dxf", "Pattern converted with possible issues, verify on next screen.\n"},
    {"TRIANGLE_IN_CAPITALS.DXF", "Successful Conversion.\n"},
    // The parse fails: the line says so, with the reader's reason.
    {"no_entities_section.dxf",
     "Conversion failed: DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file\n"},
};

// The counts match kBatchOutcomes: square and the capitalised triangle convert, two_squares_apart
// has possible issues and no_entities_section fails.
const char kBatchSummary[] =
    "Finished 4 files: 2 converted, 1 with possible issues, 1 failed, please hit 'Next'\n";

// The order is whatever readdir yields and is not sorted. A folder that cannot be opened fails the
// test and gives an empty list.
std::vector<std::string> DirectoryOrder(const std::string& dir) {
    std::vector<std::string> names;
    DIR* listing = opendir(dir.c_str());
    if (!listing) {
        ADD_FAILURE() << "cannot list " << dir;
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    return names;
}

// Example: with ".dxf", "TRIANGLE_IN_CAPITALS.DXF" has the tail ".DXF", lowered to ".dxf", and is
// kept; a name no longer than the extension, such as ".dxf" itself, is skipped.
std::vector<std::string> WithExtension(const std::vector<std::string>& names,
                                       const std::string& extension) {
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        if (name.size() <= extension.size()) continue;
        std::string tail = name.substr(name.size() - extension.size());
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == extension) kept.push_back(name);
    }
    return kept;
}

Polyline PathOf(std::initializer_list<std::pair<double, double>> points) {
    Polyline polyline;
    for (const auto& [x, y] : points) polyline.ps.push_back(Point{x, y, 0.0});
    return polyline;
}

// The points run (0, 0), (1.5, -0.5), (3, -1) and so on. A failed write fails the test and returns
// from here.
void WriteSamplePattern(const std::string& path, const std::string& name, int n) {
    DxfLib record;
    Polyline path_points;
    for (int i = 0; i < n; ++i) path_points.ps.push_back(Point{i * 1.5, i * -0.5, 0.0});
    record.plines.push_back(path_points);
    record.comments = "sample";
    ASSERT_TRUE(WritePatternFile(record, path, name, nullptr, kWriterLogName).ok()) << path;
}

// Drops the last 8 bytes of original and appends five 32-bit values, each as four bytes, lowest
// byte first; 6 becomes 06 00 00 00. The result is 12 bytes longer than original.
std::string ProtectedCopy(const std::string& original, const std::string& password) {
    std::string chunks;
    for (std::uint32_t v : {6u, 4u, PasswordCheckValue(password), 1u, 0u}) {
        for (int i = 0; i < 4; ++i) chunks.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return original.substr(0, original.size() - 8) + chunks;
}

FileState StateOf(const std::string& path) {
    FileState state;
    struct stat info {};
    // lstat does not follow a link, so a link is recorded as itself; a missing path keeps the
    // default state with exists false.
    if (lstat(path.c_str(), &info) != 0) return state;
    state.exists = true;
    state.mode = info.st_mode;
    state.modified = info.st_mtim;
    if (S_ISREG(info.st_mode)) state.bytes = ReadFileBytes(path);
    return state;
}

// Times are compared to the nanosecond, so rewriting the same bytes still counts as a change.
bool operator==(const FileState& a, const FileState& b) {
    return a.exists == b.exists && a.mode == b.mode && a.bytes == b.bytes &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

void PrintTo(const FileState& state, std::ostream* out) {
    if (!state.exists) {
        *out << "(missing)";
        return;
    }
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", state.mode);
    *out << "(mode " << mode << ", " << state.bytes.size() << " bytes, modified "
         << state.modified.tv_sec << "." << state.modified.tv_nsec << ")";
}

// Walks depth first with a stack of paths relative to dir, starting from "". Keys drop the leading
// slash: "/sub/a.dxf" becomes "sub/a.dxf". A folder that cannot be opened is skipped.
TreeState StateOfTree(const std::string& dir) {
    TreeState tree;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        DIR* listing = opendir((dir + relative).c_str());
        if (!listing) continue;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            FileState state = StateOf(dir + relative + "/" + name);
            if (S_ISDIR(state.mode)) {
                state.modified = timespec{};
                pending.push_back(relative + "/" + name);
            }
            tree[(relative + "/" + name).substr(1)] = state;
        }
        closedir(listing);
    }
    return tree;
}
