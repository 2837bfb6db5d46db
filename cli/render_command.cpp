// pvconv-cli render: a pattern or a drawing as a picture.
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/picture_module.h"
#include "cli/render.h"

// Checks run cheapest first. A badly named picture is a usage error (kExitUsage) before the input
// is touched. An irregular input, a drawing that cannot be loaded, or a picture that cannot be
// written each report on io.err and give kExitSomeFailed. Only full success prints the summary
// line on io.out.
int RunRender(const RenderOptions& options, const CliIo& io) {
    PictureFormat format;
    if (!PictureFormatFor(options.output, format)) {
        ReportError(io.err, "the picture must be named *.svg, *.png or *.pdf, not '%s'",
                    options.output.c_str());
        return kExitUsage;
    }
    if (RefuseNonRegularInput(options.input, io.err)) return kExitSomeFailed;
    std::vector<Polyline> plines;
    std::string error;
    if (LoadRenderInput(options.input, plines, error, options.whole) != 0) {
        ReportError(io.err, "cannot render '%s': %s", options.input.c_str(), error.c_str());
        return kExitSomeFailed;
    }
    PictureOptions picture;
    // The picture's size is taken from the options as given, and the summary line prints the same
    // width and height.
    picture.width = options.width;
    picture.height = options.height;
    if (WritePictureWithModule(plines, picture, format, options.output, error) != 0) {
        ReportError(io.err, "cannot write '%s': %s", options.output.c_str(), error.c_str());
        return kExitSomeFailed;
    }
    std::fprintf(io.out, "%s: drawn into '%s' (%dx%d)\n", options.input.c_str(),
                 options.output.c_str(), options.width, options.height);
    return kExitOk;
}
