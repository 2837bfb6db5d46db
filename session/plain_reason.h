// A failure of the core in words for the person in front of the program: the system's reason
// when there is one, else the failure's log line without the routine that wrote it and the
// file it names (the person knows which file it was).
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"

// paths are the files the message may name at its end. Empty when the failure says nothing
// beyond its code.
std::string PlainReason(const Failure& failure, const std::vector<std::string>& paths);
