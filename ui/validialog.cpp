#include "ui/validialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <type_traits>
#include <utility>

#include "core/helppage.h"
#include "ui/fitcontent.h"
#include "ui/guiglobals.h"
#include "ui/validators.h"
#include "ui/widgets.h"

namespace {

HelpShower helpshower = nullptr;

// The first field the user types into, in the order the dialog made its
// controls (which is the order of its layout and of Tab): an editable text
// field that is shown and enabled; in a dialog without one, its first choice
// (a drop-down list, chosen from by the arrow keys). Radio buttons and check
// boxes are passed over: typed text would go nowhere there, and Enter would
// toggle a button instead of pressing OK.
template <class T>
T* firstof(wxWindow* parent) {
    for (wxWindow* w : parent->GetChildren()) {
        if (!w->IsShown() || !w->IsEnabled() || w->IsTopLevel()) continue;
        if (auto* t = dynamic_cast<T*>(w)) {
            if constexpr (std::is_same_v<T, wxTextCtrl>) {
                if (t->IsEditable()) return t;
            } else {
                return t;
            }
        }
        if (T* inner = firstof<T>(w)) return inner;
    }
    return nullptr;
}

wxWindow* firstfield(wxWindow* parent) {
    if (wxWindow* text = firstof<wxTextCtrl>(parent)) return text;
    return firstof<wxChoice>(parent);
}

void setvalidator(wxWindow* owner, int id, const wxValidator& v) {
    if (wxWindow* w = owner->FindWindow(id)) w->SetValidator(v);
}

void setgeneric(wxWindow* owner, int id, const wxGenericValidator& v) {
    wxWindow* w = owner->FindWindow(id);
    if (!w) return;
    w->SetValidator(v);
    w->GetValidator()->TransferToWindow();
}

void setlabel(wxWindow* owner, int id, const wxString& text) {
    wxWindow* w = owner->FindWindow(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) t->ChangeValue(text);
    else if (w) w->SetLabel(text);
}

wxSizer* captionedlist(wxWindow* parent, int captionid, int listid, const wxString& caption,
                       int height, int& width) {
    ensurelistfont();
    width = textwidth(parent, "x " + caption + "    x");
    auto* label = new wxStaticText(parent, captionid, caption, wxDefaultPosition,
                                   wxSize(width, -1), 0, "staticText");
    label->SetFont(listfont);
    wxString empty[1] = {wxString()};
    auto* list = new wxListBox(parent, listid, wxDefaultPosition, wxSize(width, height), 1, empty,
                               wxLB_SINGLE | wxLB_NEEDED_SB, wxDefaultValidator, "listBox");
    list->SetFont(listfont);
    // Vertical alignment has no meaning inside the vertical sizer, so only the
    // outer, horizontal one centres vertically.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxALL, 4);
    column->Add(list, 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    return row;
}

}  // namespace

void setshowhelp(HelpShower show) { helpshower = show; }

wxBoxSizer* addstdbuttons(wxWindow* parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> buttons[] = {
        {kIdHelp, "Help"}, {kIdCancel, "Cancel"}, {kIdOk, "OK"}};
    for (const auto& [id, label] : buttons)
        row->Add(new wxButton(parent, id, label, wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    return row;
}

wxBEGIN_EVENT_TABLE(Validialog, wxDialog)
    EVT_BUTTON(kIdHelp, Validialog::OnHelp)
wxEND_EVENT_TABLE()

Validialog::Validialog() = default;
Validialog::~Validialog() = default;

bool Validialog::Create(wxWindow* parent, const wxString& title, const std::string& key) {
    // Controls inside static boxes are children of the boxes: validate them too.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    if (!wxDialog::Create(parent, wxID_ANY, title, wxPoint(30, 30), wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE, "dialog"))
        return false;
    helppage_ = helppagename(key);
    SetCursor(cursors[CurArrow] ? *cursors[CurArrow] : wxCursor(wxCURSOR_ARROW));
    return true;
}

void Validialog::AddTextValidator(int id, wxString* var, int, int) {
    setvalidator(this, id, wxTextValidator(wxFILTER_NONE, var));
}

void Validialog::AddDblValidator(int id, double* var, bool check, double min, double max) {
    setvalidator(this, id, wxDblValidator(var, check, min, max));
}

void Validialog::AddIntValidator(int id, int* var, bool check, int min, int max) {
    setvalidator(this, id, wxIntValidator(var, check, min, max));
}

void Validialog::AddRadioValidator(int id, int* selection) {
    setgeneric(this, id, wxGenericValidator(selection));
}

void Validialog::AddChoiceValidator(int id, int* selection) {
    setgeneric(this, id, wxGenericValidator(selection));
}

void Validialog::AddCheckValidator(int id, bool* value) {
    setgeneric(this, id, wxGenericValidator(value));
}

void Validialog::SetItemLabel(int id, const wxString& text) { setlabel(this, id, text); }

int Validialog::RunModal() {
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(kIdOk))) ok->SetDefault();
    // Every control shows its text whole, whatever the system font needs: the
    // values go into the fields first so that their widths count.
    TransferDataToWindow();
    growtocontent(this);
    growtotitle(this);
    // Never smaller than its content: a size below it (from the window
    // manager or the toolkit) is grown back once the resize is handled.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (!IsShown() || !GetSizer() || growing_) return;
        wxSize min = GetSizer()->GetMinSize(), client = GetClientSize();
        if (client.x >= min.x && client.y >= min.y) return;
        growing_ = true;
        CallAfter([this] {
            growtocontent(this);
            growing_ = false;
        });
    });
    // Once more after the dialog's own start-up has filled its fields; then
    // the keyboard starts in the first field.
    CallAfter([this] {
        growtocontent(this);
        growtotitle(this);
        FocusStart();
    });
    return ShowModal();
}

void Validialog::SetStartField(int id) { startid_ = id; }

void Validialog::FocusStart() {
    wxWindow* start = startid_ != wxID_ANY ? FindWindow(startid_) : nullptr;
    if (start && (!start->IsShown() || !start->IsEnabled())) start = nullptr;
    if (!start) start = firstfield(this);
    if (start) {
        start->SetFocus();
        if (auto* text = dynamic_cast<wxTextCtrl*>(start)) text->SelectAll();
    } else if (wxWindow* ok = FindWindow(kIdOk)) {
        // Nothing to type into: Enter presses OK.
        ok->SetFocus();
    }
}

void Validialog::OnHelp(wxCommandEvent&) {
    if (helpshower) helpshower(helppage_);
}

wxSizer* Validialog::AddCaptionedList(wxWindow* parent, int captionid, int listid,
                                      const wxString& caption, int height) {
    captiontext_ = caption;
    return captionedlist(parent, captionid, listid, caption, height, captionwidth_);
}

Valipanel::Valipanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name) {
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    Create(parent, id, pos, size, style, name);
}

Valipanel::~Valipanel() = default;

void Valipanel::AddTextValidator(int id, wxString* var, int, int) {
    // As in a dialog: a title in any script is a title (the document keeps it
    // as UTF-8).
    setvalidator(this, id, wxTextValidator(wxFILTER_NONE, var));
}

void Valipanel::AddDblValidator(int id, double* var, bool check, double min, double max) {
    setvalidator(this, id, wxDblValidator(var, check, min, max));
}

void Valipanel::SetItemLabel(int id, const wxString& text) { setlabel(this, id, text); }

wxSizer* Valipanel::AddCaptionedList(wxWindow* parent, int captionid, int listid,
                                     const wxString& caption, int height) {
    captiontext_ = caption;
    return captionedlist(parent, captionid, listid, caption, height, captionwidth_);
}
