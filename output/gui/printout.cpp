#include "output/gui/printout.h"

#include <wx/region.h>

#include "core/helpers.h"  // beepplain
#include "core/output_state.h"
#include "output/hooks.h"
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
    prpage(dc);
    return true;
}

void prpage(wxDC* dc) {
    OutputState& o = outstate;
    wxSize page = dc->GetSize();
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
    if (framed) {
        dc->SetDeviceOrigin(b.ix0, b.iy0);
        dc->SetDeviceClippingRegion(wxRegion(b.ix0, b.iy0, b.iw, b.ih));
    }
    drawkind(o.printkind, b.iw, b.ih, o.outdpi);  // drawprinter
    drawoverlay(0, 0, b.width, b.height);
    if (framed) {
        dc->DestroyClippingRegion();
        dc->SetDeviceOrigin(0, 0);
    }
    busycursor(0);
    beepplain();
}
