#include "pattern/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace {

TEST(PatternName, Normalisation) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"  Flower  ", "Flower"},
        {"\t\n\v\f\rRose\r\n", "Rose"},
        {std::string(40, 'a'), std::string(30, 'a')},
        // Character 30 is a blank: the cut leaves it at the end, where it is trimmed.
        {std::string(29, 'b') + " cdef", std::string(29, 'b')},
        {"   ", ""},
        {"", ""},
        // Leading blanks do not count towards the 30 bytes.
        {"  " + std::string(30, 'c') + "d", std::string(30, 'c')},
        // A two-byte character across the limit is dropped whole.
        {std::string(29, 'e') + "\xC3\xA9" + "x", std::string(29, 'e')},
        {std::string(28, 'e') + "\xC3\xA9" + "x", std::string(28, 'e') + "\xC3\xA9"},
        // A four-byte character starting at byte 28.
        {std::string(27, 'f') + "\xF0\x9F\x98\x80" + "g", std::string(27, 'f')},
        // Bytes that are not UTF-8 are cut where they stand.
        {std::string(29, 'h') + "\xA9\xA9\xA9", std::string(29, 'h') + "\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, NormalizePatternName(c.in)) << "input '" << c.in << "'";
    }
}

TEST(PatternName, FromFileName) {
    EXPECT_EQ("Flower", PatternNameFromFileName("Flower.DXF"));
    EXPECT_EQ("a.b", PatternNameFromFileName("a.b.dxf"));
    EXPECT_EQ("x", PatternNameFromFileName("x.Dxf"));
}

TEST(PathSeparator, SlashAnywhereElseBackslash) {
    EXPECT_EQ("/", PathSeparatorFor("D:/quilts"));
    EXPECT_EQ("/", PathSeparatorFor("C:\\mixed/dir"));
    EXPECT_EQ("\\", PathSeparatorFor("C:\\out"));
    EXPECT_EQ("\\", PathSeparatorFor(""));
}

TEST(Extension, LongerThanTheExtensionAndAnyCase) {
    struct Case {
        const char* name;
        bool dxf;
    };
    const Case cases[] = {{"a.DXF", true}, {"b.dxf", true},      {"c.Dxf", true},
                          {".dxf", false}, {"x.dxf.bak", false}, {"dxf", false},
                          {"ydxf", false}, {"z.dxe", false},     {"\xE9.dxf", true}};
    for (const Case& c : cases) EXPECT_EQ(c.dxf, HasExtensionNoCase(c.name, ".dxf")) << c.name;
}

TEST(ListDirectory, AllEntriesButDotAndDotDot) {
    TempDir dir;
    WriteFileBytes(dir / "a.DXF", "");
    WriteFileBytes(dir / ".dxf", "");
    ASSERT_EQ(0, mkdir((dir / "d.dxf").c_str(), 0755));
    std::vector<std::string> names;
    ASSERT_EQ(0, ListDirectory(dir.path(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{".dxf", "a.DXF", "d.dxf"}), names);
    EXPECT_EQ(-1, ListDirectory(dir / "missing", names));
    EXPECT_TRUE(names.empty());
}

}  // namespace
