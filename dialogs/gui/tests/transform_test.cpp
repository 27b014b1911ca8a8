// The transformation dialog through its controls: Clear, the standard
// matrices, Invert, the index columns, the checked post-matrix translation,
// Cancel, the symmetry of the new cell and the runs that OK starts.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/document.h"
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "core/transform.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "dialogs/gui/ctransform.h"
#include "dialogs/stdmatrices.h"
#include "dlgtest.h"
#include "fixtures.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace ctransformid;

namespace {

const char* const kClearQuestion =
    "Do you want to clear the conversion matrix and translations and reset the new symmetry to the old?";

// NaCl in data set 0 (and a copy in data set 1), the start-up transformation
// settings, a new document named "nacl".
class CTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        makestructure(5.64, 5.64, 5.64, 90, 90, 90, "F m -3 m", {{"Na1", 0.25, -0.5, 1.25}, {"Cl1", 0.5, 0.5, 0.5}});
        xtal[1] = xtal[0];
        xfsettings = TransformSettings{};  // zero matrix and translations
        xftol = 0.4, findsymtol = 0.00002, newsymopt = 0, xfmode = 2, vecsym = 0, ndecimals = 6;
        hklcols[0] = 1, hklcols[1] = 2, hklcols[2] = 3;
        setnumfmt();
        docstate.filepath[0] = 0;
        docstate.curfile = "nacl";
        iset = 0;
        saved_ = progdir;
        copytext(progdir, TESSARO_SOURCE_DIR "/data");
        user.clear();
    }
    void TearDown() override {
        copytext(progdir, saved_.c_str());
        EXPECT_EQ(user.pending(), 0u);
    }
    // Runs the dialog with the acts given; returns its result.
    bool run(std::initializer_list<LiveDialog::Act> acts) {
        LiveDialog live(acts);
        CTransform dlg;
        bool ok = dlg.Run(nullptr);
        EXPECT_EQ(live.left(), 0u);
        return ok;
    }
    ScriptedUi user;
    std::string saved_;
};

void choosematrix(wxWindow* w, int entry) {
    wxChoice* c = ctl<wxChoice>(w, IdStandard);
    c->SetSelection(entry);
    wxCommandEvent event(wxEVT_CHOICE, IdStandard);
    event.SetEventObject(c);
    event.SetInt(entry);
    c->ProcessWindowEvent(event);
}

double num(wxWindow* w, int id) { return std::stod(fieldtext(w, id)); }

// The symmetry choice shows its whole text: the box has the room its items
// ask for and lies inside the dialog.
void expectwholesymmetry(wxWindow* w) {
    wxRadioBox* box = ctl<wxRadioBox>(w, IdSymmetry);
    box->InvalidateBestSize();
    EXPECT_GE(box->GetSize().x, box->GetBestSize().x) << box->GetString(1);
    EXPECT_LE(box->GetPosition().x + box->GetSize().x, w->GetClientSize().x) << box->GetString(1);
}

}  // namespace

TEST_F(CTransformTest, CTransformClearThenInputAtomsOnly) {
    user.expect_question(kClearQuestion, Answer::Ok);
    xtal[1].cell[0] = 99;
    EXPECT_TRUE(run({[](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), "Transform");
        EXPECT_EQ(ctl<wxWindow>(w, kIdOk)->GetLabel(), "Transform");
        click(w, IdClear);
        EXPECT_EQ(num(w, IdMatrix), 1.0);
        EXPECT_EQ(num(w, IdMatrix + 1), 0.0);
        EXPECT_EQ(num(w, IdMatrix + 8), 1.0);
        ctl<wxRadioBox>(w, IdApplyTo)->SetSelection(1);
        click(w, kIdOk);
    }}));
    EXPECT_EQ(user.questions[0].caption, "");
    EXPECT_EQ(xfmode, 1);
    ASSERT_EQ(natoms(1), 2);
    EXPECT_NEAR(inat[1][0].xyz[0], 0.25, 1e-9);
    EXPECT_NEAR(inat[1][0].xyz[1], 0.5, 1e-9);
    EXPECT_NEAR(inat[1][0].xyz[2], 0.25, 1e-9);
    EXPECT_NEAR(inat[1][1].xyz[0], 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(xtal[1].cell[0], 5.64) << "Clear copied data set 0 over data set 1";
    std::string listing = readfile(progfile(programfolders(), "nacl.vxd"));
    EXPECT_NE(listing.find("\nFile: nacl\n\nTransforming input atoms only\n"), std::string::npos) << listing;
}

