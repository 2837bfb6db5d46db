// The drawings of the shared corpus: every .dxf file (any case of the extension) below a
// folder, found recursively, in a stable order.
#pragma once

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> DxfFilesBelow(const std::string& root) {
    std::vector<std::string> files;
    std::vector<std::string> folders = {root};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "/" + name;
            struct stat info;
            if (stat(path.c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                folders.push_back(path);
            } else if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dxf") == 0) {
                files.push_back(path);
            }
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}
