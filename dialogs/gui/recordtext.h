// Text of the structure records shown in dialog fields: UTF-8 as a rule, but
// text read from older files may hold single-byte characters, which are shown
// as Latin-1 rather than dropped.
#pragma once

#include <wx/string.h>

inline wxString recordtext(const char* text) {
    wxString s = wxString::FromUTF8(text);
    if (s.empty() && text && *text) s = wxString(text, wxConvISO8859_1);
    return s;
}
