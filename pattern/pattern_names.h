// Checks on the name a pattern is saved under, made while the user can still change it.
#pragma once

#include <string>

// Why the (normalised) name cannot become a file name, or empty when it can.
std::string PatternNameProblem(const std::string& name);

// What the user should know about the name as typed: that it will be cut to 30 bytes, or
// that it cannot be used; empty when it is saved as it stands.
std::string PatternNameHint(const std::string& typed);
