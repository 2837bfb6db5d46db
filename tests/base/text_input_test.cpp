// The line source, the memory stream, the line trimming and the number reading both DXF
// readers stand on.
#include "base/text_input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/c_locale.h"

namespace {

std::string ReadAll(std::FILE* file) {
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(MemoryStream, GivesBackTheBlockAndEndsThere) {
    for (const std::string& bytes :
         {std::string(), std::string("a"), std::string("0\nLINE\n"), std::string("x\0y", 3)}) {
        std::FILE* file = OpenMemoryStream(bytes.data(), bytes.size());
        ASSERT_NE(file, nullptr) << bytes;
        EXPECT_EQ(ReadAll(file), bytes);
        EXPECT_TRUE(std::feof(file));
        EXPECT_FALSE(std::ferror(file));
        std::fclose(file);
    }
}

TEST(ReadBehind, KeepsTheUnusedBytesAndReadsOnBehindThem) {
    const std::string bytes = "abcdefghij";
    std::FILE* file = OpenMemoryStream(bytes.data(), bytes.size());
    ASSERT_NE(file, nullptr);
    std::vector<char> buffer(4);
    std::size_t begin = 0, end = 0;
    EXPECT_EQ(4u, ReadBehind(file, buffer, begin, end));
    EXPECT_EQ("abcd", std::string(buffer.data() + begin, buffer.data() + end));
    begin = 3;  // "abc" used
    EXPECT_EQ(3u, ReadBehind(file, buffer, begin, end));
    EXPECT_EQ(0u, begin);
    EXPECT_EQ("defg", std::string(buffer.data() + begin, buffer.data() + end));
    // Nothing used: the buffer doubles for more.
    EXPECT_EQ(3u, ReadBehind(file, buffer, begin, end));
    EXPECT_EQ(8u, buffer.size());
    EXPECT_EQ("defghij", std::string(buffer.data() + begin, buffer.data() + end));
    EXPECT_EQ(0u, ReadBehind(file, buffer, begin, end));
    EXPECT_TRUE(std::feof(file));
    EXPECT_EQ("defghij", std::string(buffer.data() + begin, buffer.data() + end));
    std::fclose(file);
}

TEST(Trimming, EachReaderTrimsItsOwnBlanks) {
    struct Case {
        std::string text;
        std::string spacesandtabs;  // the group reader's values
        std::string cspace;         // the keyword scan's lines
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"LINE", "LINE", "LINE"},
        {"  \tLINE\t ", "LINE", "LINE"},
        {" LINE\r\n", "LINE\r\n", "LINE"},
        {"\v\fEOF\f\v", "\v\fEOF\f\v", "EOF"},
        {" \r\n\t\v\f", "\r\n\t\v\f", ""},
        {" two words ", "two words", "two words"},
        // A NUL or any other byte is no blank.
        {std::string(" \0 ", 3), std::string("\0", 1), std::string("\0", 1)},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trimmed(c.text), c.spacesandtabs) << c.text;
        EXPECT_EQ(TrimmedOf<IsCSpace>(c.text), c.cspace) << c.text;
    }
    // The keyword scan's blanks are exactly the C locale's white space, byte for byte (bytes
    // above 127 and those whose bit shift would reach past 63 included).
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        EXPECT_EQ(IsCSpace(c), std::isspace(code) != 0) << code;
    }
}

// Every line a source gives for bytes, each written as its text and how it ended: "|" a line
// end, "~" a piece of a longer line, "$" the data's last bytes; "!" closes a failed reading.
std::string Lines(const std::string& bytes, LineSource::Style style) {
    std::FILE* file = OpenMemoryStream(bytes.data(), bytes.size());
    LineSource source(style);
    source.Reset(file);
    std::string out;
    for (;;) {
        std::string_view line;
        const LineSource::Got got = source.Next(line);
        if (got == LineSource::Got::kEnd) break;
        if (got == LineSource::Got::kFailed) {
            out += "!";
            break;
        }
        out += std::string(line);
        out += got == LineSource::Got::kLine ? "|" : got == LineSource::Got::kPiece ? "~" : "$";
    }
    std::fclose(file);
    return out;
}

// The search eight bytes at a time finds what a plain scan finds: the first of the two bytes
// wherever it lies in a word or in the tail, and no byte that only resembles them (one with
// the top bit set, or one off by one).
TEST(FirstOfEither, FindsWhatAPlainScanFinds) {
    const char others[] = {'a', '\x8A', '\x8D', '\x0B', '\x0C', '\xFF', '\x01', '\x09'};
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            for (const char wanted : {'\n', '\r', 'x'}) {
                std::string text(size, ' ');
                for (std::size_t i = 0; i < size; ++i) text[i] = others[i % sizeof others];
                if (at < size) text[at] = wanted;
                const char* first = text.data();
                const char* found = FirstOfEither<'\n', '\r'>(first, first + size);
                const bool hit = at < size && wanted != 'x';
                ASSERT_EQ(found, hit ? first + at : nullptr) << size << " " << at;
            }
        }
    }
}

