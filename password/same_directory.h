// Whether two directory paths name the same directory.
#pragma once

#include <string>

// True when both paths name one directory however they are written (trailing separators,
// "." and ".." segments, symbolic links): same device and inode. When either path cannot
// be examined, falls back to comparing the text.
bool SameDirectory(const std::string& a, const std::string& b);
