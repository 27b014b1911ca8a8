// The data-set chooser: the lines it lists, a double click, the first line
// taken by OK as it opens, and OK without a selection.
#include <wx/listbox.h>

#include <string>
#include <vector>

#include "core/build.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/gui/cciflst.h"
#include "formats/import.h"
#include "shell/defaults.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace cciflstid;

namespace {

// Runs the chooser over names; act plays the user on the list. lines
// receives the listed lines and heading the file line.
int runwith(const std::vector<std::string>& names, std::function<void(wxDialog*, wxListBox*)> act,
            std::vector<std::string>* lines, std::string* heading) {
    setdefaults();
    DataSetNames sets;
    for (std::size_t i = 0; i < names.size(); ++i) adddataset(sets, names[i].c_str(), int(i) + 1);
    showsets(sets);
    copytext(imppath, "/data/phases.cif");
    LiveDialog user([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Data Sets in Import File");
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(IdBlocks));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelection(), list->IsEmpty() ? wxNOT_FOUND : 0) << "the first line is selected";
        for (unsigned i = 0; i < list->GetCount(); ++i) lines->push_back(list->GetString(i).utf8_string());
        *heading = d->FindWindow(IdFileName)->GetLabel().utf8_string();
        EXPECT_EQ(d->FindWindow(IdHeading)->GetLabel(), "Select data set, phase or crystal");
        act(d, list);
    });
    Cciflst dlg;
    return dlg.Run(nullptr);
}

void doubleclick(wxDialog* d, wxListBox* list, int line) {
    list->SetSelection(line);
    wxCommandEvent ev(wxEVT_LISTBOX_DCLICK, IdBlocks);
    ev.SetEventObject(list);
    ev.SetInt(line);
    list->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace

TEST(Cciflst, ListsTheDataSetsAndReturnsTheDoubleClickedOne) {
    std::vector<std::string> lines;
    std::string heading;
    EXPECT_EQ(runwith({"quartz", "calcite", "halite"}, [](wxDialog* d, wxListBox* l) { doubleclick(d, l, 1); },
                      &lines, &heading),
              2);
    EXPECT_EQ(heading, "File: /data/phases.cif");
    EXPECT_EQ(lines, (std::vector<std::string>{"  1   quartz", "  2   calcite", "  3   halite"}));
}

TEST(Cciflst, OkTakesTheSelectedLineAndNeverNone) {
    ScriptedUi user;
    std::vector<std::string> lines;
    std::string heading;
    // As it opens: OK (and Enter) take the first line.
    EXPECT_EQ(runwith({"a", "b"}, [](wxDialog* d, wxListBox*) { click(d, wxID_OK); }, &lines, &heading), 1);
    lines.clear();
    // With the selection taken away, OK says so and the dialog stays for a choice.
    EXPECT_EQ(runwith({"a", "b"}, [&user](wxDialog* d, wxListBox* l) {
        l->Deselect(0);
        ASSERT_EQ(l->GetSelection(), wxNOT_FOUND);
        click(d, wxID_OK);
        EXPECT_TRUE(d->IsModal());
        EXPECT_TRUE(user.said("No data set selected - select one, or Cancel", "Message"));
        l->SetSelection(1);
        click(d, wxID_OK);
    }, &lines, &heading), 2);
    lines.clear();
    EXPECT_EQ(runwith({"a", "b"}, [](wxDialog* d, wxListBox* l) {
        l->SetSelection(1);
        click(d, wxID_CANCEL);
    }, &lines, &heading), 0);
    lines.clear();
    EXPECT_EQ(runwith({"a", "b"}, [](wxDialog* d, wxListBox* l) {
        l->SetSelection(0);
        click(d, wxID_OK);
    }, &lines, &heading), 1);
}

TEST(Cciflst, LongNamesAndTwoDigitNumbers) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("set" + std::to_string(i));
    names[0] = std::string(40, 'n');
    std::vector<std::string> lines;
    std::string heading;
    EXPECT_EQ(runwith(names, [](wxDialog* d, wxListBox* l) { doubleclick(d, l, 11); }, &lines, &heading), 12);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "  1   " + std::string(31, 'n'));
    EXPECT_EQ(lines[9], " 10   set10");
    EXPECT_EQ(lines[11], " 12   set12");
}
