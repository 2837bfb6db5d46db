// Small pieces shared by the pvconv-cli commands: messages, paths, failure texts, traced logs, JSON
// lines.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "base/failure.h"

// Writes "pvconv-cli: <printf text>\n" to err.
void ReportError(std::FILE* err, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True, after reporting "pvconv-cli: cannot read '<path>': <reason>", when path names a
// directory, named pipe, device or socket: such an input is never opened.
bool RefuseNonRegularInput(const std::string& path, std::FILE* err);

// 0 when dir is an existing directory; otherwise reports
// "pvconv-cli: output directory '<dir>': <reason>" and returns -1.
int CheckOutputDirectory(const std::string& dir, std::FILE* err);

// dir + "/" + name, without doubling a slash that dir already ends with.
std::string JoinPath(const std::string& dir, const std::string& name);

// The part of path after its last '/'.
std::string BaseName(const std::string& path);

// The directory part of path: "." when there is none, "/" for a file at the root.
std::string DirName(const std::string& path);

// How every command words a drawing that failed: "failed at line <n>: <reader's message>".
std::string DrawingFailureText(const Failure& failure);

// With --trace, the log the core writes to a FILE* is kept in memory, to be echoed to standard
// error after the result it explains; without, there is no stream and nothing is kept.
class LogCapture {
public:
    explicit LogCapture(bool wanted);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::FILE* stream() const { return stream_; }  // null when not wanted or not made
    std::string Text();                            // what was logged so far

private:
    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// " (renamed: '<renamedfrom>' is the name of '<takenby>' in this run)" for a file saved under a
// numbered name; empty when renamedfrom is.
std::string RenamedNote(const std::string& renamedfrom, const std::string& takenby);

// One JSON object on one line. Invalid UTF-8 (file names and names are bytes) is replaced,
// never a reason to fail.
void PrintJsonLine(std::FILE* out, const nlohmann::ordered_json& object);
