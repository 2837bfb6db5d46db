#include "pattern/password.h"

#include <sys/stat.h>

#include <array>
#include <cstring>

#include "dxf/c_locale.h"
#include "pattern/atomic_file.h"
#include "pattern/pattern_writer.h"

namespace {

std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void Log(std::FILE* log, const std::string& text) {
    if (log) std::fputs(text.c_str(), log);
}

// Copies the first size bytes of in to out in blocks, so large inputs need no large buffer.
bool CopyBytes(std::FILE* in, long size, AtomicFile& out, bool& readfailed) {
    char block[65536];
    readfailed = false;
    while (size > 0) {
        const std::size_t want = size < static_cast<long>(sizeof block) ? static_cast<std::size_t>(size)
                                                                        : sizeof block;
        if (std::fread(block, 1, want, in) != want) {
            readfailed = true;
            return false;
        }
        if (!out.Write(block, want)) return false;
        size -= static_cast<long>(want);
    }
    return true;
}

}  // namespace

std::uint32_t PasswordCheckValue(const std::string& password) {
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    std::uint32_t c = 0;
    for (unsigned char b : password) c = (c >> 8) ^ table[(c ^ b) & 0xFF];
    return c;
}

int SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                       const std::string& password, std::FILE* log, const TraceSink& trace,
                       const MessageSink& onwrongmagic) {
    // The log is a plain file anyone may read: it shows that a password was set, never which.
    Log(log, FormatC("VOVApp::SetPatternPassword(infilename: '%s', outfilename: '%s', password: '%s')\n",
                     infilename.c_str(), outfilename.c_str(), password.empty() ? "" : "********"));
    if (infilename.empty() || outfilename.empty()) {
        Log(log, "VOVApp::SetPatternPassword() Filename is empty, cannot process\n");
        return -1;
    }
    if (PatternManager::ReadFileHeader(infilename, trace, onwrongmagic) != 0) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Does not appear to be a pattern file: %s\n",
                         infilename.c_str()));
        return -1;
    }
    std::FILE* in = std::fopen(infilename.c_str(), "rb");
    if (!in) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Unable to open file: %s\n", infilename.c_str()));
        return -1;
    }
    struct stat instat, outstat;
    if (fstat(fileno(in), &instat) == 0 && stat(outfilename.c_str(), &outstat) == 0 &&
        instat.st_dev == outstat.st_dev && instat.st_ino == outstat.st_ino) {
        std::fclose(in);
        Log(log, FormatC("VOVApp::SetPatternPassword() Output file is the input file, refusing to "
                         "overwrite it: %s\n",
                         outfilename.c_str()));
        return -1;
    }

    // The end chunk (1, 0) is dropped and written again after the password chunk; anything
    // else in the last 8 bytes means the file is damaged, and dropping it would lose data.
    unsigned char tail[8];
    static const unsigned char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    long size = -1;
    if (std::fseek(in, -8, SEEK_END) == 0 && std::fread(tail, 1, 8, in) == 8) {
        size = std::ftell(in) - 8;
    }
    if (size < 0 || std::memcmp(tail, kEndChunk, 8) != 0) {
        std::fclose(in);
        Log(log, FormatC("VOVApp::SetPatternPassword() File does not end with an end chunk: %s\n",
                         infilename.c_str()));
        return -1;
    }
    std::rewind(in);

    AtomicFile out(outfilename);
    if (!out.Open()) {
        std::fclose(in);
        Log(log, FormatC("VOVApp::SetPatternPassword() Unable to open output file: %s\n",
                         outfilename.c_str()));
        return -1;
    }
    bool readfailed = false;
    const bool copied = CopyBytes(in, size, out, readfailed);
    std::fclose(in);
    if (!copied) {
        Log(log, FormatC(readfailed ? "VOVApp::SetPatternPassword() Error reading entire file into memory: %s\n"
                                    : "VOVApp::SetPatternPassword() Unable to write out complete file: %s\n",
                         readfailed ? infilename.c_str() : outfilename.c_str()));
        return -1;
    }
    std::string chunks;
    AppendU32(chunks, kTagPassword);
    AppendU32(chunks, 4);
    AppendU32(chunks, PasswordCheckValue(password));
    AppendU32(chunks, kTagEnd);
    AppendU32(chunks, 0);
    if (!out.Write(chunks.data(), chunks.size()) || !out.Commit()) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Unable to write out complete file: %s\n",
                         outfilename.c_str()));
        return -1;
    }
    Log(log, "VOVApp::SetPatternPassword() Wrote password\n");
    if (log) std::fflush(log);
    return 0;
}
