// pvconv-cli: the headless companion of the converter. Each command is a plain function
// over explicit streams, so tests can run it in-process as well as through the binary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Exit statuses shared by every command.
constexpr int kExitOk = 0;          // every file gave its result
constexpr int kExitSomeFailed = 1;  // at least one file did not
constexpr int kExitUsage = 2;       // bad command line; nothing was done

struct CliIo {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

struct ConvertOptions {
    std::string out_dir = ".";
    bool json = false;
    bool trace = false;
    unsigned jobs = 1;                // drawings converted at once (the tool defaults to the cores)
    std::vector<std::string> inputs;  // DXF files and directories of DXF files
    // The whole-drawing mode: every curve and block of the drawing in one path.
    bool whole = false;
    double tolerance = 0.0;  // its chordal tolerance in drawing units; 0: relative to the size
    bool retrace = true;     // stitch back along lines instead of jumping
};

struct ProtectOptions {
    std::string out_dir;
    std::string password;  // never empty when RunProtect is called
    std::vector<std::string> patterns;
};

struct InfoOptions {
    bool json = false;
    std::vector<std::string> patterns;
};

struct RenderOptions {
    std::string input;   // a pattern file or a DXF drawing
    std::string output;  // .svg, .png or .pdf
    bool whole = false;  // convert a DXF drawing in the whole-drawing mode
    int width = 800;
    int height = 600;
};

// Parses the command line (argv[0] is the program name), runs the command and returns the
// exit status. Help goes to io.out, usage errors to io.err.
int RunCli(int argc, const char* const* argv, const CliIo& io);

int RunConvert(const ConvertOptions& options, const CliIo& io);
int RunProtect(const ProtectOptions& options, const CliIo& io);
int RunInfo(const InfoOptions& options, const CliIo& io);
int RunRender(const RenderOptions& options, const CliIo& io);
