// The atom-site dialog and its nested site-occupant dialog, driven through
// their controls: stepping through the atoms with the save question, the
// occupant list, and the limits of the fixed fields and the occupant array.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <cstdio>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "dialogs/gui/cinputat.h"
#include "dialogs/gui/csubat.h"
#include "dlgtest.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace cinputatid;

namespace {

// The save question that the atom dialog asks when it leaves an atom; tests queue an answer to it
// with expect_question.
const char* const kSave = "Save changes to current atom ?";

// n input atoms "A1".. with one occupant each, in an array of the given capacity.
class AtomSiteTest : public ::testing::Test {
public:
    // Every test starts from one atom in room for 20; tests that need more atoms or a full array
    // call make again.
    void SetUp() override { make(1, 20); }
    // Every queued answer must have been used, so a question that was expected but never asked
    // fails the test.
    void TearDown() override { EXPECT_EQ(user.pending(), 0u); }
    void make(int n, int capacity) {
        cleardata(doc);
        // Capacity and count are set apart so a test can make a full array, e.g. make(2, 2), and
        // check that appending grows it.
        inat[0].reserve(std::size_t(capacity));
        inat[0].resize(n);
        for (int i = 0; i < n; ++i) {
            AtomSite& a = inat[0][i];
            char label[16];
            std::snprintf(label, sizeof label, "A%d", i + 1);
            copytext(a.label, label);
            a.type = 8;
            a.tftype = -1;
            // Gives each atom its own x: A1 gets 0.1 and A2 gets 0.2, so a test can tell a
            // given-back atom from a stored one.
            a.xyz[0] = 0.1 * (i + 1);
            a.nocc = 1;
            copytext(a.occ[0].label, a.label);
            copytext(a.occ[0].element, "O");
            a.occ[0].sof = 1.0;
            a.occ[0].type = 8;
            a.occ[0].orig = i + 1;
        }
        iatsel = 0;
    }
    std::string heading(wxWindow* w) { return ctl<wxStaticText>(w, IdHeading)->GetLabel().utf8_string(); }
    // On the last atom this button reads "New", because Next there appends an atom.
    std::string nextlabel(wxWindow* w) { return ctl<wxButton>(w, IdNext)->GetLabel().utf8_string(); }
    ScriptedUi user;
};

}  // namespace

// The New command's array: one atom with no temperature factor and no occupant.
TEST_F(AtomSiteTest, CinputatFirstAtomOfANewStructure) {
    // Mimics the New command's array: a default atom with tftype -1 and no occupant.
    inat[0][0] = AtomSite{};
    inat[0][0].tftype = -1;
    // The callback drives the dialog while Run shows it; Run returns after the click on OK.
    LiveDialog live([this](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), "Input Atom Data");
        EXPECT_EQ(heading(w), "Revise input atom (site) no. 1");
        EXPECT_EQ(nextlabel(w), "New");
        EXPECT_EQ(fieldtext(w, IdOrtepType), "-1");
        EXPECT_TRUE(ctl<wxListBox>(w, IdOccupants)->IsEmpty());
        fill(w, IdLabel, "Si1");
        fill(w, IdType, "14");
        click(w, kIdOk);
    });
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    const AtomSite& a = inat[0][0];
    EXPECT_EQ(natoms(0), 1);
    EXPECT_STREQ(a.label, "Si1");
    EXPECT_EQ(a.type, 14);
    ASSERT_EQ(a.nocc, 1);
    const SiteOccupant& o = a.occ[0];
    EXPECT_DOUBLE_EQ(o.sof, 1.0);
    // The atom had no occupant, so OK made a first one from the fields. It has element "*", sof 1,
    // scatno 0 and orig 1, and it copies the atom's label and type.
    EXPECT_STREQ(o.element, "*");
    EXPECT_EQ(o.scatno, 0);
    EXPECT_EQ(o.orig, 1);
    EXPECT_STREQ(o.label, "Si1");
    EXPECT_EQ(o.type, 14);
}

