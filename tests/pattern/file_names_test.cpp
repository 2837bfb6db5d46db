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

TEST(PatternName, NumberedNameReplacesTheLastBytesOnACharacterBoundary) {
    struct Case {
        std::string name;
        unsigned number;
        std::string out;
    };
    const Case cases[] = {
        {"Flower", 2, "Flower-2"},
        {"", 3, "-3"},
        {std::string(30, 'a'), 2, std::string(28, 'a') + "-2"},
        {std::string(30, 'a'), 10, std::string(27, 'a') + "-10"},
        {std::string(28, 'a'), 2, std::string(28, 'a') + "-2"},
        // A two-byte character across the new end is dropped whole.
        {std::string(27, 'e') + "\xC3\xA9" + "x", 2, std::string(27, 'e') + "-2"},
        {std::string(26, 'e') + "\xC3\xA9" + "xy", 2, std::string(26, 'e') + "\xC3\xA9" + "-2"},
        // A blank the cut leaves at the end goes: "-2" never stands after a space.
        {std::string(27, 'b') + " cd", 2, std::string(27, 'b') + "-2"},
    };
    for (const Case& c : cases) {
        const std::string numbered = NumberedName(c.name, c.number, kPatternNameBytes);
        EXPECT_EQ(c.out, numbered) << "name '" << c.name << "', " << c.number;
        EXPECT_LE(numbered.size(), kPatternNameBytes);
    }
}

TEST(PatternName, DistinctNamesInTheOrderGiven) {
    const auto numbered = [](const std::string& name, unsigned number) {
        return NumberedName(name, number, kPatternNameBytes);
    };
    struct Case {
        const char* what;
        std::vector<std::string> wanted;
        std::vector<std::string> names;
        std::vector<std::size_t> takenby;  // kNoIndex: the wanted name
    };
    constexpr std::size_t kOwn = DistinctName::kNoIndex;
    const Case cases[] = {
        {"all different", {"a", "b", "c"}, {"a", "b", "c"}, {kOwn, kOwn, kOwn}},
        {"three alike", {"a", "b", "a", "a"}, {"a", "b", "a-2", "a-3"}, {kOwn, kOwn, 0, 0}},
        // A drawing named a-2 keeps its name; the second "a" takes the next number.
        {"a number that is another's name",
         {"a", "a", "a-2"},
         {"a", "a-3", "a-2"},
         {kOwn, 0, kOwn}},
        // Cut to 28 bytes for "-2", two long names would meet in one numbered name.
        {"numbered names that meet after the cut",
         {std::string(30, 'x'), std::string(30, 'x'), std::string(29, 'x') + "y",
          std::string(29, 'x') + "y"},
         {std::string(30, 'x'), std::string(28, 'x') + "-2", std::string(29, 'x') + "y",
          std::string(28, 'x') + "-3"},
         {kOwn, 0, kOwn, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DistinctName> names = DistinctNames(c.wanted, numbered);
        ASSERT_EQ(c.wanted.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(c.names[i], names[i].name) << i;
            EXPECT_EQ(c.takenby[i], names[i].takenby) << i;
        }
    }
}

TEST(PatternName, DistinctNamesLeaveNamesThatBelongElsewhere) {
    // "b" belongs to output 2 outside the wanted names; output 2 itself may keep it.
    const auto taken = [](std::size_t, const std::string& name) {
        return name == "b" ? std::size_t{2} : DistinctName::kNoIndex;
    };
    const std::vector<DistinctName> names = DistinctNames(
        {"b", "a", "b"},
        [](const std::string& name, unsigned number) { return NumberedName(name, number, 30); },
        taken);
    EXPECT_EQ("b-2", names[0].name);
    EXPECT_EQ(2u, names[0].takenby);
    EXPECT_EQ("a", names[1].name);
    EXPECT_EQ("b", names[2].name);
    EXPECT_EQ(DistinctName::kNoIndex, names[2].takenby);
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
