/*
 * Chooses a picture format from a file name's extension, in any letter case.
 */
#include "cli/picture_options.h"

#include "pattern/file_names.h"

bool PictureFormatFor(const std::string& path, PictureFormat& format) {
    static const struct {
        const char* extension;
        PictureFormat format;
    } kExtensions[] = {{".png", PictureFormat::kPng},
                       {".svg", PictureFormat::kSvg},
                       {".pdf", PictureFormat::kPdf}};
    for (const auto& known : kExtensions) {
        // The first listed extension that matches sets format; a name with none leaves format
        // unchanged.
        if (HasExtensionNoCase(path, known.extension)) {
            format = known.format;
            return true;
        }
    }
    return false;
}
