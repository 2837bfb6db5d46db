// pvconv-cli render: a pattern or a drawing as a picture.
#include <cerrno>
#include <cstring>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/render.h"
#include "pattern/file_names.h"

int RunRender(const RenderOptions& options, const CliIo& io) {
    const bool svg = HasExtensionNoCase(options.output, ".svg");
    if (!svg && !HasExtensionNoCase(options.output, ".png")) {
        ReportError(io.err, "the picture must be named *.svg or *.png, not '%s'",
                    options.output.c_str());
        return kExitUsage;
    }
    std::vector<Polyline> plines;
    std::string error;
    if (LoadRenderInput(options.input, plines, error) != 0) {
        ReportError(io.err, "cannot render '%s': %s", options.input.c_str(), error.c_str());
        return kExitSomeFailed;
    }
    if (svg) {
        const std::string text = RenderSvg(plines, options.width, options.height);
        std::FILE* file = std::fopen(options.output.c_str(), "wb");
        bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        const int saved = errno;
        if (file && std::fclose(file) != 0) ok = false;
        if (!ok) {
            if (file) std::remove(options.output.c_str());
            ReportError(io.err, "cannot write '%s': %s", options.output.c_str(), std::strerror(saved));
            return kExitSomeFailed;
        }
    } else if (WritePng(plines, options.width, options.height, options.output, error) != 0) {
        ReportError(io.err, "cannot write '%s': %s", options.output.c_str(), error.c_str());
        return kExitSomeFailed;
    }
    std::fprintf(io.out, "%s: drawn into '%s' (%dx%d)\n", options.input.c_str(),
                 options.output.c_str(), options.width, options.height);
    return kExitOk;
}
