// Names and paths shared by the conversion and protection workflows.
#pragma once

#include <string>
#include <vector>

// Trims ASCII white space at both ends, keeps at most 30 bytes (cut back to the start of a
// UTF-8 character that would otherwise be split), and trims again.
std::string NormalizePatternName(const std::string& name);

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
