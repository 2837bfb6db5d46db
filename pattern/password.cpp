#include "pattern/password.h"

#include <sys/stat.h>

#include <array>
#include <cstring>

#include "base/c_locale.h"
#include "pattern/atomic_file.h"
#include "pattern/pattern_reader.h"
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

    std::string bytes;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    const bool readfailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readfailed) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Error reading entire file into memory: %s\n",
                         infilename.c_str()));
        return -1;
    }
    // The end chunk (1, 0) is dropped and written again after the password chunk; anything
    // else in the last 8 bytes means the file is damaged, and dropping it would lose data.
    static const char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    if (bytes.size() < 8 || bytes.compare(bytes.size() - 8, 8, kEndChunk, 8) != 0) {
        Log(log, FormatC("VOVApp::SetPatternPassword() File does not end with an end chunk: %s\n",
                         infilename.c_str()));
        return -1;
    }
    // A file cut short can still end in bytes that look like an end chunk (a points chunk's
    // size field followed by a point at x = 0); its copy would be as damaged as the file.
    // Only a chunk sequence that leads up to its end chunk is protected.
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!contents.wellformed) {
        Log(log, FormatC("VOVApp::SetPatternPassword() The pattern file is damaged (%s): %s\n",
                         contents.problem.c_str(), infilename.c_str()));
        return -1;
    }

    AtomicFile out(outfilename);
    if (!out.Open()) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Unable to open output file: %s\n",
                         outfilename.c_str()));
        return -1;
    }
    if (!out.Write(bytes.data(), bytes.size() - 8)) {
        Log(log, FormatC("VOVApp::SetPatternPassword() Unable to write out complete file: %s\n",
                         outfilename.c_str()));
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
