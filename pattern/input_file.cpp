/*
 * Sorts what a path names into an InputKind using stat, which follows symbolic links and does not
 * open the path. RefusedInputReason maps that kind to a refusal text, and ReadingMayNotEnd tells
 * which kinds could keep a reader waiting. A path that stat cannot examine becomes kUnknown and
 * passes the check with an empty string, so the later open reports the real error.
 */
#include "pattern/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

InputKind KindOfInput(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return InputKind::kUnknown;
    if (S_ISREG(info.st_mode)) return InputKind::kRegular;
    if (S_ISDIR(info.st_mode)) return InputKind::kDirectory;
    if (S_ISFIFO(info.st_mode)) return InputKind::kNamedPipe;
    if (S_ISCHR(info.st_mode)) return InputKind::kCharacterDevice;
    if (S_ISBLK(info.st_mode)) return InputKind::kBlockDevice;
    if (S_ISSOCK(info.st_mode)) return InputKind::kSocket;
    return InputKind::kUnknown;
}

std::string RefusedInputReason(const std::string& path) {
    switch (KindOfInput(path)) {
        case InputKind::kUnknown:
        case InputKind::kRegular:
            return std::string();
        case InputKind::kDirectory:
            // A directory gets the system's own strerror text for EISDIR, while the other kinds
            // use fixed texts.
            return std::strerror(EISDIR);
        case InputKind::kNamedPipe:
            return "Is a named pipe, not a regular file";
        case InputKind::kCharacterDevice:
            return "Is a character device, not a regular file";
        case InputKind::kBlockDevice:
            return "Is a block device, not a regular file";
        case InputKind::kSocket:
            return "Is a socket, not a regular file";
    }
    return std::string();
}

bool ReadingMayNotEnd(InputKind kind) {
    return kind == InputKind::kNamedPipe || kind == InputKind::kCharacterDevice ||
           kind == InputKind::kBlockDevice || kind == InputKind::kSocket;
}
