// The pen-plotter dialogs: data of a plotter kind fetched from PPLOT, the
// commands with the plot centre shown doubled, "No plotter", and the dormant
// "Pen Plot" device, which only records its settings.
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <cstring>
#include <string>

#include "core/output_state.h"
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "output/gui/penplotdlg.h"
#include "output/penplot.h"
#include "output/testing/gsjudge.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"
#include "wxpicture.h"
#include "core/textutil.h"  // copytext

using namespace penplotid;

namespace {

void pressbutton(wxWindow* d, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    d->FindWindow(id)->ProcessWindowEvent(event);
}

TEST(PenPlotDialogs, DataCommandsAndNoPlotter) {
    ScriptedUi user;
    TempDir dir;
    char keep[256];
    copytext(keep, progdir);
    copytext(progdir, dir.path.c_str());
    writefile(dir / "PPLOT",
              "HPGL\n5000 3800 400\n0 0\n2 PU PD ; SP0 VS SP\nIN SP0\n"
              "APPLE410\n2400 1800 250\n10 20\n1 M D Z U S P\nH H\n"
              "COMREX\n1000 800 100\n0 0\n1 m d z u s p\nst en\n");
    penplot = PenPlotState{};
    {
        LiveDialog live({[](wxDialog* d) {
                             EXPECT_EQ(d->GetTitle(), "Pen Plotter Settings");
                             dynamic_cast<wxRadioBox*>(d->FindWindow(IdPlotter))->SetSelection(1);
                             pressbutton(d, IdGetData);  // Get Data...
                             EXPECT_STREQ(penplot.name, "APPLE410");
                             pressbutton(d, IdCommands);  // Commands...
                             click(d, kIdOk);
                         },
                         [](wxDialog* d) {
                             EXPECT_EQ(d->GetTitle(), "Pen Plotter Commands");
                             EXPECT_EQ(text(d, IdMaxAcross)->GetValue(), "4800");
                             EXPECT_EQ(text(d, IdMaxDown)->GetValue(), "3600");
                             EXPECT_EQ(text(d, IdCommand0)->GetValue(), "M");
                             text(d, IdMaxAcross)->SetValue("6000");
                             click(d, kIdOk);
                         }});
        Cppset dlg;
        EXPECT_TRUE(dlg.Run(nullptr));
    }
    EXPECT_EQ(penplot.centrex, 3000) << "the maximum halved";
    EXPECT_EQ(penplot.kind, 1);

    {
        LiveDialog live([](wxDialog* d) {
            dynamic_cast<wxRadioBox*>(d->FindWindow(IdPlotter))->SetSelection(4);
            click(d, kIdOk);
        });
        Cppset dlg;
        EXPECT_TRUE(dlg.Run(nullptr));
    }
    EXPECT_EQ(penplot.type, 0);
    EXPECT_STREQ(penplot.name, "None");

    std::remove((dir / "PPLOT").c_str());
    {
        LiveDialog live([](wxDialog* d) {
            dynamic_cast<wxRadioBox*>(d->FindWindow(IdPlotter))->SetSelection(0);
            pressbutton(d, IdGetData);
            click(d, kIdCancel);
        });
        Cppset dlg;
        EXPECT_FALSE(dlg.Run(nullptr));
    }
    EXPECT_TRUE(user.said("Error opening PPLOT", "Error"));
    copytext(progdir, keep);
}

TEST(PenPlotDialogs, PenPlotDeviceOnlyRecordsItsSettings) {
    ScriptedUi user;
    firststart();
    penplot = PenPlotState{};
    outstate.frameunit = 2;
    LiveDialog live([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Pen Plot");
        text(d, IdSizeAcross)->SetValue("5");
        dynamic_cast<wxRadioBox*>(d->FindWindow(IdOrientation))->SetSelection(1);
        click(d, kIdOk);
    });
    Cpenplot dlg;
    EXPECT_TRUE(dlg.Run(1, nullptr, "Powder Diffraction"));
    EXPECT_EQ(outstate.device, 3);
    EXPECT_EQ(penplot.sizex, 5);
    EXPECT_EQ(penplot.portrait, 0);
    EXPECT_TRUE(user.messages.empty());
}

}  // namespace
