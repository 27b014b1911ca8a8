#include "wxpicture.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "core/helpers.h"
#include "core/output_state.h"
#include "output/hooks.h"    // setdrawer
#include "output/testing/testpicture.h"
#include "shell/startup.h"  // outputdefaults

void wxtestpicture(OutputJob& job, int width, int height, int toDevice, double dpi, int yoffset) {
    const OutputState& o = job.out;
    if (toDevice == 1 && (o.device == 2 || o.device == 6)) {
        testpicture(job, width, height, toDevice, dpi, yoffset);
        return;
    }
    auto* dc = static_cast<wxDC*>(o.outhdc);
    if (!dc) return;
    int W = width, H = height;
    int m = iround(0.1 * dpi);
    dc->SetPen(*wxBLACK_PEN);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(m, m + yoffset, W - 2 * m, H - 2 * m);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(*wxBLACK_BRUSH);
    dc->DrawRectangle(W / 8, W / 8 + yoffset, W / 4, W / 4);
    dc->SetBrush(o.outbw ? *wxBLACK_BRUSH : *wxRED_BRUSH);
    dc->DrawRectangle(5 * W / 8, H / 8 + yoffset, W / 4, H / 4);
    dc->SetPen(*wxBLACK_PEN);
    // A metafile has no clip: its readers fit the picture to what is drawn.
    if (o.device != 5) dc->DrawLine(-W, -H + yoffset, 2 * W, 2 * H + yoffset);
    else dc->DrawLine(0, yoffset, W, H + yoffset);
    wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_ROMAN));
    font.SetPixelSize(wxSize(0, std::max(1, iround(10 * dpi / 72))));
    dc->SetFont(font);
    dc->SetTextForeground(*wxBLACK);
    dc->DrawText(wxString::FromUTF8(testpicturetext), W / 8, 3 * H / 4 + yoffset);
}

void firststart() {
    outstate = OutputState{};
    outputdefaults();
    outstate.dpix = outstate.dpiy = 300;
    outstate.outdpi = 96;
}

wxTextCtrl* text(wxWindow* d, int id) {
    auto* t = dynamic_cast<wxTextCtrl*>(d->FindWindow(id));
    EXPECT_NE(t, nullptr) << "no field " << id;
    return t;
}

void pick(wxWindow* d, int id, int n) {
    auto* r = dynamic_cast<wxRadioBox*>(d->FindWindow(id));
    ASSERT_NE(r, nullptr) << "no radio box " << id;
    r->SetSelection(n);
    wxCommandEvent event(wxEVT_RADIOBOX, id);
    event.SetEventObject(r);
    event.SetInt(n);
    r->ProcessWindowEvent(event);
}

void PictureDevice::SetUp() {
    firststart();
    setdrawer(1, wxtestpicture);
    testpicturetext = "Test (a) \\ b";
}

void PictureDevice::TearDown() {
    setdrawer(1, nullptr);
    EXPECT_EQ(job.file, nullptr);
    EXPECT_EQ(user.pending(), 0u);
}
