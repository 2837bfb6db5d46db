// Checking what a path names before opening it as an input: a named pipe no program writes
// to, a device such as /dev/zero or a socket, named like a drawing or a pattern file, would
// keep a reader waiting or reading for ever, and a directory holds nothing to read.
#pragma once

#include <string>

// What kind of entry a path names, symbolic links followed.
enum class InputKind {
    kUnknown,  // it cannot be examined (missing, no permission): opening it will say why
    kRegular,
    kDirectory,
    kNamedPipe,
    kCharacterDevice,
    kBlockDevice,
    kSocket,
};

InputKind KindOfInput(const std::string& path);

// Empty when path may be opened as an input file: a regular file, or an entry that cannot be
// examined (the opening that follows reports that). Otherwise why not, in the words of the
// system's messages: "Is a directory", "Is a named pipe, not a regular file", ...
// The check itself never opens path, so it cannot block.
std::string RefusedInputReason(const std::string& path);

// True for the kinds whose reading may wait or go on for ever: pipes, devices and sockets.
bool ReadingMayNotEnd(InputKind kind);