TEST(LineSource, CutsLinesInEachReadersStyle) {
    const std::string longline(1500, 'x');
    struct Case {
        std::string bytes;
        std::string keywordscan;
        std::string grouppairs;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"0\nLINE\n", "0|LINE|", "0|LINE|"},
        {"0\nLINE", "0|LINE$", "0|LINE$"},
        // Only the group reader ends lines at CR; the keyword scan keeps it for its trimming.
        {"0\r\nLINE\r\n", "0\r|LINE\r|", "0|LINE|"},
        {"0\rLINE\r8\n", "0\rLINE\r8|", "0|LINE|8|"},
        {"a\n\nb\r\n\r\n", "a||b\r|\r|", "a||b||"},
        // The byte-order mark: skipped by the group reader only, and only before the first line.
        {"\xEF\xBB\xBF"
         "0\n\xEF\xBB\xBF\n",
         "\xEF\xBB\xBF"
         "0|\xEF\xBB\xBF|",
         "0|\xEF\xBB\xBF|"},
        // The keyword scan's bound: 1023 bytes with the LF; a longer line comes in pieces.
        {std::string(1022, 'y') + "\n", std::string(1022, 'y') + "|", std::string(1022, 'y') + "|"},
        {std::string(1023, 'y') + "\n", std::string(1023, 'y') + "~|",
         std::string(1023, 'y') + "|"},
        {longline + "\nz", std::string(1023, 'x') + "~" + std::string(477, 'x') + "|z$",
         longline + "|z$"},
        {std::string("a\0b\nc", 5), std::string("a\0b|c$", 6), std::string("a\0b|c$", 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(c.bytes, LineSource::kKeywordScan), c.keywordscan) << c.bytes;
        EXPECT_EQ(Lines(c.bytes, LineSource::kGroupPairs), c.grouppairs) << c.bytes;
    }
}

// A source on a stream that fails after some bytes: the lines that ended before are given,
// the cut one is lost, and the source tells the error.
TEST(LineSource, LosesTheLineAReadErrorCuts) {
    const std::string bytes = "0\nLINE\n8\nLay";
    std::FILE* file = OpenMemoryStream(bytes.data(), bytes.size());
    ASSERT_NE(file, nullptr);
    struct Sink : ByteSink {
        std::string taken;
        bool broken = false;
        void Take(const char* data, std::size_t size) override { taken.append(data, size); }
        void Broken() override { broken = true; }
    } sink;
    LineSource source(LineSource::kKeywordScan);
    source.sink = &sink;
    source.Reset(file);
    std::string_view line;
    ASSERT_EQ(source.Next(line), LineSource::Got::kLine);
    EXPECT_EQ(line, "0");
    // What was read so far went to the sink; a read error now breaks the stream.
    EXPECT_EQ(sink.taken, bytes);
    std::fclose(file);
    std::FILE* broken = std::fopen("/proc/self/mem", "r");
    ASSERT_NE(broken, nullptr);
    source.Reset(broken);
    EXPECT_EQ(source.Next(line), LineSource::Got::kFailed);
    EXPECT_NE(source.error(), 0);
    EXPECT_TRUE(sink.broken);
    std::fclose(broken);
}

// The group reader's whole-number reading is the keyword scan's prefix reading, required to
// take every byte.
TEST(NumberReading, WholeNumbersReadAsTheirPrefixReads) {
    const char* const numbers[] = {"0",
                                   "-0",
                                   "12.5",
                                   "-123.456789",
                                   ".5",
                                   "5.",
                                   "1e3",
                                   "-2.5E-3",
                                   "0.1",
                                   "123456789012345",
                                   "1234567890123456789",
                                   "3.14159265358979323846",
                                   "1e999",
                                   "4.9e-324"};
    for (const char* text : numbers) {
        double value = -1.0;
        ASSERT_TRUE(ParseWholeNumber(text, value)) << text;
        const double prefix = ParseDouble(text);
        EXPECT_EQ(std::signbit(value), std::signbit(prefix)) << text;
        EXPECT_EQ(value, prefix) << text;
    }
    const char* const notnumbers[] = {"",    "-",  ".",  "1.5e", "12abc",
                                      "1 2", " 1", "1 ", "0x10", "+"};
    for (const char* text : notnumbers) {
        double value = 0.0;
        EXPECT_FALSE(ParseWholeNumber(text, value)) << text;
    }
    // A prefix reading stops where the number does.
    EXPECT_EQ(ParseDouble("12abc"), 12.0);
    EXPECT_EQ(ParseDouble("1.5e"), 1.5);
}

// The digits of short decimals are read by a quick path of their own: it must stop at every
// byte that is no digit (those just below '0' and above '9' and those with the top bit set
// among them) and give up on more than 15 digits, as strtod reads them.
TEST(NumberReading, ShortDecimalsReadAsStrtod) {
    const char* const numbers[] = {"140.856470",
                                   "-6.899495",
                                   "0.000000",
                                   "/5",
                                   "5/",
                                   "5:",
                                   "1.5:",
                                   "1.2/3",
                                   ":1",
                                   "7\xB5",
                                   "2.\xC3\xA9",
                                   "-.25",
                                   "123456789012345",
                                   "1234567890123456",
                                   "12345678.1234567",
                                   "12345678.12345678",
                                   "999999999999999.",
                                   ".000000000000001",
                                   "0000000000000000001",
                                   "-0.0",
                                   "9.",
                                   "-9"};
    for (const char* text : numbers) {
        EXPECT_EQ(ParseDouble(text), std::strtod(text, nullptr)) << text;
        EXPECT_EQ(std::signbit(ParseDouble(text)), std::signbit(std::strtod(text, nullptr)))
            << text;
    }
}

}  // namespace
