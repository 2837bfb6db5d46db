// A failure reads two ways: the log line as the log has it, and a plain sentence for people.
#include "base/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Every case shares this one message, misspelling included, so the test shows that LogLine returns
// it unchanged while PlainSentence ignores it; only the code, line and system error number vary.
Failure With(FailureCode code, long line = 0, int syserror = 0) {
    Failure failure = MakeFailure(code, "Class::Routine() Unexpectidly the log's own words");
    failure.line = line;
    failure.syserror = syserror;
    return failure;
}

TEST(Failure, PlainSentenceSaysWhatWentWrongWithTheSystemsReasonAndTheLine) {
    const struct {
        Failure failure;
        const char* sentence;
    } cases[] = {
        {With(FailureCode::kCannotOpen, 0, ENOENT),
         "The file could not be opened: No such file or directory"},
        {With(FailureCode::kCannotOpen), "The file could not be opened"},
        {With(FailureCode::kCannotRead, 0, EISDIR), "The file could not be read: Is a directory"},
        {With(FailureCode::kNotADrawing, 3), "The file is not a DXF drawing"},
        {With(FailureCode::kEntity, 1207), "The drawing could not be read at line 1207"},
        {With(FailureCode::kEntity), "The drawing could not be read"},
        {With(FailureCode::kNoPath), "The drawing holds no lines to stitch"},
        {With(FailureCode::kNotFinite, 12),
         "The drawing holds a coordinate that is not a finite number at line 12"},
        {With(FailureCode::kNotAPattern), "The file is not a pattern file"},
        {With(FailureCode::kDamagedPattern), "The pattern file is damaged"},
        {With(FailureCode::kSameFile), "The copy would replace the pattern it is made from"},
        {With(FailureCode::kNothingToWrite), "There is no stitching path to save"},
        {With(FailureCode::kDoesNotFit), "The pattern does not fit a pattern file"},
        {With(FailureCode::kCannotCreate, 0, EROFS),
         "The pattern file could not be created: Read-only file system"},
        {With(FailureCode::kWriteFailed, 0, ENOSPC),
         "The pattern file could not be written: No space left on device"},
        {With(FailureCode::kEmptyFileName), "No file name was given"},
        {Failure(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure.PlainSentence(), c.sentence);
        // The log line stays the message, word for word, misspellings and all.
        EXPECT_EQ(c.failure.LogLine(), c.failure.message);
    }
}

// A caller's name gains "()" and a space before the text; an empty name leaves the text as it is.
TEST(Failure, NamedLogLineStartsWithTheCallersNameForTheRoutine) {
    EXPECT_EQ(NamedLogLine("Program::Save", "Wrote out 3 points\n"),
              "Program::Save() Wrote out 3 points\n");
    EXPECT_EQ(NamedLogLine("", "Wrote out 3 points\n"), "Wrote out 3 points\n");
}

}  // namespace
