// The whole-drawing conversion of an SVG drawing: its shapes read by the SVG reader, then
// flattened, sized, placed and routed as every whole drawing is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "dxf/dxf_lib.h"
#include "pattern/conversion.h"
#include "svg/svg_reader.h"
#include "whole/whole_conversion.h"

// 0 and a path, or -1 with result.failure set (not a readable SVG drawing, a bound exceeded,
// nothing to stitch). A path whose data breaks off keeps what came before the fault and is
// counted as "path cut short" among the left-out elements.
int ConvertSvgMemory(const char* data, std::size_t size, const WholeOptions& options,
                     WholeResult& result, const SvgLimits& limits = SvgLimits());
int ConvertSvgFile(const std::string& path, const WholeOptions& options, WholeResult& result);
// The same for an opened file (read to its end, within the default bounds).
int ConvertSvgStream(std::FILE* file, const WholeOptions& options, WholeResult& result);

// True for a name ending in ".svg" in any letter case.
bool IsSvgName(const std::string& name);

// The whole-drawing conversion of dir + separator + filename into record, as
// ConvertWholeDxfFile does, reading it as SVG when its name says so and as DXF otherwise.
ConversionResult ConvertWholeDrawingFile(const std::string& dir, const std::string& filename,
                                         const WholeOptions& options, DxfLib& record,
                                         WholeResult& whole);
