// The whole-drawing conversion of one DXF file of a folder, in the shape the batch and the
// command-line tool use for the default conversion: a record whose first polyline is the
// path, and the outcome of the conversion.
#pragma once

#include <string>

#include "dxf/dxf_lib.h"
#include "pattern/conversion.h"
#include "whole/whole_conversion.h"

// Sets record.patternname from the file name and converts dir + separator + filename as a
// whole drawing: on success record.plines holds the one path (outcome kSuccess, or kIssues
// when the drawing ends before its EOF line); otherwise
// the outcome is kFailed with whole.failure as the result's failure. whole receives the
// figures of the conversion either way; its path moves into the record.
ConversionResult ConvertWholeDxfFile(const std::string& dir, const std::string& filename,
                                     const WholeOptions& options, DxfLib& record,
                                     WholeResult& whole);

// The same for any format of drawing: read converts the file at a path as a whole drawing.
using WholeFileReader = int (*)(const std::string& path, const WholeOptions& options,
                                WholeResult& whole);
ConversionResult ConvertWholeRecordWith(WholeFileReader read, const std::string& dir,
                                        const std::string& filename, const WholeOptions& options,
                                        DxfLib& record, WholeResult& whole);
