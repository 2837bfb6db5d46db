/*
 * Fills a list box from a directory listing and reads names back out of it. Only names ending in a
 * wanted extension are kept, and entries whose reading might never end are dropped. Every step is
 * written to a log. Names pass between wx text and program strings through ToWx and FromWx.
 */
#include "ui/file_list.h"

#include <wx/listbox.h>

#include <algorithm>

#include "pattern/file_names.h"
#include "pattern/input_file.h"
#include "ui/wx_text.h"

int FillFileList(wxListBox& list, const std::string& dir,
                 const std::vector<std::string>& extensions, std::FILE* log) {
    list.Clear();
    std::vector<std::string> names;
    if (ListDirectory(dir, names) != 0) return -1;
    for (const std::string& name : names) {
        // Every entry is logged before the extension test, even ones left out. Flushing after each
        // line keeps the log current up to that entry.
        std::fprintf(log, "Processing: %s\n", name.c_str());
        std::fflush(log);
        if (std::none_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
                return HasExtensionNoCase(name, extension);
            })) {
            continue;
        }
        // A named pipe, device or socket would hold the batch on its first read for ever.
        const std::string path = dir + PathSeparatorFor(dir) + name;
        if (ReadingMayNotEnd(KindOfInput(path))) {
            std::fprintf(log, "Left out %s: %s\n", name.c_str(), RefusedInputReason(path).c_str());
            std::fflush(log);
            continue;
        }
        list.Append(ToWx(name));
    }
    return 0;
}

// names is appended to, not cleared, so entries already in it stay ahead of the list's.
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
