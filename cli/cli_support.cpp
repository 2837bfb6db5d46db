/*
 * Carries out the small helpers that the pvconv-cli commands share. Error lines get the program's
 * name as a prefix and are flushed at once. Inputs and the output directory are checked before
 * use, and paths are split at '/' only. Failure and rename notes share one wording, logs can be
 * captured in memory when --trace asks for them, and JSON objects are written one per line.
 */
#include "cli/cli_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/c_locale.h"
#include "pattern/input_file.h"

// Each message is flushed at once, so it is out before whatever is written next.
void ReportError(std::FILE* err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = VFormatC(format, args);
    va_end(args);
    std::fprintf(err, "pvconv-cli: %s\n", text.c_str());
    std::fflush(err);
}

bool RefuseNonRegularInput(const std::string& path, std::FILE* err) {
    const std::string refused = RefusedInputReason(path);
    // An empty reason from RefusedInputReason means the path may be opened.
    if (refused.empty()) return false;
    ReportError(err, "cannot read '%s': %s", path.c_str(), refused.c_str());
    return true;
}

int CheckOutputDirectory(const std::string& dir, std::FILE* err) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory is accepted.
    if (stat(dir.c_str(), &info) != 0) {
        ReportError(err, "output directory '%s': %s", dir.c_str(), std::strerror(errno));
        return -1;
    }
    if (!S_ISDIR(info.st_mode)) {
        // A path that exists but is no directory gets ENOTDIR's text, in the same wording as a
        // stat failure.
        ReportError(err, "output directory '%s': %s", dir.c_str(), std::strerror(ENOTDIR));
        return -1;
    }
    return 0;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    // JoinPath("out/", "a.pvp") gives "out/a.pvp", and an empty dir gives "/a.pvp".
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a.dxf" gives "/" instead of an empty string, and "d/a.dxf" gives "d".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string DrawingFailureText(const Failure& failure) {
    return FormatC("failed at line %ld: %s", failure.line, failure.message.c_str());
}

LogCapture::LogCapture(bool wanted) {
    // open_memstream is POSIX. When it fails, stream_ stays null, so stream() returns null and
    // Text() returns empty.
    if (wanted) stream_ = open_memstream(&buffer_, &size_);
}

LogCapture::~LogCapture() {
    // The stream is closed before its buffer is freed; free does nothing when no buffer was ever
    // made.
    if (stream_) std::fclose(stream_);
    std::free(buffer_);
}

std::string LogCapture::Text() {
    if (!stream_) return std::string();
    // open_memstream updates buffer_ and size_ only on a flush or close, so Text flushes before
    // copying.
    std::fflush(stream_);
    return std::string(buffer_, size_);
}

std::string RenamedNote(const std::string& renamedfrom, const std::string& takenby) {
    if (renamedfrom.empty()) return std::string();
    return " (renamed: '" + renamedfrom + "' is the name of '" + takenby + "' in this run)";
}

void PrintJsonLine(std::FILE* out, const nlohmann::ordered_json& object) {
    // An indent of -1 keeps the object on one line. ensure_ascii false leaves non-ASCII bytes as
    // they are, and replace swaps invalid UTF-8 for U+FFFD instead of throwing.
    const std::string text =
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fprintf(out, "%s\n", text.c_str());
    // Each line is flushed, so a program reading the output gets each result as soon as it is
    // printed.
    std::fflush(out);
}
