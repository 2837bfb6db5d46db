// The command line of pvconv-cli: options, help and usage errors.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "cli/cli_support.h"
#include "cli/commands.h"

namespace {

// The convert synopsis is printed in three places: for a usage error of convert, in the list shown
// when no command was recognised, and in the top-level help footer. Keep it in step with the
// options that RunCli adds to convert.
constexpr char kConvertUsage[] =
    "pvconv-cli convert [-o OUTDIR] [--json] [--trace] [-j N]\n"
    "                          [--whole [--tolerance T] [--no-retrace]] INPUT...";
constexpr char kProtectUsage[] =
    "pvconv-cli protect -o OUTDIR (--password-stdin | --password-file FILE) PATTERN...";
constexpr char kInfoUsage[] = "pvconv-cli info [--json] PATTERN...";
constexpr char kRenderUsage[] =
    "pvconv-cli render INPUT -o OUT.svg|OUT.png|OUT.pdf [--size WxH] [--whole]";

// Every command's help footer ends with this except info's, which has its own exit rule.
constexpr char kExitFooter[] =
    "Exit status: 0 when every file gave its result, 1 when any did not, 2 for a usage error.";

// Prints the message, then the usage of the command that was parsed, or all four synopses when
// usage is null, then where to find help. It returns kExitUsage, so callers can return its result
// directly.
int UsageError(std::FILE* err, const std::string& message, const char* usage,
               const std::string& helpcommand) {
    ReportError(err, "%s", message.c_str());
    if (usage) {
        std::fprintf(err, "Usage: %s\n", usage);
    } else {
        // The continuation lines are indented seven spaces so that each synopsis lines up under
        // the text after "Usage: ".
        std::fprintf(err, "Usage: %s\n       %s\n       %s\n       %s\n", kConvertUsage,
                     kProtectUsage, kInfoUsage, kRenderUsage);
    }
    std::fprintf(err, "Run '%s --help' for more information.\n", helpcommand.c_str());
    return kExitUsage;
}

// The first line of stream, without its line feed (and a carriage return before it, as a
// file saved on Windows has). Returns -1 on a read error.
int ReadFirstLine(std::FILE* stream, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') line += static_cast<char>(c);
    // Only a read error fails. End of file without a line feed still keeps what was read, so an
    // empty stream gives an empty line and 0.
    if (c == EOF && std::ferror(stream)) return -1;
    // The '\r' is dropped only when a line feed ended the line: "abc\r\n" gives "abc", but "abc\r"
    // at end of file stays "abc\r".
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return 0;
}

// The password from the first line of passwordfile, or of standard input when passwordfile
// is empty. A failure is reported on io.err.
int ReadPassword(const std::string& passwordfile, const CliIo& io, std::string& password) {
    // RunCli passes an empty name when --password-stdin was given.
    if (passwordfile.empty()) {
        if (ReadFirstLine(io.in, password) == 0) return 0;
        ReportError(io.err, "cannot read the password from standard input: %s",
                    std::strerror(errno));
        return -1;
    }
    std::FILE* file = std::fopen(passwordfile.c_str(), "rb");
    const int status = file ? ReadFirstLine(file, password) : -1;
    // errno is saved before fclose can change it; when fopen failed it holds fopen's reason.
    const int error = errno;
    if (file) std::fclose(file);
    if (status == 0) return 0;
    ReportError(io.err, "cannot read '%s': %s", passwordfile.c_str(), std::strerror(error));
    return -1;
}

// The largest width or height that --size accepts; the usage error quotes it too.
constexpr int kMaxPictureSide = 10000;

// "800x600" into its two numbers; -1 for anything else or sizes out of range.
int ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    // The first 'x' must have text on both sides, so "x600", "800x" and "800" fail. "8x6x4" splits
    // into "8" and "6x4", and the second part then fails the digit check.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return -1;
    const auto number = [](const std::string& digits, int& value) {
        // At most five plain digits keeps stoi in range and shuts out signs and spaces. The range
        // check then rejects "0" and "00000" as well as "10001".
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = std::stoi(digits);
        return value >= 1 && value <= kMaxPictureSide;
    };
    // When the width fails, the height is neither parsed nor assigned.
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height) ? 0 : -1;
}

}  // namespace

