/*
 * Turns a core failure into a short reason for the user. When an errno is set, its system text is
 * used. Otherwise the message is used, with a leading routine prefix and a trailing mention of one
 * of the given paths removed.
 */
#include "session/plain_reason.h"

#include <cstring>

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string PlainReason(const Failure& failure, const std::vector<std::string>& paths) {
    if (failure.syserror != 0) return std::strerror(failure.syserror);
    std::string reason = failure.message;
    // "Class::Routine() what": the routine is for the log's reader.
    const std::size_t call = reason.find("() ");
    // The prefix is cut only when "::" comes before "() " and no space comes earlier. For example,
    // "Reader::Open() cannot open: 'a.dxf'" with path a.dxf becomes "cannot open".
    if (call != std::string::npos && reason.rfind("::", call) != std::string::npos &&
        reason.find(' ') > call) {
        reason.erase(0, call + 3);
    }
    for (const std::string& path : paths) {
        // The quoted form is tried before the bare one, and the first match ends the search.
        for (const std::string& named : {": '" + path + "'", ": " + path}) {
            if (!path.empty() && EndsWith(reason, named)) {
                reason.erase(reason.size() - named.size());
                return reason;
            }
        }
    }
    return reason;
}
