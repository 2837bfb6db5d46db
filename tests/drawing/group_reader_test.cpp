// The pair reader: what real writers put around codes and values, and where it stops.
#include "drawing/group_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A pair with its own copy of the value, which the reader hands out as a view of its block.
struct KeptPair {
    int code = 0;
    std::string value;
    long line = 0;
};

struct Read {
    std::vector<KeptPair> pairs;
    // This holds the last result of Next: 1 for a pair read, 0 for a clean end and -1 for an
    // error. ReadAll stops on anything other than 1.
    int last = 0;
    DrawingError error;
};

Read ReadAll(const std::string& text) {
    Read read;
    // EXPECT_NE does not stop the test, so a null stream would still reach the reader.
    std::FILE* file = OpenMemoryStream(text.data(), text.size());
    EXPECT_NE(file, nullptr);
    GroupReader reader(file);
    GroupPair pair;
    // The value view is copied into a std::string before the next call to Next.
    while ((read.last = reader.Next(pair)) == 1)
        read.pairs.push_back({pair.code, std::string(pair.value), pair.line});
    // The error is taken after the loop, once Next has stopped returning 1.
    read.error = reader.error();
    std::fclose(file);
    return read;
}

struct PairCase {
    const char* name;
    std::string text;
    std::vector<int> codes;
    std::vector<std::string> values;
    std::vector<long> lines;
};

TEST(GroupReader, ReadsThePairsRealWritersProduce) {
    const PairCase cases[] = {
        {"plain", "0\nLINE\n10\n1.5\n", {0, 10}, {"LINE", "1.5"}, {1, 3}},
        {"padded codes", "  0\nLINE\n 10\n1.5\n", {0, 10}, {"LINE", "1.5"}, {1, 3}},
        {"leading zeros", "000\nLINE\n010\n2\n", {0, 10}, {"LINE", "2"}, {1, 3}},
        {"CRLF", "0\r\nLINE\r\n8\r\nwalls\r\n", {0, 8}, {"LINE", "walls"}, {1, 3}},
        {"CR alone", "0\rARC\r40\r3\r", {0, 40}, {"ARC", "3"}, {1, 3}},
        {"byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n", {0}, {"SECTION"}, {1}},
        {"no final line end", "0\nEOF", {0}, {"EOF"}, {1}},
        {"blank lines after the last pair", "0\nEOF\n\n\n", {0}, {"EOF"}, {1}},
        {"empty value", "1\n\n0\nTEXT\n", {1, 0}, {"", "TEXT"}, {1, 3}},
        {"value spaces kept", "1\n  two words \n", {1}, {"  two words "}, {1}},
    };
    // Every case must end cleanly with 0, and its codes, values and lines must match in order.
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadAll(c.text);
        EXPECT_EQ(read.last, 0);
        ASSERT_EQ(read.pairs.size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(read.pairs[i].code, c.codes[i]);
            EXPECT_EQ(read.pairs[i].value, c.values[i]);
            EXPECT_EQ(read.pairs[i].line, c.lines[i]);
        }
    }
}

TEST(GroupReader, LongLinesAcrossBlocksReadWhole) {
    const std::string value(200000, 'x');
    const Read read = ReadAll("1\r\n" + value + "\r\n0\r\nEOF\r\n");
    ASSERT_EQ(read.pairs.size(), 2u);
    EXPECT_EQ(read.pairs[0].value, value);
    EXPECT_EQ(read.pairs[1].line, 3);
}

// The reader takes its bytes in blocks of 64 KiB: a CRLF whose CR ends one block and whose
// LF starts the next is still one line end, wherever the block boundary falls.
TEST(GroupReader, LineEndsAcrossTheBlockBoundary) {
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    // This checks the 13 positions from 6 bytes before the block boundary to 6 bytes after it.
    // When cr is 65535, the CR is the last byte of the first block and the LF is the first byte of
    // the next.
    for (std::size_t cr = kBlock - 6; cr <= kBlock + 6; ++cr) {
        SCOPED_TRACE(cr);
        // "1\r\n" and a long value whose CRLF starts at byte cr, then one more pair.
        const std::string value(cr - 3, 'v');
        const Read read = ReadAll("1\r\n" + value + "\r\n0\r\nEOF\r\n");
        // Each position must still give two pairs and a clean end.
        EXPECT_EQ(read.last, 0);
        ASSERT_EQ(read.pairs.size(), 2u);
        EXPECT_EQ(read.pairs[0].value, value);
        EXPECT_EQ(read.pairs[1].code, 0);
        EXPECT_EQ(read.pairs[1].value, "EOF");
        EXPECT_EQ(read.pairs[1].line, 3);
    }
}

TEST(GroupReader, ErrorsSayWhatAndWhere) {
    struct {
        const char* text;
        const char* message;
        long line;
    } cases[] = {
        {"0\nLINE\nabc\n1\n", "group code expected, found \"abc\"", 3},
        {"0\nLINE\n10\n", "the file ends after group code 10", 3},
        {"0\nLINE\n1.5\nx\n", "group code expected, found \"1.5\"", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = ReadAll(c.text);
        EXPECT_EQ(read.last, -1);
        EXPECT_EQ(read.error.message, c.message);
        EXPECT_EQ(read.error.line, c.line);
        // Describe appends " (line N)" to the message.
        EXPECT_EQ(read.error.Describe(),
                  std::string(c.message) + " (line " + std::to_string(c.line) + ")");
    }
}

TEST(GroupReader, NumbersWithoutTheLocale) {
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {" -2.5E-2 ", true, -0.025},
        {"+3", true, 3.0},
        {".5", true, 0.5},
        {"1e3", true, 1000.0},
        {"7.", true, 7.0},
        {"1,5", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"1.5 m", false, 0},
        {"\t42\t", true, 42.0},
        // Plain decimals of up to 15 digits read by the short way, longer ones by the long
        // way: both the correctly rounded double.
        {"0.1", true, 0.1},
        {"-12.000", true, -12.0},
        {"123456789.012345", true, 123456789.012345},
        {"1234567890.1234567", true, 1234567890.1234567},
        {"0.30000000000000004", true, 0.30000000000000004},
        {"-", false, 0},
        {".", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"1-", false, 0},
        {"12 3", false, 0},
    };
    // Commas as the decimal mark, trailing words, a second point and misplaced signs are all
    // rejected. Spaces and tabs around the number are accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The value is preset to -1 so that a parse which reports success but writes nothing shows
        // up.
        double value = -1;
        EXPECT_EQ(ParseNumber(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The value is preset to positive 1 so that the sign-bit check shows that "-0.000000" gives
    // negative zero.
    double zero = 1;
    EXPECT_TRUE(ParseNumber("-0.000000", zero));
    EXPECT_TRUE(std::signbit(zero));
    long integer = 0;
    EXPECT_TRUE(ParseInteger(" 70", integer));
    EXPECT_EQ(integer, 70);
    // A whole number written with a decimal part is accepted. A value out of range, such as 1e300,
    // is rejected, and so is "nan".
    EXPECT_TRUE(ParseInteger("1.0", integer));
    EXPECT_EQ(integer, 1);
    EXPECT_FALSE(ParseInteger("1e300", integer));
    EXPECT_FALSE(ParseInteger("nan", integer));
    int code = 0;
    // Group codes accept any number of leading zeros. An empty code is rejected, and so is an
    // 11-digit value.
    EXPECT_TRUE(ParseGroupCode("0000000000010", code));
    EXPECT_EQ(code, 10);
    EXPECT_FALSE(ParseGroupCode("", code));
    EXPECT_FALSE(ParseGroupCode("99999999999", code));
}

}  // namespace
