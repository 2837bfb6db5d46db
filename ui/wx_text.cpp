/*
 * ToWx and FromWx share one UTF-8 converter, so bytes that ToWx turns into private-use characters
 * FromWx turns back into the same bytes.
 */
#include "ui/wx_text.h"

#include <wx/strconv.h>

namespace {

const wxMBConv& ByteKeepingUtf8() {
    // Built once, on the first call.
    static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

}  // namespace

wxString ToWx(const std::string& text) {
    return wxString(text.data(), ByteKeepingUtf8(), text.size());
}

std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer bytes = text.mb_str(ByteKeepingUtf8());
    return std::string(bytes.data(), bytes.length());
}
