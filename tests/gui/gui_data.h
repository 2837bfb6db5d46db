// Fixture files and directories for the GUI tests.
#pragma once

#include <ctime>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "dxf/geometry.h"

// Copies the files of tests/data/gui/<name> into dir (created if missing).
void CopyFixture(const std::string& name, const std::string& dir);

// What the status text says behind the processing text of each drawing of the batch fixture
// (tests/data/gui/batch), the failed one's reason included.
extern const std::map<std::string, std::string> kBatchOutcomes;
// The last status line of a batch of the whole batch fixture.
extern const char kBatchSummary[];

// The entry names of dir in the order the system lists them ("." and ".." left out).
std::vector<std::string> DirectoryOrder(const std::string& dir);

// Names from names that end with extension (lower-case) in any letter case, in order.
std::vector<std::string> WithExtension(const std::vector<std::string>& names,
                                       const std::string& extension);

// A polyline through the given (x, y) points.
Polyline PathOf(std::initializer_list<std::pair<double, double>> points);

// A pattern waiting for confirmation as a batch leaves it: named name, the first of plines
// its stitching path, the others the pieces left out.
Conversion Pending(const std::string& name, const std::vector<Polyline>& plines,
                   const std::string& comments = std::string());

// Writes a pattern file with the core writer: one path of n points, named name.
void WriteSamplePattern(const std::string& path, const std::string& name, int n);

// The protected copy of a pattern file: without its end chunk, then the password chunk and
// the end chunk.
std::string ProtectedCopy(const std::string& original, const std::string& password);

// A file's (or folder's) type and permissions, bytes and modification time: two equal states
// mean it was not touched.
struct FileState {
    bool exists = false;
    unsigned mode = 0;  // type and permission bits
    std::string bytes;
    timespec modified{};
};
FileState StateOf(const std::string& path);
bool operator==(const FileState& a, const FileState& b);
void PrintTo(const FileState& state, std::ostream* out);

// Every entry below dir by its path relative to dir. Folders count by type and permissions
// only: creating and removing a file inside one changes its time stamp without leaving
// anything behind. Equal trees mean nothing was added, removed, written or touched.
using TreeState = std::map<std::string, FileState>;
TreeState StateOfTree(const std::string& dir);