TEST_F(AtomSiteTest, CinputatStepping) {
    // natin atoms are made, the dialog opens on index atom, and added is passed to Run. answers
    // are queued for the save question. endnatin, endiatsel and ok are the array size, selection
    // and Run result expected afterwards.
    struct Case {
        const char* name;
        int natin, atom;
        bool added;
        std::function<void(wxDialog*, AtomSiteTest*)> act;
        std::vector<Answer> answers;
        int endnatin, endiatsel;
        bool ok;
    };
    std::vector<Case> cases = {
        {"Add then Cancel removes the atom", 3, 2, true,
         [](wxDialog* w, AtomSiteTest* t) {
             // With added true the heading says "Add". Cancel removes that atom, so 3 atoms end as
             // 2.
             EXPECT_EQ(t->heading(w), "Add input atom (site) no. 3");
             click(w, kIdCancel);
         },
         {}, 2, 0, false},
        {"Next on the last appends a cleared atom", 2, 1, false,
         [](wxDialog* w, AtomSiteTest* t) {
             // From the last atom, Next appends a blank atom with tftype -1, an empty label, no
             // occupant and x 0. Cancel drops it, and iatsel stays 1, where the dialog opened.
             EXPECT_EQ(t->nextlabel(w), "New");
             click(w, IdNext);
             EXPECT_EQ(natoms(0), 3);
             EXPECT_EQ(t->heading(w), "Add input atom (site) no. 3");
             EXPECT_EQ(inat[0][2].tftype, -1);
             EXPECT_STREQ(inat[0][2].label, "");
             EXPECT_EQ(inat[0][2].nocc, 0);
             EXPECT_EQ(fieldtext(w, IdOrtepType), "-1");
             EXPECT_EQ(fieldtext(w, IdX), "0");
             click(w, kIdCancel);  // drops the appended atom on show
         },
         {}, 2, 1, false},
        {"Last from an appended atom, No drops it", 1, 0, false,
         [](wxDialog* w, AtomSiteTest* t) {
             // Leaving an appended atom asks the save question even with no edits. No removes the
             // atom, so the count goes back to 1.
             click(w, IdNext);
             EXPECT_EQ(natoms(0), 2);
             click(w, IdLast);
             EXPECT_EQ(natoms(0), 1);
             EXPECT_EQ(t->heading(w), "Revise input atom (site) no. 1");
             EXPECT_EQ(fieldtext(w, IdLabel), "A1");
             click(w, kIdCancel);
         },
         {Answer::No}, 1, 0, false},
        {"Last from an appended atom, Yes keeps it", 1, 0, false,
         [](wxDialog* w, AtomSiteTest*) {
             // Yes stores the appended atom and gives it its first occupant. The later Cancel
             // keeps it, so 2 atoms stay and iatsel ends on 0.
             click(w, IdNext);
             fill(w, IdLabel, "N2");
             click(w, IdLast);
             EXPECT_EQ(natoms(0), 2);
             EXPECT_STREQ(inat[0][1].label, "N2");
             EXPECT_EQ(inat[0][1].nocc, 1) << "stored atoms get their first occupant";
             click(w, kIdCancel);
         },
         {Answer::Yes}, 2, 0, false},
        {"Last on atom 0 does nothing", 2, 0, false,
         [](wxDialog* w, AtomSiteTest* t) {
             // Last has nowhere to go from index 0, so the changed label raises no question; no
             // answers are queued.
             fill(w, IdLabel, "changed");
             click(w, IdLast);
             EXPECT_EQ(t->heading(w), "Revise input atom (site) no. 1");
             click(w, kIdCancel);
         },
         {}, 2, 0, false},
        {"A vector change alone asks", 2, 0, false,
         [](wxDialog* w, AtomSiteTest* t) {
             // Only the vector fields changed, yet Next asks. After Yes the dialog is on atom 2,
             // the last one, and OK ends with iatsel 1.
             ctl<wxCheckBox>(w, IdVector)->SetValue(true);
             fill(w, IdVectorLength, "1.5");
             fill(w, IdVectorZ, "1");
             click(w, IdNext);
             EXPECT_EQ(t->heading(w), "Revise input atom (site) no. 2");
             EXPECT_EQ(t->nextlabel(w), "New");
             click(w, kIdOk);
         },
         {Answer::Yes}, 2, 1, true},
        {"Stepping without changes asks nothing", 3, 0, false,
         [](wxDialog* w, AtomSiteTest*) {
             // The steps go 0 to 1 to 2 and back to 1 with no edits, so no question is asked and
             // iatsel ends at 1.
             click(w, IdNext);
             click(w, IdNext);
             click(w, IdLast);
             click(w, kIdOk);
         },
         {}, 3, 1, true},
    };
    // Each case rebuilds the array and clears the script afterwards, so the question counts are
    // checked per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.natin, 20);
        for (Answer a : c.answers) user.expect_question(kSave, a);
        LiveDialog live([&](wxDialog* w) { c.act(w, this); });
        Cinputat dlg;
        EXPECT_EQ(dlg.Run(c.atom, c.added, nullptr), c.ok);
        EXPECT_EQ(natoms(0), c.endnatin);
        EXPECT_EQ(iatsel, c.endiatsel);
        // Every queued answer was consumed, and no question came beyond them.
        EXPECT_EQ(user.questions.size(), c.answers.size());
        EXPECT_EQ(user.pending(), 0u);
        user.clear();
    }
    // The vector case wrote atom 0's vector as typed.
    make(2, 20);
    user.expect_question(kSave, Answer::Yes);
    LiveDialog live([](wxDialog* w) {
        ctl<wxCheckBox>(w, IdVector)->SetValue(true);
        fill(w, IdVectorLength, "1.5");
        click(w, IdNext);
        click(w, kIdCancel);
    });
    Cinputat dlg;
    dlg.Run(0, false, nullptr);
    // The checkbox sets hasvec and the length field sets veclen, both stored by Yes.
    EXPECT_EQ(inat[0][0].hasvec, 1);
    EXPECT_DOUBLE_EQ(inat[0][0].veclen, 1.5);
}