TEST_F(CTransformTest, CTransformStandardMatrixAndInvert) {
    user.expect_question("Do you want to replace the current matrix with Hex -> Rhomb    ?", Answer::Ok);
    user.expect_question("Do you want to invert the transformation matrix?", Answer::Ok);
    EXPECT_FALSE(run({[](wxDialog* w) {
        choosematrix(w, 2);
        EXPECT_NEAR(num(w, IdMatrix), 0.6666666666667, 1e-6);
        EXPECT_NEAR(num(w, IdMatrix + 7), -0.6666666666667, 1e-6);
        EXPECT_EQ(ctl<wxChoice>(w, IdStandard)->GetSelection(), wxNOT_FOUND);
        // Typed values are discarded: Invert works on the stored matrix.
        fill(w, IdMatrix, "7");
        fill(w, IdTolerance, "0.9");
        click(w, IdInvert);
        EXPECT_NEAR(num(w, IdMatrix), 1, 1e-6);
        EXPECT_NEAR(num(w, IdMatrix + 1), -1, 1e-6);
        EXPECT_NEAR(num(w, IdMatrix + 6), 1, 1e-6);
        EXPECT_EQ(num(w, IdTolerance), 0.4);
        click(w, kIdCancel);
    }}));
    // Cancel gives back the settings the buttons changed: the matrix never set.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(xmat[i][j], 0.0);
    EXPECT_EQ(xftol, 0.4);
}

TEST_F(CTransformTest, CTransformSingularInvertIsReported) {
    // Row c equals row a: no inverse.
    xmat[0][0] = xmat[2][0] = 1;
    xmat[1][1] = 1;
    user.expect_question("invert", Answer::Ok);
    EXPECT_FALSE(run({[](wxDialog* w) {
        click(w, IdInvert);
        click(w, kIdCancel);
    }}));
    EXPECT_TRUE(user.said("The conversion matrix is singular and cannot be inverted", "Message"));
    EXPECT_EQ(xmat[2][0], 1.0);
}

TEST_F(CTransformTest, CTransformOpensWithTheUnitMatrixAndStopsOnASingularOne) {
    // The matrix never set opens as the unit matrix.
    EXPECT_FALSE(run({[](wxDialog* w) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(num(w, IdMatrix + i), i % 4 == 0 ? 1.0 : 0.0) << i;
        click(w, kIdCancel);
    }}));
    // A singular matrix typed in: one message, the run ends without a listing.
    std::filesystem::remove(progfile(programfolders(), "nacl.vxd"));
    for (int mode : {1, 2}) {
        user.clear();
        xfmode = mode;
        EXPECT_FALSE(run({[](wxDialog* w) {
            for (int i = 0; i < 3; ++i) fill(w, IdMatrix + 6 + i, "0");
            click(w, kIdOk);
        }})) << mode;
        EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("The conversion matrix is singular - no transformation is possible", "Message"));
        EXPECT_FALSE(std::filesystem::exists(progfile(programfolders(), "nacl.vxd")));
    }
}

TEST_F(CTransformTest, CTransformInvalidIndexColumnsAreReset) {
    const char* sets[][3] = {{"0", "2", "3"}, {"1", "1", "3"}, {"21", "2", "3"}, {"-1", "2", "3"}};
    for (auto& s : sets) {
        SCOPED_TRACE(s[0] + std::string(" ") + s[1]);
        user.clear();
        xfmode = 0;
        hklcols[0] = 4;
        EXPECT_TRUE(run({[&s](wxDialog* w) {
            fill(w, IdColumnH, s[0]);
            fill(w, IdColumnK, s[1]);
            fill(w, IdColumnL, s[2]);
            click(w, kIdOk);
        }}));
        EXPECT_TRUE(user.said("Invalid column(s) for indices - reset to 1 2 3", "Message"));
        EXPECT_EQ(hklcols[0], 1);
        EXPECT_EQ(hklcols[1], 2);
        EXPECT_EQ(hklcols[2], 3);
    }
}

