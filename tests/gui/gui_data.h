// Fixture files and directories for the GUI tests.
#pragma once

#include <string>
#include <vector>

#include "dxf/geometry.h"

// Copies the files of tests/data/gui/<name> into dir (created if missing).
void CopyFixture(const std::string& name, const std::string& dir);

// The entry names of dir in the order the system lists them ("." and ".." left out).
std::vector<std::string> DirectoryOrder(const std::string& dir);

// Names from names that end with extension (lower-case) in any letter case, in order.
std::vector<std::string> WithExtension(const std::vector<std::string>& names,
                                       const std::string& extension);

// A polyline through the given (x, y) points.
Polyline PathOf(std::initializer_list<std::pair<double, double>> points);

// Writes a pattern file with the core writer: one path of n points, named name.
void WriteSamplePattern(const std::string& path, const std::string& name, int n);
