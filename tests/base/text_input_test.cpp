// The memory stream and the line trimming both DXF readers stand on.
#include "base/text_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
}

}  // namespace