TEST_F(AtomSiteTest, CinputatNextGrowsAFullArray) {
    // The array is full: the first Next moves to A2, the last atom, and the second must grow the
    // array to append atom 3. A1 and A2 must survive the growth.
    make(2, 2);
    LiveDialog live([](wxDialog* w) {
        click(w, IdNext);
        click(w, IdNext);
        fill(w, IdLabel, "O3");
        click(w, kIdOk);
    });
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_EQ(natoms(0), 3);
    EXPECT_STREQ(inat[0][0].label, "A1");
    EXPECT_STREQ(inat[0][1].label, "A2");
}

TEST_F(AtomSiteTest, CinputatIsotropicFactor) {
    // With tftype 6 the first coefficient field shows tfiso and the second shows tfaniso[1].
    // Writing the first field sets both tfiso and tfaniso[0].
    AtomSite& a = inat[0][0];
    a.tftype = 6;
    a.tfiso = 1.5;
    a.tfaniso[0] = 0.3;
    a.tfaniso[1] = 0.4;
    LiveDialog live([](wxDialog* w) {
        EXPECT_EQ(fieldtext(w, IdCoef11), "1.5");
        EXPECT_EQ(fieldtext(w, IdCoef22), "0.4");
        fill(w, IdCoef11, "2.25");
        click(w, kIdOk);
    });
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_DOUBLE_EQ(a.tfiso, 2.25);
    EXPECT_DOUBLE_EQ(a.tfaniso[0], 2.25);
}

TEST_F(AtomSiteTest, CinputatRefusesBadFieldsBeforeStepping) {
    // ORTEP type 21 is refused before Next can move, so iatsel stays 0. Then "abc" in X is refused
    // on OK, and only 0.5 lets OK through.
    make(2, 20);
    LiveDialog live([](wxDialog* w) {
        fill(w, IdOrtepType, "21");  // ORTEP type beyond 20
        click(w, IdNext);
        fill(w, IdOrtepType, "-1");
        fill(w, IdX, "abc");
        click(w, kIdOk);
        fill(w, IdX, "0.5");
        click(w, kIdOk);
    });
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_TRUE(user.said("Value of 21 is higher than limit of 20"));
    EXPECT_TRUE(user.said("'abc' is invalid"));
    EXPECT_EQ(user.messages.size(), 2u) << "each refusal said once";
    EXPECT_EQ(iatsel, 0);
    EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], 0.5);
}

TEST_F(AtomSiteTest, CinputatIndexOutsideTheArrayShowsNothing) {
    make(2, 20);
    // No callbacks are queued. Indexes -1, one past the end, and 100 make Run return false with
    // the array unchanged.
    LiveDialog none{};
    for (int bad : {-1, 2, 100}) {
        Cinputat dlg;
        EXPECT_FALSE(dlg.Run(bad, false, nullptr)) << bad;
        EXPECT_EQ(natoms(0), 2);
    }
    // An empty array refuses even index 0 marked as added.
    inat[0].resize(0);
    Cinputat empty;
    EXPECT_FALSE(empty.Run(0, true, nullptr));
    EXPECT_EQ(natoms(0), 0);
}

