// The PostScript settings dialogs: what they show, what OK stores (the port cut
// to 4 characters), the transfer table's range check that keeps the dialog
// open, and Cancel changing nothing.
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>

#include "core/testing/scripted_ui.h"
#include "output/gui/cpsset.h"
#include "output/gui/ctransfer.h"
#include "core/output_state.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

// The dialog's ids by a short name (other dialogs' ids share names with them).
namespace ps = cpssetid;

namespace {

void defaults() {
    outstate = OutputState{};
    OutputState& o = outstate;
    copytext(o.unitnames[0], "in.");
    copytext(o.unitnames[1], "cm.");
    o.unitfactor = 1;
    o.psdpi = 300;
    o.pspagew = 8.5;
    o.pspageh = 11;
    o.psmarginx = 0.25;
    o.psmarginy = 0.5;
    for (int k = 0; k <= 10; ++k) o.transfer[k] = k / 10.0;
    copytext(o.psport, "LPT1");
}

wxTextCtrl* psfield(wxWindow* d, int id) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); }
wxRadioBox* psradio(wxWindow* d, int id) { return dynamic_cast<wxRadioBox*>(d->FindWindow(id)); }

TEST(Cpsset, ShowsAndStoresTheSettings) {
    ScriptedUi user;
    defaults();
    LiveDialog live([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "PostScript Settings");
        EXPECT_EQ(dynamic_cast<Validialog*>(d)->helppage(), "hidd_output_psset.htm");
        wxWindow* label = d->FindWindow(ps::IdDotsLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), "Dots per in.");
        ASSERT_TRUE(psfield(d, ps::IdDots) && psfield(d, ps::IdPort) &&
                    psfield(d, ps::IdSizeAcross) && psfield(d, ps::IdMarginDown));
        EXPECT_EQ(psfield(d, ps::IdDots)->GetValue(), "300");
        EXPECT_EQ(psfield(d, ps::IdPort)->GetValue(), "LPT1");
        EXPECT_EQ(psfield(d, ps::IdSizeAcross)->GetValue(), "8.5");
        EXPECT_EQ(psfield(d, ps::IdMarginDown)->GetValue(), "0.5");
        EXPECT_EQ(psradio(d, ps::IdTransfer)->GetString(1), "Custom");
        EXPECT_EQ(psradio(d, ps::IdPreviewColour)->GetString(1), "b/w (1-bit)");
        psfield(d, ps::IdPort)->SetValue("PRNABC");
        psfield(d, ps::IdDots)->SetValue("600");
        psfield(d, ps::IdSizeDown)->SetValue("11.69");
        psfield(d, ps::IdMarginAcross)->SetValue("0.3");
        psradio(d, ps::IdTransfer)->SetSelection(1);
        psradio(d, ps::IdPreviewColour)->SetSelection(1);
        click(d, wxID_OK);
    });
    Cpsset dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    EXPECT_STREQ(outstate.psport, "PRNA");
    EXPECT_EQ(outstate.psdpi, 600);
    EXPECT_EQ(outstate.pspageh, 11.69);
    EXPECT_EQ(outstate.psmarginx, 0.3);
    EXPECT_EQ(outstate.pspagew, 8.5);
    EXPECT_EQ(outstate.pstransfer, 1);
    EXPECT_EQ(outstate.previewbw, 1);
    EXPECT_TRUE(user.messages.empty());
}

TEST(Cpsset, CancelChangesNothing) {
    ScriptedUi user;
    defaults();
    OutputState before = outstate;
    LiveDialog live([](wxDialog* d) {
        psfield(d, ps::IdPort)->SetValue("COM2");
        psfield(d, ps::IdDots)->SetValue("72");
        psradio(d, ps::IdTransfer)->SetSelection(1);
        click(d, wxID_CANCEL);
    });
    Cpsset dlg;
    EXPECT_FALSE(dlg.Run(nullptr));
    EXPECT_STREQ(outstate.psport, before.psport);
    EXPECT_EQ(outstate.psdpi, before.psdpi);
    EXPECT_EQ(outstate.pstransfer, before.pstransfer);
    EXPECT_EQ(outstate.previewbw, before.previewbw);
}

// The transfer table opened from the settings: 1.5 is refused and the dialog
// stays open; a value in range is stored by OK, and Cancel of the settings
// keeps what the table stored.
TEST(Ctransfer, RefusesValuesAboveOneAndStoresOnOk) {
    ScriptedUi user;
    defaults();
    bool stayedopen = false;
    LiveDialog outer([&](wxDialog* d) {
        outer.Unregister();
        LiveDialog inner([&](wxDialog* t) {
            EXPECT_EQ(t->GetTitle(), "PostScript Transfer Function");
            EXPECT_EQ(dynamic_cast<Validialog*>(t)->helppage(), "hidd_transfer.htm");
            ASSERT_NE(psfield(t, ctransferid::IdValue1), nullptr);
            EXPECT_EQ(psfield(t, ctransferid::IdValue1)->GetName(), "IDC_EDIT11");
            EXPECT_EQ(psfield(t, ctransferid::IdValue1)->GetValue(), "0.1");
            EXPECT_EQ(psfield(t, ctransferid::IdValue2)->GetValue(), "0.2");
            EXPECT_EQ(psfield(t, ctransferid::IdValue0 + 10)->GetValue(), "1");
            psfield(t, ctransferid::IdValue1)->SetValue("1.5");
            click(t, wxID_OK);
            EXPECT_TRUE(user.said("Value of 1.5 is higher than limit of 1",
                                  "Error retrieving number from input box"));
            stayedopen = t->IsModal();
            psfield(t, ctransferid::IdValue1)->SetValue("0.3");
            click(t, wxID_OK);
        });
        click(d, ps::IdSetCustom);
        click(d, wxID_CANCEL);
    });
    Cpsset dlg;
    EXPECT_FALSE(dlg.Run(nullptr));
    EXPECT_TRUE(stayedopen);
    EXPECT_EQ(outstate.transfer[1], 0.3);
    EXPECT_EQ(outstate.transfer[2], 0.2);
    EXPECT_EQ(outstate.pstransfer, 0);

    LiveDialog cancel([](wxDialog* t) {
        psfield(t, ctransferid::IdValue0)->SetValue("0.9");
        click(t, wxID_CANCEL);
    });
    Ctransfer table;
    EXPECT_FALSE(table.Run(nullptr));
    EXPECT_EQ(outstate.transfer[0], 0);
}

}  // namespace
