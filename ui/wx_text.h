// The one place where program text (std::string, UTF-8 bytes) becomes toolkit text and back.
//
// Bytes that are not valid UTF-8 (a file name written in Latin-1, say) are carried through
// the toolkit as private-use characters and come back as the same bytes, the way the
// toolkit itself names such files. So a listed file can always be opened again by the
// name the list box shows.
#pragma once

#include <wx/string.h>

#include <string>

wxString ToWx(const std::string& text);
std::string FromWx(const wxString& text);
