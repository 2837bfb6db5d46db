// How every picture of a pattern looks, whoever draws it (the GUI preview into a device
// context, pvconv-cli render into PNG, SVG or PDF): the colour of each pen, the start and end
// marks on the stitching path and the legend that explains the colours.
#pragma once

#include <array>

#include "pattern/preview.h"

struct PictureColour {
    unsigned char r, g, b;
};

constexpr PictureColour kPictureBackground{255, 255, 255};

constexpr PictureColour PenColour(PreviewPen pen) {
    switch (pen) {
        case PreviewPen::kBlack:
            return {0, 0, 0};
        case PreviewPen::kRed:
            return {255, 0, 0};
        case PreviewPen::kCyan:
            return {0, 255, 255};
        case PreviewPen::kGreen:
            return {0, 255, 0};
    }
    return {0, 0, 0};
}

// The first and the last point of the stitching path are marked with filled dots.
constexpr PictureColour kStartMarkColour{0, 255, 0};
constexpr PictureColour kEndMarkColour{255, 0, 0};
constexpr int kMarkRadius = 3;
// Where the end's mark would lie under the start's dot (a closed path), it is drawn this much
// larger, before the dot: a ring around it, so that both stay visible.
constexpr int kRingWidth = 3;

// The legend's box: padding inside its frame (and between the frame and the picture's edge),
// the length of each row's sample stroke and the gap between that stroke and its text.
constexpr double kLegendPadding = 6.0;
constexpr double kLegendStroke = 18.0;
constexpr double kLegendGap = 6.0;

// One row of the legend: a short stroke in the pen's colour and what it means.
struct LegendEntry {
    PreviewPen pen;
    const char* text;
};

constexpr std::array<LegendEntry, 4> kLegend{{
    {PreviewPen::kBlack, "stitched"},
    {PreviewPen::kRed, "left out"},
    {PreviewPen::kCyan, "jump"},
    {PreviewPen::kGreen, "tie-off"},
}};
