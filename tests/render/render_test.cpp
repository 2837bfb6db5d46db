#include "cli/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace {

const std::string kData = PVCONV_TEST_DATA;
const std::string kDrawing = kData + "/render/bridged_paths.dxf";

// The RGB pixels of a PNG file, or an empty vector when it cannot be read.
std::vector<unsigned char> DecodePng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

int RunCli(const std::string& arguments) {
    const std::string command = std::string(PVCONV_BIN_DIR) + "/pvconv-cli " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Render, DrawingMatchesTheGoldenSvgExactly) {
    std::vector<Polyline> plines;
    std::string error;
    ASSERT_EQ(0, LoadRenderInput(kDrawing, plines, error)) << error;
    ASSERT_EQ(2u, plines.size()) << "the bridged path and the separate red one";
    EXPECT_EQ(ReadFileBytes(kData + "/render/bridged_paths_400x300.svg"), RenderSvg(plines, 400, 300));
}

TEST(Render, DrawingMatchesTheGoldenPngPixelForPixel) {
    std::vector<Polyline> plines;
    std::string error;
    ASSERT_EQ(0, LoadRenderInput(kDrawing, plines, error)) << error;
    int width = 0, height = 0;
    const auto golden = DecodePng(kData + "/render/bridged_paths_400x300.png", width, height);
    ASSERT_EQ(400, width);
    ASSERT_EQ(300, height);
    EXPECT_TRUE(golden == RenderPixels(plines, 400, 300));
}

TEST(Render, CommandWritesBothFormats) {
    TempDir dir;
    ASSERT_EQ(0, RunCli("render '" + kDrawing + "' -o '" + (dir / "a.svg") + "' --size 400x300"));
    EXPECT_EQ(ReadFileBytes(kData + "/render/bridged_paths_400x300.svg"), ReadFileBytes(dir / "a.svg"));
    ASSERT_EQ(0, RunCli("render '" + kDrawing + "' -o '" + (dir / "a.PNG") + "' --size 400x300"));
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const auto written = DecodePng(dir / "a.PNG", w1, h1);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == DecodePng(kData + "/render/bridged_paths_400x300.png", w2, h2));
}

TEST(Render, PatternFilesShowTheirMarkersAsBridges) {
    TempDir dir;
    // Three points with a DASH marker between the last two: a black and a cyan line.
    std::string bytes = "StitchV2        " + std::string(8, '\0');
    bytes += FromHex("04 00 00 00 01 00 00 00 50 07 00 00 00 10 00 00 00");
    bytes += FromHex("00 00 00 00 00 00 00 00 00 00 20 41 00 00 00 00");  // (0,0) (10,0)
    bytes += FromHex("00 E0 2B 46 00 E0 2B 46 00 00 20 41 00 00 20 41");  // marker, (10,10)
    bytes += FromHex("01 00 00 00 00 00 00 00");
    WriteFileBytes(dir / "p.pvp", bytes);
    std::vector<Polyline> plines;
    std::string error;
    ASSERT_EQ(0, LoadRenderInput(dir / "p.pvp", plines, error)) << error;
    const std::string svg = RenderSvg(plines, 200, 200);
    EXPECT_NE(std::string::npos, svg.find("stroke=\"#000000\""));
    EXPECT_NE(std::string::npos, svg.find("stroke=\"#00ffff\""));
    EXPECT_NE(std::string::npos, svg.find("fill=\"#00ff00\""));
}

TEST(Render, BadInputsAndOptions) {
    TempDir dir;
    WriteFileBytes(dir / "notes.txt", "not a drawing");
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"render '" + (dir / "missing.dxf") + "' -o '" + (dir / "x.svg") + "'", 1},
        {"render '" + (dir / "notes.txt") + "' -o '" + (dir / "x.svg") + "'", 1},
        {"render '" + kDrawing + "' -o '" + (dir / "x.gif") + "'", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "x.svg") + "' --size 0x10", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "x.svg") + "' --size 800", 2},
        {"render '" + kDrawing + "'", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "missing/x.png") + "'", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, RunCli(c.arguments)) << c.arguments;
    EXPECT_FALSE(FileExists(dir / "x.svg"));
    EXPECT_FALSE(FileExists(dir / "x.gif"));
}

}  // namespace
