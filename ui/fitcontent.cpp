#include "ui/fitcontent.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <string>

namespace {

wxSize larger(wxSize a, wxSize b) { return wxSize(std::max(a.x, b.x), std::max(a.y, b.y)); }

std::string describe(wxWindow* w) {
    wxString label = w->GetLabel();
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) label = t->GetValue();
    return wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " + std::to_string(w->GetId()) +
           " \"" + label.utf8_string() + "\"";
}

void growchildren(wxWindow* parent) {
    for (wxWindow* c : parent->GetChildren()) {
        if (c->IsTopLevel()) continue;
        if (showswholetext(c)) {
            wxSize need = neededsize(c);
            wxSize min = c->GetMinSize();
            // A one-line field keeps the height of a line as it first had it:
            // the toolkit's best height of a field changes once its window is
            // on the screen (and whenever its minimum size is set), which
            // would give the fields of one window two heights, or grow them
            // at each refresh.
            if (auto* t = dynamic_cast<wxTextCtrl*>(c); t && min.y < 0) min.y = t->GetBestSize().y;
            // A component left at -1 already takes the best size in a sizer.
            wxSize grown(min.x < 0 ? -1 : std::max(min.x, need.x),
                         min.y < 0 ? -1 : std::max(min.y, need.y));
            if (grown != min) c->SetMinSize(grown);
            if (!c->GetContainingSizer()) c->SetSize(larger(c->GetSize(), need));
        }
        growchildren(c);
    }
}

}  // namespace

bool showswholetext(wxWindow* w) {
    if (!dynamic_cast<wxControl*>(w)) return false;
    if (dynamic_cast<wxListBox*>(w) || dynamic_cast<wxStaticBox*>(w) ||
        dynamic_cast<wxStaticLine*>(w) || dynamic_cast<wxStaticBitmap*>(w))
        return false;
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return !t->IsMultiLine();
    if (dynamic_cast<wxStaticText*>(w) && w->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
        return false;
    return true;
}

wxSize neededsize(wxWindow* w) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(w); t && !t->IsMultiLine()) {
        // The value and one more character for the caret, in a line as tall as
        // the text.
        wxSize text = t->GetTextExtent(t->GetValue() + "0");
        return wxSize(t->GetSizeFromTextSize(text.x).x, text.y + 4);
    }
    return w->GetBestSize();
}

void growtocontent(wxWindow* top) {
    growchildren(top);
    top->InvalidateBestSize();
    if (wxSizer* s = top->GetSizer()) {
        wxSize min = s->GetMinSize();
        wxSize client = top->GetClientSize();
        if (top->IsTopLevel()) {
            // The size is set here, whenever the content changes. The toolkit
            // would fit a window that is not shown yet once more as it is
            // mapped, from its sizer alone and within a display size taken
            // while the window manager frames it: that has given a dialog of
            // one pixel's width, and takes back the room of a long title.
            top->WXSetInitialFittingClientSize(0);
            top->SetMinClientSize(min);
            top->SetClientSize(larger(client, min));
        } else {
            top->SetMinSize(larger(top->GetMinSize(), min));
        }
    }
    top->Layout();
}

int titlewidth(wxWindow* top) {
    // The window manager's buttons and margins beside the title.
    constexpr int kTitleDecoration = 160;
    wxClientDC dc(top);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    return dc.GetTextExtent(top->GetLabel()).x + kTitleDecoration;
}

void growtotitle(wxWindow* top) {
    int need = titlewidth(top);
    wxSize size = top->GetSize();
    if (size.x >= need) return;
    size.x = need;
    top->SetMinSize(wxSize(need, top->GetMinSize().y));
    top->SetSize(size);
    top->Layout();
}

bool fitdefaultsize(wxFrame* frame, wxWindow* content, const WinPlace& stored, int defw,
                    int defh) {
    WinPlace used = clampplace(stored, defw, defh);
    bool defwidth = used.w != stored.w, defheight = used.h != stored.h;
    if (!content || (!defwidth && !defheight)) return false;
    wxSize best = content->GetEffectiveMinSize();
    wxSize client = frame->GetClientSize();
    wxSize size = client;
    if (defwidth) size.x = std::max(size.x, best.x);
    if (defheight) size.y = std::max(size.y, best.y);
    if (size != client) frame->SetClientSize(size);
    return true;
}

void growclient(wxFrame* frame, wxWindow* content) {
    wxSize client = frame->GetClientSize();
    wxSize need = larger(client, content->GetEffectiveMinSize());
    if (need != client) frame->SetClientSize(need);
}

void keepclientsize(wxFrame* frame, wxSize need) {
    // The sizes that count are those of the frame on the screen, framed by the
    // window manager; the tiny ones it passes through while it is being mapped
    // (below the 100 pixels that no placement has) do not.
    auto fits = [frame, need] {
        wxSize c = frame->GetClientSize(), outer = frame->GetSize();
        return !frame->IsShownOnScreen() || frame->IsMaximized() || frame->IsIconized() ||
               outer.x < 100 || outer.y < 100 || (c.x >= need.x && c.y >= need.y);
    };
    frame->Bind(wxEVT_SIZE, [frame, need, fits](wxSizeEvent& e) {
        e.Skip();
        if (fits()) return;
        frame->CallAfter([frame, need, fits] {
            if (!fits()) frame->SetClientSize(larger(frame->GetClientSize(), need));
        });
    });
    wxSize c = frame->GetClientSize();
    if (c.x < need.x || c.y < need.y) frame->SetClientSize(larger(c, need));
}

void keeponscreen(wxWindow* top) {
    int display = wxDisplay::GetFromWindow(top);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    wxRect r = top->GetRect();
    wxPoint at = r.GetPosition();
    if (r.GetRight() > area.GetRight()) at.x = std::max(area.x, area.GetRight() + 1 - r.width);
    if (r.GetBottom() > area.GetBottom()) at.y = std::max(area.y, area.GetBottom() + 1 - r.height);
    if (at != r.GetPosition()) top->Move(at);
}

std::vector<std::string> layoutfaults(wxWindow* top) {
    std::vector<std::string> out;
    for (wxWindow* c : top->GetChildren()) {
        // The frame's own bars lie outside its client area.
        if (c->IsTopLevel() || !c->IsShown() || dynamic_cast<wxStatusBar*>(c) ||
            dynamic_cast<wxMenuBar*>(c) || dynamic_cast<wxToolBar*>(c))
            continue;
        wxRect r = c->GetRect();
        wxSize room = top->GetClientSize();
        if (showswholetext(c)) {
            wxSize need = neededsize(c);
            if (r.width < need.x || r.height < need.y)
                out.push_back(describe(c) + ": " + std::to_string(r.width) + " x " +
                              std::to_string(r.height) + " is smaller than " +
                              std::to_string(need.x) + " x " + std::to_string(need.y));
        }
        if (r.x < 0 || r.y < 0 || r.GetRight() >= room.x || r.GetBottom() >= room.y)
            out.push_back(describe(c) + ": (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                          ", " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                          ") lies outside its parent's " + std::to_string(room.x) + " x " +
                          std::to_string(room.y));
        std::vector<std::string> inner = layoutfaults(c);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}
