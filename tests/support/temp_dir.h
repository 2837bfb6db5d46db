// Small helpers shared by the tests: a scratch directory removed afterwards, and whole-file
// reads and writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// mkdtemp fills in the X's of name in place; when it fails, path_ stays empty, the destructor does
// nothing, and operator/ gives "/" + name.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/pvconv-test-XXXXXX";
        const char* made = mkdtemp(name);
        path_ = made ? made : "";
    }
    ~TempDir() {
        if (!path_.empty()) {
            // The permissions are restored first so that folders a test made unreadable or
            // unwritable can still be removed.
            const std::string command =
                "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
            if (std::system(command.c_str()) != 0) std::perror("cleanup");
        }
    }
    // Copying is deleted so that only one object removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
    // A file that exists but cannot be read counts as missing.
    std::ifstream in(path);
    return in.good();
}

// Bytes from a hex text such as "53 74 69"; white space between bytes is ignored.
inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}
