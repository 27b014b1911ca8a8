// Small helpers of the dialog window tests: controls by identifier, typing, and
// list and radio events as the user's actions send them.
#pragma once

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>

template <class T>
T* ctl(wxWindow* d, int id) {
    T* c = dynamic_cast<T*>(d->FindWindow(id));
    EXPECT_NE(c, nullptr) << "no control " << id;
    return c;
}

inline wxTextCtrl* field(wxWindow* d, int id) { return ctl<wxTextCtrl>(d, id); }
inline std::string fieldtext(wxWindow* d, int id) { return field(d, id)->GetValue().utf8_string(); }
// Replaces a field's text as typing does (the text-changed event is sent).
inline void type(wxWindow* d, int id, const std::string& text) {
    field(d, id)->SetValue(wxString::FromUTF8(text));
}
// Replaces a field's text without an event (for fields that only OK reads).
inline void fill(wxWindow* d, int id, const std::string& text) {
    field(d, id)->ChangeValue(wxString::FromUTF8(text));
}

// Selects list line n (-1: none) and sends the selection event.
inline void selectline(wxWindow* d, int id, int n, wxEventType what = wxEVT_LISTBOX) {
    wxListBox* list = ctl<wxListBox>(d, id);
    if (n < 0) {
        for (int i = 0; i < int(list->GetCount()); ++i) list->Deselect(i);
    } else {
        list->SetSelection(n);
    }
    wxCommandEvent event(what, id);
    event.SetEventObject(list);
    event.SetInt(n);
    list->ProcessWindowEvent(event);
}

inline std::string line(wxWindow* d, int id, int n) {
    return ctl<wxListBox>(d, id)->GetString(n).utf8_string();
}

// Clicks a radio button as the user does.
inline void pressradio(wxWindow* d, int id) {
    wxRadioButton* r = ctl<wxRadioButton>(d, id);
    r->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(r);
    event.SetInt(1);
    r->ProcessWindowEvent(event);
}
