// The printed page: the one-page printout of a picture kind and the page
// routine that places the picture on the printable area or in the frame.
#pragma once

#include <wx/print.h>

class MyPrintout : public wxPrintout {
public:
    explicit MyPrintout(const wxString& title = "My printout") : wxPrintout(title) {}
    void OnBeginPrinting() override {}
    bool HasPage(int page) override { return page == 1; }
    // False without a DC; otherwise the page is drawn.
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
};

// Prepares dc and the output state for a printed page and draws printkind on
// it, in the frame (clipped to it) or on the whole printable area.
void prpage(wxDC* dc);
