/*
 * Turns one drawing of a folder into a record through a whole-drawing reader. The record's name is
 * set and its polylines cleared first. On success the single path moves into the first polyline;
 * on failure the reader's failure is copied into the result.
 */
#include "whole/whole_record.h"

#include "pattern/file_names.h"

ConversionResult ConvertWholeDxfFile(const std::string& dir, const std::string& filename,
                                     const WholeOptions& options, DxfLib& record,
                                     WholeResult& whole) {
    return ConvertWholeRecordWith(ConvertWholeFile, dir, filename, options, record, whole);
}

ConversionResult ConvertWholeRecordWith(WholeFileReader read, const std::string& dir,
                                        const std::string& filename, const WholeOptions& options,
                                        DxfLib& record, WholeResult& whole) {
    ConversionResult result;
    record.patternname = PatternNameFromFileName(filename);
    // Cleared before reading, so a failed conversion leaves none of an earlier record's polylines
    // behind.
    record.plines.clear();
    record.combinelastlines.clear();
    if (read(dir + PathSeparatorFor(dir) + filename, options, whole) != 0) {
        result.outcome = ConversionOutcome::kFailed;
        result.failure = whole.failure;
        return result;
    }
    record.plines.emplace_back();
    record.plines[0].ps = std::move(whole.path);
    result.outcome = ConversionOutcome::kSuccess;
    // The argument is true when the drawing reached its end mark.
    NoteCutShort(!whole.cutshort, result);
    return result;
}
