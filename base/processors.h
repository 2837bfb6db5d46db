// Whether a conversion may put part of its work on a second thread beside the caller's.
#pragma once

#include <functional>

// Whether this build can start threads at all: a web build without them cannot, and every
// conversion then runs on the caller's thread alone.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PVCONV_THREADS 0
#else
#define PVCONV_THREADS 1
#endif

// True when the machine has two processors or more: on a single one a second thread would only
// take turns with the first, and cost its start and hand-overs for nothing.
bool HasSecondProcessor();

// Runs aside() on a second thread while here() runs on the caller's, and returns once both
// are done; runs them one after the other on the caller's thread when there is no second
// processor or no thread to be had. aside must not throw.
void RunBeside(const std::function<void()>& aside, const std::function<void()>& here);