TEST_F(CTransformTest, CTransformPostMatrixLimitAndCancel) {
    EXPECT_FALSE(run({[this](wxDialog* w) {
        fill(w, IdPreTrans0, "1.0");
        fill(w, IdTolerance, "0.7");
        fill(w, IdDecimals, "3");
        click(w, kIdOk);
        EXPECT_TRUE(w->IsModal()) << "the dialog stays open";
        EXPECT_EQ(user.messages.size(), 1u);
        click(w, kIdCancel);
    }}));
    EXPECT_EQ(pretrans[0], 0.0);
    EXPECT_EQ(xftol, 0.4);
    EXPECT_EQ(ndecimals, 6);
    EXPECT_STREQ(numfmt, "%10.6f");
}

TEST_F(CTransformTest, CTransformNoSymmetryGivesSetOneP1) {
    std::memcpy(xmat, stdmatrices[0].m, sizeof xmat);
    xfmode = 0;
    posttrans[0] = 0.5;
    EXPECT_TRUE(run({[](wxDialog* w) {
        EXPECT_EQ(ctl<wxRadioBox>(w, IdSymmetry)->GetString(1),
                  "Use specified symmetry - Space group: " + wxString(xtal[0].hmsymbol));
        EXPECT_EQ(ctl<wxRadioBox>(w, IdSymmetry)->GetSelection(), 1);
        ctl<wxRadioBox>(w, IdSymmetry)->SetSelection(0);
        fill(w, IdDecimals, "3");
        fill(w, IdTolerance, "0");
        click(w, kIdOk);
    }}));
    EXPECT_EQ(newsymopt, -1);
    EXPECT_STREQ(xtal[1].hmsymbol, "P1");
    EXPECT_STREQ(xtal[1].hallsymbol, "P 1");
    EXPECT_STREQ(xtal[1].sgnumtext, "1");
    EXPECT_EQ(xtal[1].nsymline, 1);
    EXPECT_STREQ(xtal[1].symline[0], "X,Y,Z;");
    EXPECT_STREQ(numfmt, "%7.3f");
    EXPECT_EQ(xftol, 0.00001);
    // The translation-only run: listing beside the program for a new document.
    EXPECT_NEAR(inat[1][0].xyz[0], 0.75, 1e-9);
    EXPECT_NE(readfile(progfile(programfolders(), "nacl.vxd")).find("Translation only"), std::string::npos);
}

TEST_F(CTransformTest, CTransformSymmetryLabelIsWholeInEveryCase) {
    // No symmetry specified (as after some imports), a long custom symbol,
    // and the same symbol after Clear copied it from set 0.
    struct Case {
        int kind;
        const char* symbol;
        const char* label;
    } cases[] = {
        {0, "", "Use specified symmetry - none specified"},
        {4, "P 1 21/c 1", "Use specified symmetry - Custom: P 1 21/c 1"},
        {1, "P 1 21/c 1", "Use specified symmetry - Space group: P 1 21/c 1"},
    };
    for (const Case& c : cases) {
        xtal[1].symkind = c.kind;
        copytext(xtal[1].hmsymbol, c.symbol);
        EXPECT_FALSE(run({[&c](wxDialog* w) {
            EXPECT_EQ(ctl<wxRadioBox>(w, IdSymmetry)->GetString(1), c.label);
            expectwholesymmetry(w);
            click(w, kIdCancel);
        }}));
    }
    xtal[0].symkind = 4;
    copytext(xtal[0].hmsymbol, "P 1 21/c 1");
    xtal[1].symkind = 0;
    user.expect_question(kClearQuestion, Answer::Ok);
    EXPECT_FALSE(run({[](wxDialog* w) {
        click(w, IdClear);
        EXPECT_EQ(ctl<wxRadioBox>(w, IdSymmetry)->GetString(1), "Use specified symmetry - Custom: P 1 21/c 1");
        expectwholesymmetry(w);
        click(w, kIdCancel);
    }}));
}

