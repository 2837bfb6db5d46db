// Drawings that stop short of their end: the data ends before the EOF line, or a read fails
// part of the way. What was read may still be converted, but the outcome never claims the
// whole drawing: a drawing without its EOF line converts with possible issues, a read error
// fails it, in the default and the whole-drawing mode alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pattern/conversion.h"
#include "support/temp_dir.h"
#include "svg/svg_conversion.h"
#include "whole/whole_record.h"

namespace {

// A 10 x 10 square of four LINEs.
std::string SquareEntities() {
    std::string text;
    const int corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(corners[i][0]) + "\n20\n" +
                std::to_string(corners[i][1]) + "\n11\n" + std::to_string(corners[i + 1][0]) +
                "\n21\n" + std::to_string(corners[i + 1][1]) + "\n";
    }
    return text;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(CutShort, ADrawingWithoutItsEofLineConvertsWithPossibleIssues) {
    const std::string start = "0\nSECTION\n2\nENTITIES\n" + SquareEntities();
    const struct {
        const char* name;
        std::string text;
        bool cutshort;
    } cases[] = {
        {"complete", start + "0\nENDSEC\n0\nEOF\n", false},
        {"ends inside ENTITIES", start, true},
        {"ends inside an entity", start + "0\nLINE\n8\n0\n10\n5", true},
        {"ends right after the ENDSEC of ENTITIES", start + "0\nENDSEC\n", true},
        {"trailing garbage after EOF", start + "0\nENDSEC\n0\nEOF\ngarbage\n\x01\x02 LINE\n",
         false},
        {"EOF without a final line end", start + "0\nENDSEC\n0\nEOF", false},
        {"CRLF line ends, complete", WithCrLf(start + "0\nENDSEC\n0\nEOF\n"), false},
        {"CRLF line ends, cut short", WithCrLf(start), true},
        // The default reader reads past the EOF line looking for the LINE's groups.
        {"a last LINE without its end point", start + "0\nLINE\n10\n0\n20\n0\n0\nEOF\n", false},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        std::FILE* file = std::fopen((dir / "d.dxf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), file);
        std::fclose(file);

        DxfLib record;
        record.trace = TraceSink();
        const ConversionResult plain = ConvertDxfFile(dir.path(), "d.dxf", record);
        DxfLib wholerecord;
        WholeResult figures;
        const ConversionResult whole =
            ConvertWholeDxfFile(dir.path(), "d.dxf", WholeOptions(), wholerecord, figures);
        const ConversionOutcome expected =
            c.cutshort ? ConversionOutcome::kIssues : ConversionOutcome::kSuccess;
        const std::string issue = c.cutshort ? kCutShortIssue : "";
        for (const ConversionResult* result : {&plain, &whole}) {
            const char* mode = result == &plain ? "default" : "whole";
            EXPECT_EQ(result->outcome, expected) << c.name << ", " << mode;
            EXPECT_EQ(result->issue, issue) << c.name << ", " << mode;
            EXPECT_TRUE(result->failure.ok()) << c.name << ", " << mode;
        }
        // What was read is kept: the square.
        ASSERT_EQ(record.plines.size(), 1u) << c.name;
        EXPECT_EQ(record.plines[0].ps.size(), 5u) << c.name;
        ASSERT_EQ(wholerecord.plines.size(), 1u) << c.name;
        EXPECT_GE(wholerecord.plines[0].ps.size(), 5u) << c.name;
    }
}

// A stream that hands out text up to failat bytes and then fails with EIO; without failat it
// ends where text ends.
struct FailingSource {
    std::string text;
    std::size_t at = 0;
    std::size_t failat = std::string::npos;
};

std::FILE* OpenFailing(FailingSource& source) {
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& s = *static_cast<FailingSource*>(cookie);
        const std::size_t end = std::min(s.text.size(), s.failat);
        if (s.at >= end) {
            if (s.failat == std::string::npos) return 0;
            errno = EIO;
            return -1;
        }
        const std::size_t n = std::min(size, end - s.at);
        std::memcpy(buffer, s.text.data() + s.at, n);
        s.at += n;
        return static_cast<ssize_t>(n);
    };
    return fopencookie(&source, "r", io);
}

TEST(ReadErrors, AReadErrorPartOfTheWayFailsTheDrawing) {
    std::string entities;
    for (int i = 0; i < 2000; ++i) entities += SquareEntities();
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    for (const std::size_t failat : {std::string::npos, text.size() / 2, std::size_t{0}}) {
        const bool fails = failat != std::string::npos;
        {
            FailingSource source{text, 0, failat};
            DxfLib lib;
            lib.trace = TraceSink();
            const Failure failure = lib.ParseStream(OpenFailing(source));
            EXPECT_EQ(failure.failed(), fails) << failat << ": " << failure.message;
            if (fails) {
                EXPECT_EQ(failure.code, FailureCode::kCannotRead) << failat;
                EXPECT_EQ(failure.syserror, EIO) << failat;
            }
        }
        {
            FailingSource source{text, 0, failat};
            std::FILE* stream = OpenFailing(source);
            WholeResult result;
            EXPECT_EQ(ConvertWholeDrawing(stream, WholeOptions(), result), fails ? -1 : 0)
                << failat;
            std::fclose(stream);
            if (fails) {
                EXPECT_NE(result.failure.message.find("cannot read the drawing: "),
                          std::string::npos)
                    << failat << ": " << result.failure.message;
                EXPECT_TRUE(result.path.empty()) << failat;
            }
        }
    }
}

// An SVG drawing is read straight into the XML parser's buffer, in blocks when its size is
// not known (as here): a read that fails at the start or part of the way fails it with the
// system's reason, before anything is parsed.
TEST(ReadErrors, AReadErrorPartOfTheWayFailsAnSvgDrawing) {
    std::string paths;
    for (int i = 0; i < 3000; ++i)
        paths += "<path d='M0 0 L10 0 L10 10 L0 10 Z' fill='none' stroke='black'/>\n";
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>\n" + paths + "</svg>\n";
    for (const std::size_t failat : {std::string::npos, text.size() / 2, std::size_t{0}}) {
        const bool fails = failat != std::string::npos;
        FailingSource source{text, 0, failat};
        std::FILE* stream = OpenFailing(source);
        WholeResult result;
        EXPECT_EQ(ConvertSvgStream(stream, WholeOptions(), result), fails ? -1 : 0) << failat;
        std::fclose(stream);
        if (fails) {
            EXPECT_EQ(result.failure.code, FailureCode::kCannotRead) << failat;
            EXPECT_EQ(result.failure.syserror, EIO) << failat;
            EXPECT_NE(result.failure.message.find("cannot read the drawing: "), std::string::npos)
                << failat << ": " << result.failure.message;
            EXPECT_TRUE(result.path.empty()) << failat;
        } else {
            EXPECT_FALSE(result.path.empty());
        }
    }
}

}  // namespace
