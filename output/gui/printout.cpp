#include "output/gui/printout.h"

#include <algorithm>

#include <wx/dc.h>

#include "core/helpers.h"  // beepplain
#include "core/output_state.h"
#include "output/hooks.h"
#include "output/outjob.h"
#include "output/prbox.h"
#include "core/appstate.h"  // the page-setup margins

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
    *minPage = *maxPage = *selFrom = *selTo = 1;
}

bool MyPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    dc->SetMapMode(wxMM_TEXT);
    dc->SetUserScale(1, 1);
    int pw = 0, ph = 0;
    GetPageSizePixels(&pw, &ph);
    int ppix = 0, ppiy = 0;
    GetPPIPrinter(&ppix, &ppiy);
    if (pw <= 0 || ph <= 0) dc->GetSize(&pw, &ph);
    wxRect paper = GetPaperRectPixels();
    wxRect area = printablearea(paper, pw, ph, ppix > 0 ? ppix : 72);
    // Where the DC's origin is the paper's corner the sheet is the page.
    if (paper.x >= 0 && paper.y >= 0) paper = wxRect(0, 0, pw, ph);
    prpage(dc, area, paper);
    return true;
}

wxRect printablearea(const wxRect& paper, int pageW, int pageH, double dpi) {
    if (paper.x < 0 || paper.y < 0) return wxRect(0, 0, pageW, pageH);
    const int inset = iround(0.25 * dpi);
    return wxRect(inset, inset, std::max(1, pageW - 2 * inset), std::max(1, pageH - 2 * inset));
}

void prpage(wxDC* dc) { prpage(dc, wxRect(wxPoint(0, 0), dc->GetSize())); }

void prpage(wxDC* dc, const wxRect& area) { prpage(dc, area, area); }

void prpage(wxDC* dc, const wxRect& area, const wxRect& paper) {
    OutputState& o = outstate;
    const wxSize page = area.GetSize();
    wxSize ppi = dc->GetPPI();
    o.outhdc = dc;
    o.dpix = ppi.GetWidth() > 0 ? ppi.GetWidth() : 300;
    o.dpiy = ppi.GetHeight() > 0 ? ppi.GetHeight() : o.dpix;
    o.aspect = o.dpiy / o.dpix;
    o.outdpi = o.dpix;
    o.outdc = dc;
    o.outbw = o.prcolour == 0;
    o.outactive = 1;
    o.device = DevPrinter;
    o.portrait = o.prorient;
    const double* m = globs.pagemargin;  // right, left, top, bottom
    PrBox b = prbox(o.prframe == 1, page.GetWidth(), page.GetHeight(), o.dpix, m[0] + m[1], m[2] + m[3],
                    o.prsizex, o.prsizey, o.proffx, o.proffy);
    bool framed = o.prframe == 1 && !(o.printkind == 0 && is3dmode());
    // Nothing drawn may run off the frame or the printable area (the clip is
    // set in logical units, which every printer DC supports).
    if (framed) {
        // The frame's offset is taken from the printable area's corner.
        dc->SetDeviceOrigin(area.x + b.ix0, area.y + b.iy0);
        dc->SetClippingRegion(0, 0, b.iw, b.ih);
    } else if (o.prframe == 1) {
        dc->SetDeviceOrigin(area.x, area.y);
        dc->SetClippingRegion(0, 0, area.width, area.height);
    } else {
        // The full page: the sheet less its margins, inside the printable area.
        double x0 = std::max<double>(paper.x + m[1] * o.dpix, area.x);
        double y0 = std::max<double>(paper.y + m[2] * o.dpix, area.y);
        double x1 = std::min<double>(paper.x + paper.width - m[0] * o.dpix, area.x + area.width);
        double y1 = std::min<double>(paper.y + paper.height - m[3] * o.dpix, area.y + area.height);
        b.width = std::max(1.0, x1 - x0);
        b.height = std::max(1.0, y1 - y0);
        b.iw = iround(b.width);
        b.ih = iround(b.height);
        dc->SetDeviceOrigin(iround(x0), iround(y0));
        dc->SetClippingRegion(0, 0, b.iw, b.ih);
    }
    // The printed page is an output job of its own, drawn on the printer's DC.
    OutputJob job(o);
    drawkind(o.printkind, job, b.iw, b.ih, o.outdpi);  // drawprinter
    drawoverlay(0, 0, b.width, b.height);
    dc->DestroyClippingRegion();
    dc->SetDeviceOrigin(0, 0);
    busycursor(0);
    beepplain();
}
