// Writing a file so that readers only ever see the old or the complete new content: the data
// goes to a temporary file in the target's directory, which replaces the target by rename
// only after every write, the flush, the sync and the close succeeded; the directory is synced
// after the rename.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "base/failure.h"

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();  // removes the temporary file unless Commit succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false when the directory does not take it.
    bool Open();
    // The stream to write to while open.
    std::FILE* stream() const { return stream_; }
    // Writes size bytes; false on a short write.
    bool Write(const void* data, std::size_t size);
    // Flushes, syncs, closes and renames over the target. False on any failure, after which
    // nothing of the new content is left behind and the target is unchanged.
    bool Commit();
    // The system's error number of the first step that failed; 0 while none has.
    int error() const { return error_; }

private:
    void Discard();
    void Fail();

    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
};

// 0 when a new file can be written into folder (found by creating and removing a temporary
// file there, so permissions, read-only mounts and paths that are no folder all count);
// otherwise the system's error number.
int FolderWriteError(const std::string& folder);

// Appends v as 4 little-endian bytes.
void AppendU32(std::string& bytes, unsigned long v);

// Which file an open stream or a path refers to, to tell whether two names meet in one file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};
// The identity of the file at path; known is false when it does not exist.
FileIdentity IdentityOf(const std::string& path);

// Reads the whole file at path into bytes with one open. On failure bytes holds what could be
// read, the failure is kCannotOpen or kCannotRead with the system's error number and its text
// as the message. identity, when given, receives the identity of the opened file.
Failure ReadWholeFile(const std::string& path, std::string& bytes,
                      FileIdentity* identity = nullptr);
