// The names the program's log lines start with, which the programs hand to the core's writer
// and protection; the tests hand over the same and check the lines byte for byte.
#pragma once

inline constexpr char kWriterLogName[] = "VOVApp::WriteFile";
inline constexpr char kPasswordLogName[] = "VOVApp::SetPatternPassword";