TEST_F(CTransformTest, CTransformSymmetryButtonSetsDataSetOne) {
    EXPECT_FALSE(run({[](wxDialog* w) {
                          click(w, IdCellSymmetry);
                          EXPECT_EQ(iset, 0);
                          EXPECT_EQ(xtal[1].sgnumber, 14);
                          EXPECT_EQ(ctl<wxRadioBox>(w, IdSymmetry)->GetString(1),
                                    "Use specified symmetry - Space group: " + wxString(xtal[1].hmsymbol));
                          expectwholesymmetry(w);
                          click(w, kIdCancel);
                      },
                      [](wxDialog* w) {
                          EXPECT_EQ(w->GetTitle(), "Space Group Symmetry");
                          fill(w, IdFindsymTolerance, "P 1 21/c 1");
                          click(w, kIdOk);
                      }}));
    EXPECT_EQ(xtal[1].sgnumber, 225) << "Cancel of the dialog gives data set 1 back";
    EXPECT_EQ(xtal[0].sgnumber, 225) << "data set 0 is untouched";
    EXPECT_EQ(iset, 0);
    // Transform keeps the symmetry chosen.
    xfmode = 0;
    EXPECT_TRUE(run({[](wxDialog* w) {
                         click(w, IdCellSymmetry);
                         click(w, kIdOk);
                     },
                     [](wxDialog* w) {
                         fill(w, IdFindsymTolerance, "P 1 21/c 1");
                         click(w, kIdOk);
                     }}));
    EXPECT_EQ(xtal[1].sgnumber, 14);
}

// The symmetry entry checks a rhombohedral group against the cell the typed
// matrix makes (rock salt's primitive cell), not against the old cubic axes.
TEST_F(CTransformTest, CTransformRhombohedralSymmetryForThePrimitiveCell) {
    EXPECT_FALSE(run({[](wxDialog* w) {
                          const char* m[9] = {"0", "0.5", "0.5", "0.5", "0", "0.5", "0.5", "0.5", "0"};
                          for (int i = 0; i < 9; ++i) fill(w, IdMatrix + i, m[i]);
                          click(w, IdCellSymmetry);
                          EXPECT_EQ(xtal[1].sgnumber, 166);
                          EXPECT_EQ(xtal[1].axestype, 4);
                          EXPECT_NEAR(xtal[1].cell[0], 5.64 / std::sqrt(2.0), 1e-6);
                          click(w, kIdCancel);
                      },
                      [](wxDialog* w) {
                          fill(w, IdFindsymTolerance, "R -3 m :R");
                          click(w, kIdOk);
                      }}));
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
}

// Escape on the full-cell run's question stops the command: the document, the
// listing and the settings stay as they were before the dialog opened.
TEST_F(CTransformTest, CTransformStoppedRunGivesTheDocumentBack) {
    makestructure(5, 6, 7, 80, 85, 95, "P -1", {{"C1", 0.1, 0.2, 0.3}});
    CrystalDataSet pbar;
    std::memcpy(&pbar, &xtal[0], sizeof pbar);
    makestructure(5, 6, 7, 80, 85, 95, "P 1", {{"C1", 0.1, 0.2, 0.3}});
    std::memcpy(&xtal[1], &pbar, sizeof pbar);
    CrystalDataSet before[2];
    std::memcpy(before, xtal, sizeof before);
    const TransformSettings settings = xfsettings;
    const int trbefore = trlisting;
    std::filesystem::remove(progfile(programfolders(), "nacl.vxd"));
    user.expect_question("recycle to refine special positions?", Answer::Cancel);
    EXPECT_FALSE(run({[](wxDialog* w) { click(w, kIdOk); }}));
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(std::memcmp(before, xtal, sizeof before), 0);
    EXPECT_EQ(natoms(1), 0);
    EXPECT_EQ(inat[1].data(), nullptr);
    EXPECT_EQ(natoms(0), 1);
    EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], 0.1);
    EXPECT_EQ(iset, 0);
    EXPECT_EQ(trlisting, trbefore);
    EXPECT_TRUE(xfsettings == settings);
    EXPECT_FALSE(std::filesystem::exists(progfile(programfolders(), "nacl.vxd")));
}
