// The picture module's entry (cli/picture_module.h); everything else in the module is hidden.
#include "cli/picture_module.h"

#include "cli/picture.h"

extern "C" __attribute__((visibility("default"))) int pvconv_write_picture(
    const std::vector<Polyline>& plines, const PictureOptions& options, PictureFormat format,
    const std::string& path, std::string& error) {
    return WritePicture(plines, options, format, path, error);
}

// The check that the entry keeps the loader's type.
[[maybe_unused]] static constexpr WritePictureEntry kEntry = pvconv_write_picture;