TEST_F(AtomSiteTest, CsubatAddListsTheNewOccupant) {
    // The three callbacks are used in order, one for each dialog as it opens: the atom dialog, the
    // occupant dialog that adds Fe1, and the occupant dialog that is cancelled.
    LiveDialog live{[](wxDialog* w) {
                        click(w, IdAddOccupant);
                        EXPECT_EQ(inat[0][0].nocc, 2);
                        ASSERT_EQ(ctl<wxListBox>(w, IdOccupants)->GetCount(), 2u);
                        // The new occupant's line appears in the list and is selected.
                        EXPECT_EQ(line(w, IdOccupants, 1),
                                  "    2     0 Fe1     Fe     2.0   0.500    26");
                        EXPECT_EQ(ctl<wxListBox>(w, IdOccupants)->GetSelection(), 1);
                        // The slot added for this occupant is removed again when its dialog is
                        // cancelled, so nocc stays 2.
                        click(w, IdAddOccupant);  // cancelled below: the slot goes again
                        EXPECT_EQ(inat[0][0].nocc, 2);
                        EXPECT_EQ(ctl<wxListBox>(w, IdOccupants)->GetCount(), 2u);
                        const AtomSite& a = inat[0][0];
                        EXPECT_STREQ(a.occ[1].label, "Fe1");
                        EXPECT_EQ(a.occ[1].type, 26);
                        EXPECT_STREQ(a.label, "A1") << "a later occupant leaves the atom alone";
                        EXPECT_EQ(a.type, 8);
                        click(w, kIdCancel);
                    },
                    [](wxDialog* w) {
                        EXPECT_EQ(w->GetTitle(), "Atom Sharing a Site");
                        EXPECT_EQ(ctl<wxStaticText>(w, IdHeading)->GetLabel(), "Site occupant no. 2");
                        fill(w, IdLabel, "Fe1");
                        fill(w, csubatid::IdElement, "Fe");
                        fill(w, csubatid::IdOccupancy, "0.5");
                        fill(w, csubatid::IdCharge, "2");
                        fill(w, csubatid::IdScatteringNo, "26");
                        fill(w, IdType, "26");
                        click(w, kIdOk);
                    },
                    [](wxDialog* w) {
                        fill(w, IdLabel, "X");
                        click(w, kIdCancel);
                    }};
    Cinputat dlg;
    EXPECT_FALSE(dlg.Run(0, false, nullptr));
    EXPECT_EQ(live.left(), 0u);
    EXPECT_EQ(inat[0][0].nocc, 1) << "Cancel gives the atom back as it was shown";
}

TEST_F(AtomSiteTest, CsubatFirstOccupantRenamesTheAtom) {
    LiveDialog live{[](wxDialog* w) {
                        // A double-click on occupant 0 opens its dialog. Editing the first
                        // occupant renames the atom: the atom keeps 6 bytes of the label, the
                        // occupant keeps 7, and the type is copied.
                        selectline(w, IdOccupants, 0, wxEVT_LISTBOX_DCLICK);
                        EXPECT_STREQ(inat[0][0].label, "ABCDEF");
                        EXPECT_STREQ(inat[0][0].occ[0].label, "ABCDEFG");
                        EXPECT_EQ(inat[0][0].type, 12);
                        EXPECT_EQ(fieldtext(w, IdLabel), "A1") << "the field keeps its text";
                        EXPECT_STREQ(inat[0][0].occ[0].element, "Mg\xc3\xa9\xc3\xa9");
                        click(w, kIdOk);
                    },
                    [](wxDialog* w) {
                        EXPECT_EQ(ctl<wxStaticText>(w, IdHeading)->GetLabel(), "Site occupant no. 1");
                        EXPECT_EQ(fieldtext(w, IdLabel), "A1");
                        fill(w, IdLabel, "ABCDEFGHIJ");
                        fill(w, csubatid::IdElement, "Mg\xc3\xa9\xc3\xa9\xc3\xa9");  // 8 bytes: the last character goes
                        fill(w, IdType, "12");
                        click(w, kIdOk);
                    }};
    // On OK the label field, still "A1", is written back over the atom label taken from the
    // occupant.
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_EQ(live.left(), 0u);
    EXPECT_STREQ(inat[0][0].occ[0].element, "Mg\xc3\xa9\xc3\xa9");
    EXPECT_STREQ(inat[0][0].label, "A1") << "OK writes the fields back";
}

