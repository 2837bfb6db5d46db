#include "pattern/password.h"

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

Failure ProtectPatternBytes(const std::string& bytes, const std::string& password,
                            std::string& out) {
    if (!HasPatternMagic(bytes.data(), bytes.size())) {
        return MakeFailure(FailureCode::kNotAPattern, "Does not appear to be a pattern file");
    }
    // The end chunk (1, 0) is dropped and written again after the password chunk; anything
    // else in the last 8 bytes means the file is damaged, and dropping it would lose data.
    static const char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    if (bytes.size() < 8 || bytes.compare(bytes.size() - 8, 8, kEndChunk, 8) != 0) {
        Failure failure =
            MakeFailure(FailureCode::kDamagedPattern, "File does not end with an end chunk");
        failure.offset = static_cast<long long>(bytes.size() < 8 ? 0 : bytes.size() - 8);
        return failure;
    }
    // A file cut short can still end in bytes that look like an end chunk (a points chunk's
    // size field followed by a point at x = 0); its copy would be as damaged as the file.
    // Only a chunk sequence that leads up to its end chunk is protected.
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!contents.well_formed) {
        return MakeFailure(FailureCode::kDamagedPattern,
                           "The pattern file is damaged (" + contents.problem + ")");
    }
    out.reserve(out.size() + bytes.size() + 12);
    out.append(bytes, 0, bytes.size() - 8);
    AppendU32(out, kTagPassword);
    AppendU32(out, 4);
    AppendU32(out, PasswordCheckValue(password));
    AppendU32(out, kTagEnd);
    AppendU32(out, 0);
    return Failure();
}

namespace {

// The log line of a protection failure, naming the file; the line is the failure's message.
Failure Refuse(Failure failure, const std::string& file, std::FILE* log,
               const std::string& logname) {
    failure.message = NamedLogLine(logname, failure.message + ": " + file);
    Log(log, failure.message + "\n");
    return failure;
}

}  // namespace

Failure SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                           const std::string& password, std::FILE* log, const TraceSink& trace,
                           const MessageSink& onwrongmagic, const std::string& logname) {
    // The log is a plain file anyone may read: it shows that a password was set, never which.
    if (log) {
        const std::string called =
            FormatC("infilename: '%s', outfilename: '%s', password: '%s'", infilename.c_str(),
                    outfilename.c_str(), password.empty() ? "" : "********");
        Log(log, (logname.empty() ? called : logname + "(" + called + ")") + "\n");
    }
    if (infilename.empty() || outfilename.empty()) {
        Failure failure = MakeFailure(FailureCode::kEmptyFileName,
                                      NamedLogLine(logname, "Filename is empty, cannot process"));
        Log(log, failure.message + "\n");
        return failure;
    }
    // The input is opened once and read whole; the checks then look at what was read in the
    // order they always had: the header, the output's name, the rest of the file.
    std::string bytes;
    FileIdentity input;
    const Failure read = ReadWholeFile(infilename, bytes, &input);
    const Failure notapattern =
        MakeFailure(FailureCode::kNotAPattern, "Does not appear to be a pattern file");
    if (read.code == FailureCode::kCannotOpen ||
        (read.failed() && bytes.size() < kPatternMagicSize)) {
        Failure failure = notapattern;
        failure.code = read.code;
        failure.syserror = read.syserror;
        return Refuse(failure, infilename, log, logname);
    }
    if (PatternManager::CheckHeader(bytes.data(), bytes.size(), infilename, trace, onwrongmagic) !=
        0) {
        return Refuse(notapattern, infilename, log, logname);
    }
    const FileIdentity output = IdentityOf(outfilename);
    if (input.known && output.known && input.device == output.device &&
        input.inode == output.inode) {
        return Refuse(MakeFailure(FailureCode::kSameFile,
                                  "Output file is the input file, refusing to overwrite it"),
                      outfilename, log, logname);
    }
    if (read.failed()) {
        Failure failure = read;
        failure.message = "Error reading entire file into memory";
        return Refuse(failure, infilename, log, logname);
    }
    std::string copy;
    const Failure refused = ProtectPatternBytes(bytes, password, copy);
    if (refused.failed()) return Refuse(refused, infilename, log, logname);

    AtomicFile out(outfilename);
    if (!out.Open()) {
        return Refuse(MakeFailure(FailureCode::kCannotCreate, "Unable to open output file"),
                      outfilename, log, logname);
    }
    if (!out.Write(copy.data(), copy.size()) || !out.Commit()) {
        return Refuse(MakeFailure(FailureCode::kWriteFailed, "Unable to write out complete file"),
                      outfilename, log, logname);
    }
    Log(log, NamedLogLine(logname, "Wrote password\n"));
    if (log) std::fflush(log);
    return Failure();
}
