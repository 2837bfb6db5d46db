// Writing a converted drawing as a pattern file (".pvp"); the layout is in
// base/pattern_format.h.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/pattern_format.h"
#include "base/point.h"
#include "dxf/dxf_lib.h"

// The bytes of a pattern file holding points (x and y narrowed to 32-bit floats), name and
// comments, appended to bytes. Fails with kDoesNotFit ("A coordinate does not fit a pattern
// file", "Pattern too large for a pattern file") when a coordinate is not finite or too large
// for a float, or a chunk would outgrow its 32-bit size field; bytes is then unchanged.
Failure EncodePattern(const std::vector<Point>& points, const std::string& name,
                      const std::string& comments, std::string& bytes);

// Writes points and comments to path as a pattern under the given name. Fails silently
// (kNothingToWrite, empty message) when there is no point, with a log line otherwise; the
// failure's message is that log line. Each log line starts with logname, the caller's name
// for the writer, as NamedLogLine writes it. The file is written to
// a temporary file beside path and renamed over it only when every write, the flush and the
// close succeeded, so a failure never leaves a partial file and never damages an existing
// one. log may be null.
Failure WritePatternFile(const std::vector<Point>& points, const std::string& comments,
                         const std::string& path, const std::string& name, std::FILE* log,
                         const std::string& logname);
// The same for record.plines[0] and record.comments.
Failure WritePatternFile(const DxfLib& record, const std::string& path, const std::string& name,
                         std::FILE* log, const std::string& logname);