TEST_F(AtomSiteTest, CinputatDeletingTheFirstOccupant) {
    AtomSite& a = inat[0][0];
    // The second occupant, Mn1 with type 25, becomes the first once occupant 1 is deleted.
    a.nocc = 2;
    copytext(a.occ[1].label, "Mn1");
    a.occ[1].type = 25;
    user.expect_question("Delete site occupant number 1 ?", Answer::Yes);
    LiveDialog live([&](wxDialog* w) {
        selectline(w, IdOccupants, 0);
        click(w, IdDeleteOccupant);
        EXPECT_EQ(a.nocc, 1);
        // The atom's label and type follow the new first occupant, while the field keeps showing
        // the old label.
        EXPECT_STREQ(a.label, "Mn1");
        EXPECT_EQ(a.type, 25);
        EXPECT_EQ(fieldtext(w, IdLabel), "A1");
        EXPECT_EQ(ctl<wxListBox>(w, IdOccupants)->GetCount(), 1u);
        click(w, kIdCancel);
    });
    Cinputat dlg;
    dlg.Run(0, false, nullptr);
    EXPECT_STREQ(a.label, "A1") << "Cancel gives the atom back as it was shown";
    EXPECT_EQ(a.nocc, 2);
}

// No to the save question gives the atom left back as it was shown, occupant
// edits included; Yes keeps them, and a later Cancel leaves a saved atom.
TEST_F(AtomSiteTest, CinputatNoGivesTheAtomBack) {
    // The only occupant is deleted, so nocc drops to 0. The X edit forces the save question on
    // Next. No restores nocc 1, x 0.1 and element O. Yes stores x 0.7 and a fresh first occupant
    // with element "*".
    for (Answer answer : {Answer::No, Answer::Yes}) {
        make(2, 20);
        user.clear();
        user.expect_question("Delete site occupant number 1 ?", Answer::Yes);
        user.expect_question(kSave, answer);
        LiveDialog live([](wxDialog* w) {
            selectline(w, IdOccupants, 0);
            click(w, IdDeleteOccupant);
            EXPECT_EQ(inat[0][0].nocc, 0);
            fill(w, IdType, "8");
            fill(w, IdX, "0.7");  // a changed field: the question comes
            click(w, IdNext);
            click(w, kIdCancel);
        });
        Cinputat dlg;
        EXPECT_FALSE(dlg.Run(0, false, nullptr));
        EXPECT_EQ(inat[0][0].nocc, 1) << "No gives it back; Yes stores a fresh first occupant";
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], answer == Answer::Yes ? 0.7 : 0.1);
        EXPECT_STREQ(inat[0][0].occ[0].element, answer == Answer::Yes ? "*" : "O");
        EXPECT_EQ(user.pending(), 0u);
    }
}

// Escape on the delete question stops the command: the atom keeps its label
// and type even where they differ from its first occupant's.
TEST_F(AtomSiteTest, CinputatEscapeOnDeleteChangesNothing) {
    // The atom's label and type differ from its first occupant's (A1, 8). An Escape that let the
    // delete go ahead would copy the occupant's values over them.
    AtomSite& a = inat[0][0];
    copytext(a.label, "Si1");
    a.type = 14;
    const AtomSite before = a;
    user.expect_question("Delete site occupant number 1 ?", Answer::Cancel);
    LiveDialog live([](wxDialog* w) {
        selectline(w, IdOccupants, 0);
        click(w, IdDeleteOccupant);
        click(w, kIdCancel);
    });
    Cinputat dlg;
    dlg.Run(0, false, nullptr);
    // Compares every byte before the occupant array, then each occupant slot up to kMaxOcc, so any
    // stray write would show.
    EXPECT_EQ(std::memcmp(&before, &a, offsetof(AtomSite, occ)), 0);
    for (int k = 0; k < kMaxOcc; ++k) EXPECT_EQ(std::memcmp(&before.occ[k], &a.occ[k], sizeof(SiteOccupant)), 0) << k;
}

