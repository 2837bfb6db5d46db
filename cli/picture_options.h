// What a picture of pvconv-cli render looks like and the format it is written in, without the
// drawing code (cli/picture.h) and its libraries.
#pragma once

#include <string>

enum class PictureFormat { kPng, kSvg, kPdf };

// The format a picture file is written in, from its extension in any letter case
// (.png, .svg, .pdf). False when the name has none of them.
bool PictureFormatFor(const std::string& path, PictureFormat& format);

struct PictureOptions {
    int width = 800;
    int height = 600;
    bool legend = true;  // the legend of the pens shown, in the top left corner
};
