#include "ui/msgdialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "core/appstate.h"  // globs.appname
#include "ui/fitcontent.h"   // growtotitle

namespace {

// Texts wrap at this width.
constexpr int kWrapWidth = 440;

wxArtID art(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Info: return wxART_INFORMATION;
    case MsgIcon::Warning: return wxART_WARNING;
    case MsgIcon::Error: return wxART_ERROR;
    case MsgIcon::Question: return wxART_QUESTION;
    default: return wxArtID();
    }
}

}  // namespace

wxString MsgDialog::titlefor(const std::string& caption) {
    if (!caption.empty()) return wxString::FromUTF8(caption);
    return wxString::FromUTF8(globs.appname.empty() ? std::string("TESSARO") : globs.appname);
}

MsgDialog::MsgDialog(wxWindow* parent, const std::string& text, const std::string& caption,
                     Buttons buttons, MsgIcon icon)
    : wxDialog(parent, wxID_ANY, titlefor(caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      text_(wxString::FromUTF8(text)),
      buttons_(buttons),
      icon_(icon) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    wxArtID id = art(icon);
    if (!id.empty()) {
        wxBitmap bmp = wxArtProvider::GetBitmap(id, wxART_MESSAGE_BOX);
        if (bmp.IsOk()) body->Add(new wxStaticBitmap(this, wxID_ANY, bmp), 0, wxALL, 10);
    }
    auto* label = new wxStaticText(this, wxID_ANY, text_);
    label->Wrap(kWrapWidth);
    body->Add(label, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    top->Add(body, 1, wxEXPAND);

    long flags = buttons == Buttons::Ok         ? wxOK
                 : buttons == Buttons::OkCancel ? wxOK | wxCANCEL
                 : buttons == Buttons::YesNo    ? wxYES_NO
                                                : wxYES_NO | wxCANCEL;
    if (wxSizer* row = CreateStdDialogButtonSizer(flags)) top->Add(row, 0, wxEXPAND | wxALL, 8);
    for (int b : {wxID_YES, wxID_NO})
        Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { EndModal(b); }, b);
    // Escape and the close box: Cancel; OK for a box with nothing else. A
    // Yes/No question left so answers neither: its caller takes that as No,
    // or as leaving what asked.
    SetEscapeId(flags & (wxCANCEL | wxNO) ? wxID_CANCEL : wxID_OK);
    if (!(flags & wxCANCEL) && (flags & wxNO)) {
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_ESCAPE) EndModal(wxID_CANCEL);
            else e.Skip();
        });
    }
    int def = flags & wxYES ? wxID_YES : wxID_OK;
    if (auto* b = dynamic_cast<wxButton*>(FindWindow(def))) {
        b->SetDefault();
        b->SetFocus();
    }

    SetSizer(top);
    top->SetSizeHints(this);
    // As wide as the title needs.
    growtotitle(this);
    Centre();
}

Answer answerof(int id, Buttons buttons) {
    switch (id) {
    case wxID_YES: return Answer::Yes;
    case wxID_NO: return Answer::No;
    case wxID_OK: return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok
                                                                                : Answer::Cancel;
    default: return Answer::Cancel;
    }
}
