// The picture module: WritePicture of cli/picture.h with cairo and the libraries it pulls in
// (fonts, images, X), built as a module of its own that pvconv-cli loads only when render
// draws a picture. Every other command starts without loading them.
#pragma once

#include <string>
#include <vector>

#include "cli/picture_options.h"
#include "dxf/geometry.h"

// The module's one entry: WritePicture under a name that dlsym finds.
#define PVCONV_PICTURE_ENTRY "pvconv_write_picture"
using WritePictureEntry = int (*)(const std::vector<Polyline>& plines,
                                  const PictureOptions& options, PictureFormat format,
                                  const std::string& path, std::string& error);

// Writes the picture through the module, loaded on the first call from where it is installed
// next to the program (PVCONV_PICTURE_MODULE, relative to the running program's folder).
// -1 with error set when the module cannot be loaded or the picture cannot be written.
int WritePictureWithModule(const std::vector<Polyline>& plines, const PictureOptions& options,
                           PictureFormat format, const std::string& path, std::string& error);
