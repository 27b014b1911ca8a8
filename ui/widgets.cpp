#include "ui/widgets.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/icon.h>

#include <algorithm>

#include "ui/guiglobals.h"
#include "core/textutil.h"  // copytext

void ensurelistfont() {
    if (listfont.IsOk()) return;
    int size = listfontsize > 0 ? listfontsize : 9;
    listfont = wxFont(wxFontInfo(size).Family(wxFONTFAMILY_MODERN).FaceName("Courier New"));
}

int textwidth(wxWindow* w, const wxString& text) {
    ensurelistfont();
    wxClientDC dc(w);
    dc.SetFont(listfont);
    return dc.GetTextExtent(text).GetWidth();
}

void seticon(wxFrame* f) {
    // A small unit cell: a parallelogram face with its lattice points.
    static wxIcon icon;
    if (!icon.IsOk()) {
        wxBitmap bmp(32, 32);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetPen(wxPen(wxColour(0, 0, 128), 2));
            wxPoint cell[4] = {{4, 26}, {20, 26}, {28, 6}, {12, 6}};
            dc.DrawPolygon(4, cell);
            dc.SetBrush(wxBrush(wxColour(200, 0, 0)));
            for (const wxPoint& p : cell) dc.DrawCircle(p, 3);
        }
        icon.CopyFromBitmap(bmp);
    }
    f->SetIcon(icon);
}

void makecursors() {
    if (cursors[CurArrow]) return;
    cursors[CurCross] = new wxCursor(wxCURSOR_CROSS);
    cursors[CurArrow] = new wxCursor(wxCURSOR_ARROW);
    cursors[CurWait] = new wxCursor(wxCURSOR_WAIT);
    cursors[CurStock3] = new wxCursor(wxStockCursor(3));
    cursors[CurStock9] = new wxCursor(wxStockCursor(9));
    cursors[CurStock22] = new wxCursor(wxStockCursor(22));
}

void freecursors() {
    for (wxCursor*& c : cursors) {
        delete c;
        c = nullptr;
    }
}

void pickfont(FontRec* font, wxWindow* w) {
    wxFontInfo info;
    if (font->size > 0)  // points
        info = wxFontInfo(font->size);
    else if (font->size < 0)  // a character height in pixels
        info = wxFontInfo(wxSize(0, -font->size));
    info.FaceName(wxString::FromUTF8(font->face))
        .Italic(font->italic != 0)
        .Underlined(font->underline != 0)
        .Strikethrough(font->strikeout != 0);
    wxFont initial(info);
    if (font->weight > 0) initial.SetNumericWeight(std::clamp(font->weight * 10, 1, 1000));
    wxFontData data;
    data.SetInitialFont(initial);
    data.EnableEffects(true);
    wxFontDialog dlg(w, data);
    if (dlg.ShowModal() != wxID_OK) return;
    wxFont chosen = dlg.GetFontData().GetChosenFont();
    if (!chosen.IsOk()) return;
    copytext(font->face, chosen.GetFaceName().utf8_string().c_str());
    font->size = chosen.GetPointSize();
    font->weight = (chosen.GetNumericWeight() + 4) / 10;
    font->italic = chosen.GetStyle() != wxFONTSTYLE_NORMAL;
    font->underline = chosen.GetUnderlined();
    font->strikeout = chosen.GetStrikethrough();
}
