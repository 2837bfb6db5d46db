#include "pattern/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The mode a plain fopen() would give a new file, or the existing target's mode.
mode_t ModeFor(const std::string& target) {
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    // umask can only be read by setting it; do that once, before any thread writes files,
    // so that no other thread ever creates a file under the temporary mask.
    static const mode_t mask = [] {
        const mode_t current = umask(0);
        umask(current);
        return current;
    }();
    return 0666 & ~mask;
}

// Makes the entry a rename put into dir last through a crash or a power cut, so that a file
// reported as saved is on the disk and not only in the cache. The file's content is already
// synced. A file system that cannot sync a folder (some refuse with EINVAL) keeps its entries
// its own way: a failure here is no reason to call the written file unwritten.
void SyncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

// Keeps the reason of the first failure; a step that fails without one reports EIO.
void AtomicFile::Fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

bool AtomicFile::Open() {
    std::string name = DirectoryOf(target_) + "/.pvconv-XXXXXX";
    errno = 0;
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        Fail();
        return false;
    }
    temporary_ = name;
    fchmod(fd, ModeFor(target_));
    stream_ = fdopen(fd, "wb+");
    if (!stream_) {
        Fail();
        close(fd);
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (!stream_ || failed_) return false;
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, stream_) != size) {
        failed_ = true;
        Fail();
    }
    return !failed_;
}

bool AtomicFile::Commit() {
    if (!stream_) return false;
    errno = 0;
    bool ok = !failed_ && std::fflush(stream_) == 0 && !std::ferror(stream_) &&
              fsync(fileno(stream_)) == 0;
    if (!ok) Fail();
    errno = 0;
    if (std::fclose(stream_) != 0) {
        Fail();
        ok = false;
    }
    stream_ = nullptr;
    errno = 0;
    if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        SyncDirectory(DirectoryOf(target_));
        return true;
    }
    if (ok) Fail();
    Discard();
    return false;
}

void AtomicFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

int FolderWriteError(const std::string& folder) {
    AtomicFile probe(folder + "/.pvconv-probe");
    return probe.Open() ? 0 : probe.error();
}

void AppendU32(std::string& bytes, unsigned long v) {
    // One append of four bytes: the writer calls this twice for every point.
    const char le[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                        static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    bytes.append(le, sizeof le);
}

namespace {

FileIdentity IdentityFrom(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.known = true;
    return identity;
}

Failure SystemFailure(FailureCode code, int error) {
    Failure failure = MakeFailure(code, std::strerror(error));
    failure.syserror = error;
    return failure;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return FileIdentity();
    return IdentityFrom(info);
}

Failure ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
    bytes.clear();
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return SystemFailure(FailureCode::kCannotOpen, errno != 0 ? errno : EIO);
    struct stat info;
    if (identity) *identity = fstat(fileno(file), &info) == 0 ? IdentityFrom(info) : FileIdentity();
    char block[65536];
    std::size_t got;
    errno = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) return SystemFailure(FailureCode::kCannotRead, error);
    return Failure();
}
