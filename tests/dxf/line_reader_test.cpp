// The line reader against a line by line model of it (fgets into 1024 bytes, as the reader's
// lines have always been cut): the same texts, line numbers and end of reading, for the
// edge cases of line length, NUL bytes, line ends and read errors, and for seeded random
// byte streams read in blocks of every size.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/dxf_fixtures.h"
#include "support/split_mix.h"
#include "support/temp_dir.h"

namespace {

// What a reader gives after one read.
struct Step {
    std::string text;
    long line = 0;
    bool atend = false;

    bool operator==(const Step& other) const {
        return text == other.text && line == other.line && atend == other.atend;
    }
};

std::string Show(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& s : steps) {
        std::string shown;
        for (char c : s.text) {
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        }
        if (shown.size() > 24)
            shown = shown.substr(0, 10) + "..(" + std::to_string(s.text.size()) + ")";
        text += "[" + shown + " line " + std::to_string(s.line) + (s.atend ? " end" : "") + "] ";
    }
    return text;
}

// The model: one fgets per line.
class FgetsModel {
public:
    explicit FgetsModel(std::FILE* file) : file_(file) {}

    std::string Read() {
        char buffer[1024];
        if (!std::fgets(buffer, sizeof buffer, file_)) {
            failed_ = true;
            return std::string();
        }
        std::size_t length = std::strlen(buffer);
        if (atlinestart_) ++line_;
        atlinestart_ = length > 0 && buffer[length - 1] == '\n';
        if (length > 0 && buffer[length - 1] == '\n') --length;
        if (length > 0 && buffer[length - 1] == '\r') --length;
        const auto space = [](char c) { return c != '\0' && std::strchr(" \t\n\v\f\r", c); };
        std::size_t begin = 0;
        while (begin < length && space(buffer[begin])) ++begin;
        while (length > begin && space(buffer[length - 1])) --length;
        return std::string(buffer + begin, length - begin);
    }
    bool AtEnd() const { return failed_ || std::feof(file_) || std::ferror(file_); }
    long line() const { return line_; }

private:
    std::FILE* file_;
    bool failed_ = false;
    bool atlinestart_ = true;
    long line_ = 0;
};

// A stream over data that hands it out in chunks of the given sizes (in turn) and then
// either ends or fails with EIO on every further read.
struct ChunkedSource {
    std::string data;
    std::vector<std::size_t> chunks;
    bool fail = false;
    std::size_t position = 0;
    std::size_t calls = 0;
};

ssize_t ReadChunk(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<ChunkedSource*>(cookie);
    if (source->position >= source->data.size()) {
        if (!source->fail) return 0;
        errno = EIO;
        return -1;
    }
    std::size_t n = std::min(size, source->data.size() - source->position);
    if (!source->chunks.empty()) {
        n = std::min(
            n, std::max<std::size_t>(1, source->chunks[source->calls % source->chunks.size()]));
    }
    ++source->calls;
    std::memcpy(buffer, source->data.data() + source->position, n);
    source->position += n;
    return static_cast<ssize_t>(n);
}

std::FILE* OpenChunked(ChunkedSource& source) {
    return fopencookie(&source, "r", {ReadChunk, nullptr, nullptr, nullptr});
}

// Reads until both say the reading ended (and a few reads beyond), step by step.
template <class Read, class AtEnd, class Line>
std::vector<Step> Steps(Read read, AtEnd atend, Line line) {
    std::vector<Step> steps;
    int beyond = 0;
    while (beyond < 3) {
        Step step;
        step.text = read();
        step.line = line();
        step.atend = atend();
        steps.push_back(step);
        if (step.atend) ++beyond;
    }
    return steps;
}

std::vector<Step> ModelSteps(const ChunkedSource& original) {
    ChunkedSource source = original;
    std::FILE* file = OpenChunked(source);
    FgetsModel model(file);
    const auto steps = Steps([&] { return model.Read(); }, [&] { return model.AtEnd(); },
                             [&] { return model.line(); });
    std::fclose(file);
    return steps;
}

std::vector<Step> ReaderSteps(const ChunkedSource& original) {
    ChunkedSource source = original;
    DxfLib reader;
    reader.trace = nullptr;
    reader.dxffile = OpenChunked(source);
    const auto steps = Steps([&] { return reader.ReadLine(); }, [&] { return reader.AtEnd(); },
                             [&] { return reader.linenumber; });
    std::fclose(reader.dxffile);
    reader.dxffile = nullptr;
    return steps;
}

void ExpectAsModel(const ChunkedSource& source, const std::string& what) {
    const std::vector<Step> model = ModelSteps(source);
    const std::vector<Step> reader = ReaderSteps(source);
    EXPECT_EQ(reader, model) << what << "\n reader: " << Show(reader)
                             << "\n model:  " << Show(model);
}

