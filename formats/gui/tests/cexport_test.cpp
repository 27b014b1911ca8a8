// The export dialog: its controls and note, Cancel, the checks after OK and
// the options it stores.
#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include <cstring>
#include <functional>

#include "core/build.h"
#include "core/defs.h"
#include "core/tempfactor.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/xtal.h"
#include "formats/gui/cexport.h"
#include "formats/options.h"
#include "shell/defaults.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace cexportid;

namespace {

wxRadioBox* radio(wxDialog* d, int id) { return dynamic_cast<wxRadioBox*>(d->FindWindow(id)); }

// Runs the dialog with flag; act plays the user (it must end the dialog).
int runwith(int flag, std::function<void(wxDialog*)> act) {
    LiveDialog user(std::move(act));
    Cexport dlg;
    return dlg.Run(flag, nullptr);
}

// Data set 0 with one atom; data set 1 empty (no transformation yet).
void document() {
    setdefaults();
    makestructure(5, 5, 5, 90, 90, 90, "P 1", {{"Na", 0, 0, 0}});
    inat[1].resize(0);
    copytext(xtal[0].hmsymbol, "P 1");
    exportoptions = ExportOptions{};
}

}  // namespace

TEST(Cexport, ControlsNoteAndCancel) {
    ScriptedUi quiet;
    document();
    ifmt = FmtShelx;
    exportoptions.tfmode = 1;
    exportoptions.nomultocc = 1;
    int result = runwith(1, [](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Export Data File");
        auto* v = dynamic_cast<Validialog*>(d);
        EXPECT_TRUE(v && v->helppage() == "export.htm");
        for (int id : {IdSet, IdConvertMode, IdAnisoPreference, IdIsoPreference}) EXPECT_NE(radio(d, id), nullptr) << id;
        EXPECT_EQ(radio(d, IdSet)->GetSelection(), 0) << "no transformed atoms";
        EXPECT_EQ(radio(d, IdConvertMode)->GetSelection(), 1);
        EXPECT_EQ(radio(d, IdConvertMode)->GetString(3), "Convert all to aniso");
        auto* check = dynamic_cast<wxCheckBox*>(d->FindWindow(IdNoMultiples));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->GetValue());
        ASSERT_NE(d->FindWindow(IdNote), nullptr);
        EXPECT_EQ(d->FindWindow(IdNote)->GetLabel(), "SHELX-93 files support U iso and U aniso");
        EXPECT_TRUE(d->FindWindow(kIdHelp) && d->FindWindow(kIdCancel) && d->FindWindow(kIdOk));
        radio(d, IdConvertMode)->SetSelection(3);
        click(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(exportoptions.tfmode, 1) << "Cancel keeps the options";
    EXPECT_EQ(exportoptions.nomultocc, 1);
}

TEST(Cexport, OkStoresTheOptionsAfterItsChecks) {
    ScriptedUi user;
    document();
    ifmt = FmtCif;
    auto choose = [](int set) {
        return [set](wxDialog* d) {
            radio(d, IdSet)->SetSelection(set);
            radio(d, IdConvertMode)->SetSelection(2);
            radio(d, IdAnisoPreference)->SetSelection(1);
            radio(d, IdIsoPreference)->SetSelection(1);
            dynamic_cast<wxCheckBox*>(d->FindWindow(IdNoMultiples))->SetValue(true);
            click(d, wxID_OK);
        };
    };
    // The transformed set is not offered before a transformation; chosen
    // all the same, it is refused with one message.
    EXPECT_EQ(runwith(1, choose(1)), -1);
    EXPECT_TRUE(user.said("No atoms in New cell - must Transform", "Message"));
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(exportoptions.tfmode, 0);

    // "SHELX" in any case asks only with flag 1; Cancel exports nothing.
    copytext(xtal[0].hmsymbol, "shelx");
    EXPECT_EQ(runwith(0, choose(0)), 0);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(exportoptions.tfmode, 2);
    EXPECT_EQ(exportoptions.tfanipref, 1);
    EXPECT_EQ(exportoptions.tfisopref, 1);
    EXPECT_EQ(exportoptions.nomultocc, 1);
    exportoptions = ExportOptions{};
    user.expect_question("The H-M space-group symbol is 'shelx'", Answer::Cancel);
    EXPECT_EQ(runwith(1, choose(0)), -1);
    EXPECT_EQ(exportoptions.tfmode, 0);
    user.expect_question("The H-M space-group symbol is 'shelx'", Answer::No);
    EXPECT_EQ(runwith(1, choose(0)), 0);
    EXPECT_EQ(exportoptions.tfmode, 2);
    EXPECT_EQ(user.pending(), 0u);
    exportoptions = ExportOptions{};
}

TEST(Cexport, OffersOnlyTheDataSetsThatHoldAtoms) {
    ScriptedUi user;
    document();
    ifmt = FmtCif;
    // Set 1 empty: only "Original data" can be chosen, and with nothing to
    // type into the keyboard starts on OK (Enter exports).
    int result = runwith(1, [](wxDialog* d) {
        settle();
        wxRadioBox* sets = radio(d, IdSet);
        EXPECT_EQ(sets->GetSelection(), 0);
        EXPECT_TRUE(sets->IsItemEnabled(0));
        EXPECT_FALSE(sets->IsItemEnabled(1));
        ASSERT_NE(wxWindow::FindFocus(), nullptr);
        EXPECT_EQ(wxWindow::FindFocus()->GetId(), kIdOk);
        click(d, wxID_OK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(user.messages.empty());

    // Set 1 filled, set 0 emptied: the transformed data are offered alone.
    inat[1].assign(1, AtomSite{});
    inat[0].resize(0);
    result = runwith(1, [](wxDialog* d) {
        wxRadioBox* sets = radio(d, IdSet);
        EXPECT_EQ(sets->GetSelection(), 1);
        EXPECT_FALSE(sets->IsItemEnabled(0));
        EXPECT_TRUE(sets->IsItemEnabled(1));
        click(d, wxID_OK);
    });
    EXPECT_EQ(result, 1);

    // Neither holds atoms: one message and no dialog.
    inat[1].resize(0);
    LiveDialog none(nullptr);
    EXPECT_EQ(Cexport().Run(1, nullptr), -1);
    EXPECT_EQ(none.left(), 1u) << "no dialog opened";
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "No atoms to export");
    EXPECT_EQ(user.messages[0].caption, "Message");
    exportoptions = ExportOptions{};
}
