// Names and paths shared by the conversion and protection workflows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Pattern names are at most this many bytes.
constexpr std::size_t kPatternNameBytes = 30;

// Trims ASCII white space at both ends, keeps at most kPatternNameBytes (cut back to the start of a
// UTF-8 character that would otherwise be split), and trims again.
std::string NormalizePatternName(const std::string& name);

// name with "-<number>" in place of its last bytes, so that the result holds at most maxbytes
// bytes: name is cut back to a UTF-8 character boundary, and white space the cut leaves at its
// end is trimmed, before the number is added ("Flower" and 2 give "Flower-2").
std::string NumberedName(const std::string& name, unsigned number, std::size_t maxbytes);

// The names that a run of outputs is written under, so that no two of them end in one file.
// An output has the name it wants when it is the first to want it and taken(index, name) does
// not give that name to something else; otherwise it has the first of numbered(wanted, 2),
// numbered(wanted, 3), ... that nothing of the run wants, belongs to or was given. Decided from
// wanted alone, whatever happens to each output later, so that an output keeps its name from
// one run to the next.
struct DistinctName {
    std::string name;
    // For a name other than the wanted one: the index of the output that has the wanted name,
    // or the one taken() gave it to; otherwise kNoIndex.
    std::size_t takenby = kNoIndex;
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
};
using NumberedNameFunction = std::function<std::string(const std::string&, unsigned)>;
// taken(index, name): the index of the output that name belongs to outside the wanted names
// (kNoIndex, or index itself, when none), for example an input that the file of that name is.
using TakenNameFunction = std::function<std::size_t(std::size_t, const std::string&)>;
std::vector<DistinctName> DistinctNames(const std::vector<std::string>& wanted,
                                        const NumberedNameFunction& numbered,
                                        const TakenNameFunction& taken = TakenNameFunction());

// The pattern name of a drawing: its file name without the last four characters (".dxf").
std::string PatternNameFromFileName(const std::string& filename);

// "/" when dir contains a '/' anywhere, "\\" otherwise.
std::string PathSeparatorFor(const std::string& dir);

// True when name is longer than the extension and ends with it, compared in lower case
// (extension given in lower case, for example ".dxf").
bool HasExtensionNoCase(const std::string& name, const std::string& extension);

// Entry names of a directory in the order the system lists them, without "." and "..".
// Returns -1 when the directory cannot be opened.
int ListDirectory(const std::string& dir, std::vector<std::string>& names);
