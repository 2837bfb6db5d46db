#include "base/processors.h"

#include <thread>

bool HasSecondProcessor() {
    // 0 when the count is not known: then there is no telling that a second thread pays.
    static const bool second = std::thread::hardware_concurrency() >= 2;
    return second;
}