// Each option is bound to a local options struct, and after a successful parse the one parsed
// command is run. Protect is the fall-through, and its password is read here before RunProtect, so
// it never comes from the command line.
int RunCli(int argc, const char* const* argv, const CliIo& io) {
    CLI::App app(
        "Converts DXF drawings into pattern files, password-protects pattern files and "
        "shows what a pattern file holds.",
        "pvconv-cli");
    // With no command or two commands, parse throws, and the catch below turns that into a usage
    // error.
    app.require_subcommand(1);
    app.footer(std::string("Commands:\n  ") + kConvertUsage + "\n  " + kProtectUsage + "\n  " +
               kInfoUsage + "\n  " + kRenderUsage +
               "\nRun 'pvconv-cli COMMAND --help' for the options of a command.");

    ConvertOptions convertoptions;
    CLI::App* convert = app.add_subcommand("convert", "Convert DXF drawings into pattern files");
    convert
        ->add_option("-o,--output-dir", convertoptions.out_dir,
                     "Directory for the pattern files (default: the current directory)")
        ->type_name("OUTDIR");
    convert->add_flag("--json", convertoptions.json, "One JSON object per file and line");
    convert->add_flag("--trace", convertoptions.trace, "Write the reader's trace to stderr");
    // The option pointer is kept so that --tolerance and --no-retrace can be refused unless
    // --whole is given too.
    CLI::Option* whole = convert->add_flag(
        "--whole", convertoptions.whole,
        "Stitch the whole drawing: every curve and block in one path, jumps as DASH markers");
    convert
        ->add_option("--tolerance", convertoptions.tolerance,
                     "With --whole: largest distance of a stitch from its curve, in drawing "
                     "units (default: 1/10000 of the drawing's width + height)")
        ->type_name("T")
        ->check(CLI::PositiveNumber)
        ->needs(whole);
    convert
        ->add_flag("!--no-retrace", convertoptions.retrace,
                   "With --whole: jump between pieces instead of stitching back along lines")
        ->needs(whole);
    // hardware_concurrency may return 0, so the max keeps the default at 1 or more. It is set
    // before add_option so that the bound default is already in place.
    convertoptions.jobs = std::max(1u, std::thread::hardware_concurrency());
    convert
        ->add_option("-j,--jobs", convertoptions.jobs,
                     "Drawings converted at once (default: the number of processor cores); the "
                     "output is the same, in the same order, whatever the number")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u));
    convert
        ->add_option("INPUT", convertoptions.inputs,
                     "DXF or SVG files (SVG always as whole drawings), or directories: every "
                     "entry ending in .dxf or .svg (any case), in name order")
        ->required();
    convert->footer(
        "A drawing that converts into one path, or into several (possible issues: the longest "
        "is kept), is saved as OUTDIR/NAME.pvp, NAME being its file name without the last 4 "
        "characters, trimmed and cut to 30 bytes. A drawing whose NAME an earlier one of the run "
        "has is saved as NAME-2.pvp, NAME-3.pvp, ... instead, and its line says so: no file of a "
        "run replaces another. One line per file on standard output.\n" +
        std::string(kExitFooter));

    ProtectOptions protectoptions;
    // These are kept outside ProtectOptions because they only pick where the password is read
    // from; RunCli reads it itself after parsing.
    bool passwordstdin = false;
    std::string passwordfile;
    CLI::App* protect =
        app.add_subcommand("protect", "Write password-protected copies of pattern files");
    protect->add_option("-o,--output-dir", protectoptions.out_dir, "Directory for the copies")
        ->type_name("OUTDIR")
        ->required();
    CLI::Option* fromstdin = protect->add_flag("--password-stdin", passwordstdin,
                                               "Read the password from the first line of stdin");
    // Giving both sources is refused by the parser; giving neither is only caught after parsing,
    // further down.
    protect
        ->add_option("--password-file", passwordfile,
                     "Read the password from the first line of FILE")
        ->type_name("FILE")
        ->excludes(fromstdin);
    protect->add_option("PATTERN", protectoptions.patterns, "Pattern files (.pvp)")->required();
    protect->footer(
        "The copies keep their file names; a pattern whose file name an earlier one of the run "
        "has, or whose copy would replace another pattern of the run, is saved as NAME-2.pvp, "
        "... instead, and its line says so. The password is read from standard input or from a "
        "file, never from the command line, where other users could see it.\n" +
        std::string(kExitFooter));

    InfoOptions infooptions;
    CLI::App* info = app.add_subcommand("info", "Show what pattern files hold");
    info->add_flag("--json", infooptions.json, "One JSON object per file and line");
    info->add_option("PATTERN", infooptions.patterns, "Pattern files (.pvp)")->required();
    info->footer(
        "Shows the magic generation, name, point count, bounding box, jump/tie-off markers, "
        "comments, number of password chunks (never a password) and whether the chunk "
        "sequence is well formed.\n"
        "Exit status: 0 when every file is a well-formed pattern file, 1 when any is not or "
        "cannot be read, 2 for a usage error.");

    RenderOptions renderoptions;
    // Kept as text and turned into numbers only once render is known to be the parsed command.
    std::string size = "800x600";
    CLI::App* render =
        app.add_subcommand("render", "Draw a pattern or a drawing as an SVG, PNG or PDF picture");
    render->add_option("INPUT", renderoptions.input, "A pattern file, a DXF or an SVG drawing")
        ->required();
    render->add_flag("--whole", renderoptions.whole,
                     "Convert a DXF drawing as convert --whole does (SVG drawings always are)");
    render
        ->add_option("-o,--output", renderoptions.output,
                     "The picture: OUT.svg, OUT.png or OUT.pdf")
        ->type_name("OUT")
        ->required();
    render->add_option("--size", size, "Picture size in pixels (default 800x600)")
        ->type_name("WxH");
    render->footer(
        "Draws what the confirmation page's preview shows: the stitching path in black, further "
        "paths in red, DASH bridges in cyan, DOT bridges in green, with a green dot where the "
        "stitching starts and a red dot where it ends, and a legend of the colours shown. A "
        "drawing "
        "is converted in memory first.\n" +
        std::string(kExitFooter));

    // CLI11 reports what it cannot parse by throwing; nothing below it throws.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 signals --help by throwing with a success exit code. The help then goes to io.out
        // and the status is 0, not a usage error.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            const std::string help = app.help();
            std::fwrite(help.data(), 1, help.size(), io.out);
            return kExitOk;
        }
        const char* usage = nullptr;
        std::string helpcommand = "pvconv-cli";
        // Finds the command that got as far as being parsed, so the error shows that command's
        // synopsis and "pvconv-cli COMMAND --help". When none was parsed, usage stays null and the
        // general list is printed.
        for (const auto& [command, synopsis] :
             {std::pair<CLI::App*, const char*>{convert, kConvertUsage},
              {protect, kProtectUsage},
              {info, kInfoUsage},
              {render, kRenderUsage}}) {
            if (!command->parsed()) continue;
            usage = synopsis;
            helpcommand += " " + command->get_name();
        }
        std::string message = e.what();
        // When no command was recognised and the first argument is not an option, it is taken as a
        // mistyped command. For example, "pvconv-cli conver a.dxf" reports "unknown command
        // 'conver'" instead of the parser's own message.
        if (!usage && argc > 1 && argv[1][0] != '-') {
            message = std::string("unknown command '") + argv[1] + "'";
        }
        return UsageError(io.err, message, usage, helpcommand);
    }

    if (convert->parsed()) return RunConvert(convertoptions, io);
    if (info->parsed()) return RunInfo(infooptions, io);
    if (render->parsed()) {
        // A bad --size is reported like any other usage error of render, with status 2 and nothing
        // drawn.
        if (ParseSize(size, renderoptions.width, renderoptions.height) != 0) {
            return UsageError(io.err,
                              "--size takes WIDTHxHEIGHT, each from 1 to " +
                                  std::to_string(kMaxPictureSide) + ", not '" + size + "'",
                              kRenderUsage, "pvconv-cli render");
        }
        return RunRender(renderoptions, io);
    }

    // Only protect can reach this point, since the other three commands have returned above.
    if (!passwordstdin && passwordfile.empty()) {
        return UsageError(io.err, "one of --password-stdin and --password-file is required",
                          kProtectUsage, "pvconv-cli protect");
    }
    // An empty name makes ReadPassword read standard input.
    const std::string fromfile = passwordstdin ? std::string() : passwordfile;
    // A password that cannot be read counts as a usage error: status 2, and nothing is protected.
    if (ReadPassword(fromfile, io, protectoptions.password) != 0) return kExitUsage;
    // An empty first line, or empty input, leaves the password empty. Refusing it here keeps
    // ProtectOptions' rule that RunProtect never gets an empty password.
    if (protectoptions.password.empty()) {
        ReportError(io.err, "the password is empty; give a password of at least one character");
        return kExitUsage;
    }
    return RunProtect(protectoptions, io);
}
