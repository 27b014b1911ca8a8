// The base classes of every dialog (Validialog) and of the main panel
// (Valipanel): creation from a title and a dialog key that also names the help
// page, validators attached by control identifier, labels set by identifier, a
// captioned fixed-pitch list in one call, and the modal run with OK as the
// default button.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <string>

// Identifiers shared by every dialog.
constexpr int kIdOk = wxID_OK;          // 5100
constexpr int kIdCancel = wxID_CANCEL;  // 5101
constexpr int kIdHelp = 18435;

// Shows a help page in the help viewer. The help link installs its own at
// start-up; until then the Help buttons do nothing.
using HelpShower = void (*)(const std::string& page);
void setshowhelp(HelpShower show);

// The standard button row of a dialog: Help, Cancel and OK side by side, each
// of size btnsize, centred with a border of 2 pixels. The caller places the row.
wxBoxSizer* addstdbuttons(wxWindow* parent);

class Validialog : public wxDialog {
public:
    Validialog();
    ~Validialog() override;

    // Creates the dialog window (title, position 30,30, default size and style,
    // name "dialog") and derives the help page from key. False, changing
    // nothing, when the window cannot be created.
    bool Create(wxWindow* parent, const wxString& title, const std::string& key);

    // Validators by control identifier; an identifier that no control has is
    // ignored, and a second validator for a control replaces the first.
    virtual void AddTextValidator(int id, wxString* var, int minlen, int maxlen);
    virtual void AddDblValidator(int id, double* var, bool check, double min, double max);
    virtual void AddIntValidator(int id, int* var, bool check, int min, int max);
    // Generic validators of a radio box, choice or check box; the control shows
    // the variable at once.
    void AddRadioValidator(int id, int* selection);
    void AddChoiceValidator(int id, int* selection);
    void AddCheckValidator(int id, bool* value);

    // The label of a control; the contents of a text field.
    void SetItemLabel(int id, const wxString& text);
    // Makes OK (when there is one) the default button, runs the dialog modally
    // and returns the identifier it ended with. The keyboard starts in the
    // start field (FocusStart).
    int RunModal();
    // The field the keyboard starts in, when it is not the first field the
    // user types into.
    void SetStartField(int id);
    // Puts the keyboard in the start field, else in the first shown and
    // enabled text field, else in the first choice, else on OK; a text
    // field's text is selected.
    void FocusStart();
    void OnHelp(wxCommandEvent& event);

    // A caption in listfont over a list box as wide as "x <caption>    x"; the
    // returned sizer holds both.
    wxSizer* AddCaptionedList(wxWindow* parent, int captionid, int listid,
                              const wxString& caption, int height);

    const std::string& helppage() const { return helppage_; }
    int captionwidth() const { return captionwidth_; }
    const wxString& captiontext() const { return captiontext_; }

private:
    std::string helppage_;
    int startid_ = wxID_ANY;
    bool growing_ = false;
    int captionwidth_ = 0;
    wxString captiontext_;
    wxDECLARE_EVENT_TABLE();
};

class Valipanel : public wxPanel {
public:
    Valipanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              const wxString& name);
    ~Valipanel() override;

    // As the dialog's.
    virtual void AddTextValidator(int id, wxString* var, int minlen, int maxlen);
    virtual void AddDblValidator(int id, double* var, bool check, double min, double max);
    void SetItemLabel(int id, const wxString& text);
    wxSizer* AddCaptionedList(wxWindow* parent, int captionid, int listid,
                              const wxString& caption, int height);

    int captionwidth() const { return captionwidth_; }
    const wxString& captiontext() const { return captiontext_; }

private:
    int captionwidth_ = 0;
    wxString captiontext_;
};