TEST(LineReader, EdgeCasesReadAsLineByLine) {
    const std::string a1023(1023, 'a');
    const std::string nul("\0", 1);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"one line", "LINE\n"},
        {"no final line end", "LINE\n10"},
        {"a final empty line", "LINE\n\n"},
        {"1022 bytes and LF", std::string(1022, 'a') + "\nB\n"},
        {"1023 bytes and LF", a1023 + "\nB\n"},
        {"1024 bytes and LF", a1023 + "b\nB\n"},
        {"2046 bytes and LF", a1023 + std::string(1023, 'b') + "\nB\n"},
        {"2047 bytes and LF", a1023 + std::string(1024, 'b') + "\nB\n"},
        {"1023 bytes at the very end", "x\n" + a1023},
        {"1024 bytes at the very end", "x\n" + a1023 + "b"},
        {"1023 bytes then CR LF", a1023 + "\r\nB\n"},
        {"1022 bytes then CR LF", std::string(1022, 'a') + "\r\nB\n"},
        {"padded long line", std::string(1100, ' ') + "LINE  \n10\n"},
        {"NUL in the middle", "LI" + nul + "NE\n10\n"},
        {"NUL first", nul + "LINE\n10\n"},
        {"NUL before the line end", "LINE" + nul + "\n10\n"},
        {"NUL in a long line", std::string(1000, 'a') + nul + std::string(100, 'b') + "\nB\n"},
        {"NUL only, no line end", nul},
        {"CRLF", "0\r\nLINE\r\n10\r\n"},
        {"CR alone", "0\rLINE\r"},
        {"white space around", " \t\v\fLINE \t\r\n"},
        {"white space only", "   \n\t\n"},
    };
    for (const auto& c : cases) {
        // In one piece, one byte at a time, in odd pieces; ending, or failing at the end.
        for (const std::vector<std::size_t>& chunks :
             {std::vector<std::size_t>{}, std::vector<std::size_t>{1},
              std::vector<std::size_t>{7, 1000, 3}}) {
            for (bool fail : {false, true}) {
                ExpectAsModel(ChunkedSource{c.bytes, chunks, fail},
                              std::string(c.name) + (fail ? ", failing" : "") + ", chunks " +
                                  std::to_string(chunks.size()));
            }
        }
    }
}

TEST(LineReader, LineEndsAndNulsAtEveryPlaceOfAWord) {
    // Lines are searched for their end and a NUL several bytes at a time: each may come at
    // any place of such a group (of a line after the first, which is read another way),
    // behind bytes with the top bit set, bytes one above or below NUL and LF, and white
    // space.
    const std::string fill = "\x80\xff\x01\x0b\x09\x7f\x8a";
    for (std::size_t k = 0; k <= 17; ++k) {
        std::string prefix;
        for (std::size_t i = 0; i < k; ++i) prefix += fill[i % fill.size()];
        const struct {
            const char* name;
            std::string bytes;
        } cases[] = {
            {"line end", "0\n" + prefix + "\n10\n"},
            {"NUL", "0\n" + prefix + std::string("\0z\n10\n", 6)},
            {"NUL and line end", "0\n" + prefix + std::string("\0\n10\n", 5)},
            {"two NULs", "0\n" + prefix + std::string("\0a\0\nLINE\n", 9)},
        };
        for (const auto& c : cases) {
            ExpectAsModel(ChunkedSource{c.bytes, {}, false},
                          std::string(c.name) + " after " + std::to_string(k) + " bytes");
        }
    }
}

TEST(LineReader, FromMemoryAsFromAStream) {
    const std::string bytes = "0\nLINE\n10\n" + std::string(1500, 'x') + "\n20\n5";
    DxfLib reader;
    reader.dxffile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    ASSERT_NE(reader.dxffile, nullptr);
    std::FILE* modelfile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    ASSERT_NE(modelfile, nullptr);
    FgetsModel model(modelfile);
    std::vector<Step> got, expected;
    for (int i = 0; i < 9; ++i) {
        got.push_back(Step{reader.ReadLine(), reader.linenumber, reader.AtEnd()});
        expected.push_back(Step{model.Read(), model.line(), model.AtEnd()});
    }
    EXPECT_EQ(got, expected) << Show(got) << "\n" << Show(expected);
    std::fclose(modelfile);
    std::fclose(reader.dxffile);
}

TEST(LineReader, ViewIsTheLineFollowedByANul) {
    const std::string bytes = "  10  \r\n-1.5\n";
    DxfLib reader;
    reader.dxffile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    ASSERT_NE(reader.dxffile, nullptr);
    for (const char* expected : {"10", "-1.5", ""}) {
        const std::string_view line = reader.ReadLineView();
        EXPECT_EQ(line, expected);
        ASSERT_NE(line.data(), nullptr);
        EXPECT_EQ(line.data()[line.size()], '\0') << expected;
    }
    std::fclose(reader.dxffile);
}

TEST(LineReader, RandomStreamsReadAsLineByLine) {
    // Bytes that matter to the reader, in runs long enough to cross the 1023-byte pieces and
    // the reader's 64 KiB blocks.
    const char alphabet[] = {'a', '0', ' ', '\t', '\r', '\n', '\n', '\0', '\v'};
    const std::uint64_t seed = 20261213;
    SplitMix random(seed);
    for (int round = 0; round < 300; ++round) {
        ChunkedSource source;
        const std::size_t size =
            random.Chance(0.2) ? 70000 + random.Below(70000) : random.Below(3000);
        while (source.data.size() < size) {
            const char c = alphabet[random.Below(sizeof alphabet)];
            const std::size_t run =
                random.Chance(0.05) ? 500 + random.Below(1600) : 1 + random.Below(12);
            source.data.append(run, c == '\n' ? 'a' : c);
            if (random.Chance(0.6)) source.data += '\n';
        }
        if (random.Chance(0.5)) source.data.pop_back();
        const std::size_t pieces = random.Below(3);
        for (std::size_t i = 0; i < pieces; ++i) source.chunks.push_back(1 + random.Below(5000));
        source.fail = random.Chance(0.3);
        ExpectAsModel(source, "seed " + std::to_string(seed) + " round " + std::to_string(round));
        if (HasFailure()) break;
    }
}

TEST(LineReader, AReadErrorFailsTheDrawingWithItsNumber) {
    // A directory opens, but reading it fails (EISDIR) before the first line.
    const TempDir dir;
    const dxftest::Conversion run = dxftest::ParseFile(dir.path());
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.failure.code, FailureCode::kCannotRead);
    EXPECT_EQ(run.failure.syserror, EISDIR);
    EXPECT_EQ(run.failure.line, 0);
}

}  // namespace
