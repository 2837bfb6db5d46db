/*
 * Tells two directory paths apart by the device and inode that stat reports for each.
 */
#include "password/same_directory.h"

#include <sys/stat.h>

bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // When either stat fails, only identical text counts as the same directory, so "out" and
    // "out/" then differ.
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return a == b;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
