#include "gui/gui_data.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf/dxf_lib.h"
#include "pattern/pattern_writer.h"
#include "support/temp_dir.h"

void CopyFixture(const std::string& name, const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    const std::string source = std::string(PVCONV_TEST_DATA) + "/gui/" + name;
    for (const std::string& entry : DirectoryOrder(source)) {
        WriteFileBytes(dir + "/" + entry, ReadFileBytes(source + "/" + entry));
    }
}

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

void WriteSamplePattern(const std::string& path, const std::string& name, int n) {
    DxfLib record;
    Polyline path_points;
    for (int i = 0; i < n; ++i) path_points.ps.push_back(Point{i * 1.5, i * -0.5, 0.0});
    record.plines.push_back(path_points);
    record.comments = "sample";
    ASSERT_EQ(WritePatternFile(record, path, name, nullptr), 0) << path;
}
