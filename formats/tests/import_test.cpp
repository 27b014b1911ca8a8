// The import dispatcher, the file chooser of the readers, the shared line
// reader and data-set chooser, and the import entry point that leaves the open
// document as it was when an import does not succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/textcursor.h"
#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"
#include "core/document.h"
#include "core/textutil.h"  // copytext

namespace {

TEST(Dispatcher, CodesWithoutAReaderFailAtOnce) {
    freshstate();
    // The formats without a reader, and numbers that name no format.
    for (FileFormat code : {FmtMot, FmtFchk, FmtLog, FmtAdf, FileFormat(26), FileFormat(-1), FileFormat(27),
                            FileFormat(1000)}) {
        ScriptedUi user;
        std::string imported = "x";
        EXPECT_FALSE(rdformat(code)) << code;
        EXPECT_FALSE(runimport(code, "", imported)) << code;
        EXPECT_TRUE(imported.empty());
        EXPECT_TRUE(user.dialogs.empty()) << code;
        EXPECT_TRUE(user.filerequests.empty()) << code;
        EXPECT_TRUE(user.messages.empty()) << code;
    }
}

TEST(Dispatcher, FreeFormAsksForOptionsThenItsFile) {
    freshstate();
    {
        ScriptedUi user;
        user.expect_dialog("IMPGEN", 0);
        EXPECT_FALSE(rdformat(FmtFree));
        EXPECT_TRUE(user.filerequests.empty()) << "Cancel in the options asks for no file";
        EXPECT_FALSE(user.busynow);
    }
    {
        ScriptedUi user;
        user.expect_dialog("IMPGEN", 1);
        user.expect_file("");
        EXPECT_FALSE(rdformat(FmtFree));
        ASSERT_EQ(user.filerequests.size(), 1u);
        const FileRequest& r = user.filerequests[0];
        EXPECT_EQ(r.mode, 0);
        EXPECT_EQ(r.title, "Import FreeForm (.INP) File");
        EXPECT_EQ(r.typname, "FreeForm (.INP) files");
        EXPECT_EQ(r.ext, "inp");
        EXPECT_TRUE(user.messages.empty());
    }
    {
        // The extension follows what the options dialog stored.
        copytext(fmtext[FmtFree], ".abc");
        ScriptedUi user;
        user.expect_dialog("IMPGEN", 1);
        user.expect_file(missingfile());
        EXPECT_FALSE(rdformat(FmtFree));
        ASSERT_EQ(user.filerequests.size(), 1u);
        EXPECT_EQ(user.filerequests[0].ext, "abc");
        EXPECT_TRUE(user.said("File open failed:\n" + missingfile(), "Message"));
        EXPECT_EQ(std::string(imppath), missingfile());
        EXPECT_FALSE(user.busynow);
    }
}

TEST(Dispatcher, ImportFileChooserOpensNothing) {
    freshstate();
    setfmt(FmtOrtep);
    ScriptedUi user;
    user.expect_file("/some/where/x.ort");
    std::string path;
    EXPECT_TRUE(impchoose(docstate, FmtOrtep, fmtext, path));
    EXPECT_EQ(path, "/some/where/x.ort");
    EXPECT_EQ(user.filerequests.at(0).title, "Import ORTEP File");
    EXPECT_EQ(user.filerequests.at(0).ext, "ort");
}

TEST(Dispatcher, NextDataSkipsCommentsAndBlankLines) {
    const std::string text = "! comment\n   \n\n!x\n\t\t\nA line\n  \r\n!\nlast";
    TextCursor in(text);
    char buf[128];
    ASSERT_TRUE(nextdata(in, buf));
    EXPECT_STREQ(buf, "\t\t\n") << "a line of tabs is not blank";
    ASSERT_TRUE(nextdata(in, buf));
    EXPECT_STREQ(buf, "A line\n");
    ASSERT_TRUE(nextdata(in, buf));
    EXPECT_STREQ(buf, "last\n");
    EXPECT_FALSE(nextdata(in, buf));
}

TEST(Dispatcher, PicksetTakesOnlyAListedDataSet) {
    freshstate();
    DataSetNames names;
    adddataset(names, "first", 1);
    adddataset(names, "second", 2);
    adddataset(names, "third", 3);
    ASSERT_EQ(names.count, 3);
    EXPECT_STREQ(names.name(2), "second");
    EXPECT_STREQ(names.name(0), "");
    EXPECT_STREQ(names.name(kMaxDataSets + 1), "");
    const struct {
        int answer, chosen;
    } cases[] = {{2, 2}, {3, 3}, {0, 0}, {-1, 0}, {4, 0}, {1, 1}};
    for (const auto& c : cases) {
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", c.answer);
        EXPECT_EQ(pickset(names), c.chosen) << c.answer;
        EXPECT_STREQ(shownsets.name(3), "third") << "the dialog is handed the list";
    }
}

// ---------------------------------------------------------------- the document kept

TEST(RunImport, AFailedImportLeavesTheDocumentAsItWas) {
    openquartz();
    ASSERT_STREQ(title.c_str(), "Quartz, low");
    const Snapshot before;
    const int fds = openfds();
    const std::string broken = writefile("broken.inp", "TITLE Broken\nCELL 1 2 3\n");
    // Operator lines without a symbol, the body centring written out: the
    // import asks whether to remove the extra lines.
    const std::string centred = writefile(
        "centred.cif",
        "data_centred\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
        "1/2+x,1/2+y,1/2+z\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\nSi1 0.1 0.2 0.3\n");
    struct Case {
        const char* what;
        FileFormat code;
        std::string preset;
        std::function<void(ScriptedUi&)> script;
    } cases[] = {
        {"Cancel in the options", FmtFree, "", [](ScriptedUi& u) { u.expect_dialog("IMPGEN", 0); }},
        {"Cancel in the chooser", FmtFree, "",
         [](ScriptedUi& u) {
             u.expect_dialog("IMPGEN", 1);
             u.expect_file("");
         }},
        {"a missing file", FmtFree, "",
         [](ScriptedUi& u) {
             u.expect_dialog("IMPGEN", 1);
             u.expect_file(missingfile());
         }},
        {"a missing file named on the command line", FmtFree, missingfile(), [](ScriptedUi&) {}},
        {"a code without a reader", FmtLog, "", [](ScriptedUi&) {}},
        {"a path too long for the import path", FmtFree, "/" + std::string(300, 'x'), [](ScriptedUi&) {}},
        {"a file without atoms", FmtFree, broken,
         [](ScriptedUi&) {}},
        {"Escape on the centring question", FmtCif, centred,
         [](ScriptedUi& u) { u.expect_question("I lattice centering detected", Answer::Cancel); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUi user;
        c.script(user);
        std::string imported = "x";
        EXPECT_FALSE(runimport(c.code, c.preset, imported));
        EXPECT_TRUE(imported.empty());
        EXPECT_EQ(user.pending(), 0u);
        before.expectsame();
        EXPECT_EQ(openfds(), fds);
        EXPECT_FALSE(user.busynow);
    }
    {
        // A path named on the command line beyond what the import takes gets
        // the limit that the file chooser states.
        ScriptedUi user;
        const std::string longpath = "/" + std::string(256, 'x');
        std::string imported;
        EXPECT_FALSE(runimport(FmtFree, longpath, imported));
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("File open failed: the path is too long (at most 255 characters):\n" + longpath, "Message"));
    }
    // A file that is read replaces the document, even when it holds little.
    const std::string small = writefile("small.inp", "TITLE Small\nCELL 4 5 6 90 90 90\nSI1 0 0 0\n");
    ScriptedUi user;
    std::string imported;
    EXPECT_TRUE(runimport(FmtFree, small, imported));
    EXPECT_EQ(imported, small);
    EXPECT_TRUE(user.dialogs.empty()) << "a preset file asks for no options";
    EXPECT_TRUE(user.filerequests.empty()) << "a preset file asks for no file";
    EXPECT_STREQ(title.c_str(), "Small");
    EXPECT_EQ(natoms(0), 1);
    EXPECT_EQ(openfds(), fds);
    EXPECT_FALSE(user.busynow);
}

// The data-set names are one import's: after a file of two data sets, the
// readers of files that name none (PDB, SHELX, MOLYX) leave none behind for
// the chooser.
TEST(RunImport, EachImportStartsWithoutTheDataSetsOfTheLast) {
    const struct {
        FileFormat code;
        const char* file;
    } cases[] = {{FmtPdb, "pdb/biopython_ions.pdb"}, {FmtShelx, "shelx/u_codes.res"}, {FmtMolyx, "rocksalt_keywords.str"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        freshstate();
        {
            ScriptedUi user;
            user.expect_dialog("CIF_LIST", 1);
            ASSERT_TRUE(importpath(FmtFullprof, datafile("own/two_phases_Res1_Jdi3_Str1.pcr")));
            ASSERT_EQ(shownsets.count, 2);
        }
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(c.code, datafile(c.file)));
        EXPECT_EQ(shownsets.count, 0);
        EXPECT_EQ(shownsets.name(1)[0], 0);
    }
}

}  // namespace
