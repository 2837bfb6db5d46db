#include "ui/file_list.h"

#include <string.h>
#include <wx/listbox.h>

#include <algorithm>
#include <cctype>

#include "pattern/file_names.h"
#include "pattern/input_file.h"
#include "ui/wx_text.h"

namespace {

std::string CaseFolded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    // The C library's version order compares runs of digits by their value ("a2" before
    // "a10"); letter case decides only between names that are otherwise the same.
    const int folded = strverscmp(CaseFolded(a).c_str(), CaseFolded(b).c_str());
    if (folded != 0) return folded < 0;
    return a < b;
}

int FillFileList(wxListBox& list, const std::string& dir, const std::string& extension,
                 std::FILE* log) {
    list.Clear();
    std::vector<std::string> names;
    if (ListDirectory(dir, names) != 0) return -1;
    std::vector<std::string> listed;
    for (const std::string& name : names) {
        std::fprintf(log, "Processing: %s\n", name.c_str());
        std::fflush(log);
        if (!HasExtensionNoCase(name, extension)) continue;
        // A named pipe, device or socket would hold the batch on its first read for ever.
        const std::string path = dir + PathSeparatorFor(dir) + name;
        if (ReadingMayNotEnd(KindOfInput(path))) {
            std::fprintf(log, "Left out %s: %s\n", name.c_str(), RefusedInputReason(path).c_str());
            std::fflush(log);
            continue;
        }
        listed.push_back(name);
    }
    std::sort(listed.begin(), listed.end(), NaturalLess);
    for (const std::string& name : listed) list.Append(ToWx(name));
    return 0;
}

void CollectFileList(const wxListBox& list, bool selectedonly, std::vector<std::string>& names) {
    if (selectedonly) {
        wxArrayInt selected;
        list.GetSelections(selected);
        for (int index : selected) names.push_back(FromWx(list.GetString(index)));
        return;
    }
    const unsigned count = list.GetCount();
    for (unsigned index = 0; index < count; ++index) {
        names.push_back(FromWx(list.GetString(index)));
    }
}