TEST_F(AtomSiteTest, CinputatEleventhOccupantIsRefused) {
    AtomSite& a = inat[0][0];
    // Ten occupants is the limit. Add only warns, and no second callback is queued for an occupant
    // dialog.
    a.nocc = 10;
    LiveDialog live([](wxDialog* w) {
        EXPECT_EQ(ctl<wxListBox>(w, IdOccupants)->GetCount(), 10u);
        click(w, IdAddOccupant);  // no occupant dialog may open
        click(w, kIdCancel);
    });
    Cinputat dlg;
    dlg.Run(0, false, nullptr);
    EXPECT_TRUE(user.said("Limit reached for site occupants: 10", "Warning"));
    EXPECT_EQ(a.nocc, 10);
}

TEST_F(AtomSiteTest, CinputatLongLabelKeepsSix) {
    LiveDialog live([](wxDialog* w) {
        // Ten characters typed; the atom and its first occupant both keep the first six.
        fill(w, IdLabel, "ABCDEFGHIJ");
        click(w, kIdOk);
    });
    Cinputat dlg;
    EXPECT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_STREQ(inat[0][0].label, "ABCDEF");
    EXPECT_STREQ(inat[0][0].occ[0].label, "ABCDEF");
}

// OK, and Yes to the save question, store only an atom that names an element:
// by its type number, its label or its first occupant's element.
TEST_F(AtomSiteTest, CinputatRefusesAnAtomWithoutAnElement) {
    const char* const refusal =
        "The atom names no element - give its type number (1 to 118, 119 for T, 120 for D), a label that begins "
        "with an element symbol, or a site occupant with an element";
    // E.g. "X1" with type 0 and occupant "*" is refused, because neither X nor "*" names an
    // element. "Q" with 121 is past 120 and is refused too. "Fe1" is taken by its label and "X1"
    // 26 by its type.
    const struct {
        const char *label, *type, *element;  // element: the first occupant's, null for no occupant
        bool taken;
    } cases[] = {
        {"", "0", nullptr, false},     {"X1", "0", "*", false},  {"Q", "121", nullptr, false},
        {"Fe1", "0", nullptr, true},   {"X1", "26", nullptr, true}, {"M1", "0", "Cu", true},
        {"X1", "100", nullptr, true},  {"Wat1", "0", nullptr, true},  // Fm, and water by its label
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.type);
        make(1, 20);
        AtomSite& a = inat[0][0];
        a = AtomSite{};
        a.tftype = -1;
        if (c.element) {
            a.nocc = 1;
            copytext(a.occ[0].element, c.element);
        }
        user.clear();
        LiveDialog live([&](wxDialog* w) {
            fill(w, IdLabel, c.label);
            fill(w, IdType, c.type);
            click(w, kIdOk);
            // A refusal keeps the dialog open, which the callback ends with Cancel. Run then
            // returns false and the occupant count stays as it was made.
            EXPECT_EQ(w->IsModal(), !c.taken);
            if (w->IsModal()) {
                EXPECT_TRUE(user.said(refusal, "Message"));
                click(w, kIdCancel);
            }
        });
        Cinputat dlg;
        EXPECT_EQ(dlg.Run(0, false, nullptr), c.taken);
        EXPECT_EQ(live.left(), 0u);
        if (!c.taken) { EXPECT_EQ(a.nocc, c.element ? 1 : 0) << "nothing stored"; }
    }

    // Stepping on from a new atom left blank: Yes is refused and Escape
    // stops the step; either way the dialog stays on that atom and appends
    // nothing.
    for (Answer answer : {Answer::Yes, Answer::Cancel}) {
        // The first Next appends atom 2 with no question. The second Next leaves it blank, so the
        // save question comes. Yes is refused with the message, while Escape stops silently, and
        // both keep 2 atoms. The final Cancel drops the appended atom.
        make(1, 20);
        user.clear();
        user.expect_question(kSave, answer);
        LiveDialog live([this](wxDialog* w) {
            click(w, IdNext);  // appends atom 2
            EXPECT_EQ(natoms(0), 2);
            click(w, IdNext);  // a blank atom 2 is left
            EXPECT_EQ(natoms(0), 2);
            EXPECT_EQ(heading(w), "Add input atom (site) no. 2");
            click(w, kIdCancel);
        });
        Cinputat dlg;
        EXPECT_FALSE(dlg.Run(0, false, nullptr));
        EXPECT_EQ(natoms(0), 1);
        // The refusal message appears only after Yes; Escape gives no message.
        EXPECT_EQ(user.said(refusal, "Message"), answer == Answer::Yes);
        EXPECT_EQ(user.pending(), 0u);
    }
}
