// Every command that only reads the open document, run through the main window
// with its default answers on documents of the net (real files with several
// occupants on a site, anisotropic and isotropic factors, hydrogen; a structure
// entered as the atom dialog enters it, whose occupants carry no scattering
// number, with both data sets): each export, the powder listing and pattern,
// the precession pattern, their drawings on the screen, on a printed page and
// in PostScript, and the bonds listing; every command that only shows or
// reads (Help, About, the Window items, the listing and pattern windows' own
// commands), Save and Save As of the unchanged document with a reopen of what
// was saved, and every command left with Cancel, Escape or No. After each the
// document holds the same values, its save writes the same bytes, the |F| of
// its data sets are the same and it is marked changed only as it was; after
// each cancelled or read-only one the settings archive is the same too.
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/modalhook.h>
#include <wx/print.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/appstate.h"  // globs
#include "core/document.h"
#include "core/helpers.h"  // copydocument
#include "core/output_state.h"
#include "core/paths.h"
#include "core/powder_settings.h"
#include "core/testing/docvalues.h"  // docdiff
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"  // makestructure
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // xfsettings, vecsym
#include "core/xtal.h"
#include "diffraction/canvas.h"
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "diffraction/powder.h"  // powcalc
#include "diffraction/settings.h"  // presettings, labelsettings
#include "diffraction/testing/recorder.h"
#include "formats/formattable.h"  // formattraits
#include "formats/import.h"       // runimport
#include "formats/owndata.h"      // writedata
#include "formats/writers.h"      // FormatWriter
#include "output/gui/devices.h"   // runpostscript, runraster, runmetafile, runprintgraph, makeprintout
#include "output/hooks.h"
#include "output/testing/gsjudge.h"  // TempDir, readfile
#include "shell/app/installhooks.h"
#include "shell/archive.h"  // wrcfgscrptr, MemoryStore
#include "shell/defaults.h"
#include "shell/gui/appgui.h"
#include "shell/gui/doccommands.h"
#include "shell/gui/initframe.h"
#include "shell/gui/mainframe.h"
#include "shell/gui/mainpanel.h"  // the panel's buttons
#include "shell/gui/textframe.h"
#include "shell/startup.h"  // outputdefaults
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk

namespace {

// The first line in which the saved bytes b differ from a, as "a | b".
std::string readonlyfirstdiff(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    auto line = [at](const std::string& s) {
        const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = from == std::string::npos || at == 0 ? 0 : from + 1;
        return s.substr(start, s.find('\n', start) - start);
    };
    return line(a) + " | " + line(b);
}

// The values in which a document read back from its saved file differs from
// the document saved, one line each (empty when none): every value the file
// holds. The file holds data set 0, the symmetry of set 1 and the settings
// records; the operator matrices, reciprocal cell, multiplicities and the kind
// of thermal factors are derived again where they are used, the first
// occupant of a site takes the site's label and the scattering number of its
// type (the |F| compare the scattering), and an operator line is kept
// without its blanks.
std::string readonlyreopendiff(const Document& saved, const Document& reopened) {
    static const std::regex notheld(
        R"(^(xtal\[\d\]\.(nmat|matvalid|nmatall|rot|trans|recip)\b|inat\[\d\]\[\d+\]\.(mult|occ\[0\]\.label|occ\[0\]\.scatno):|tfkind:|xtal\[1\]\.cell|inat\[1\]))");
    std::istringstream lines(docdiff(saved, reopened, false, 1 << 20));
    std::string out, line;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, notheld)) continue;
        const std::size_t colon = line.find(": "), arrow = line.find(" -> ");
        if (line.find(".symline[") != std::string::npos && colon != std::string::npos && arrow != std::string::npos) {
            std::string a = line.substr(colon + 2, arrow - colon - 2), b = line.substr(arrow + 4);
            std::erase(a, ' ');
            std::erase(b, ' ');
            if (a == b) continue;
        }
        out += line + "\n";
    }
    return out;
}

void readonlymenu(wxWindow* w, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    w->GetEventHandler()->ProcessEvent(e);
}

void readonlybutton(wxWindow* w, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    w->GetEventHandler()->ProcessEvent(e);
}

// What a command must leave as it was: the document's values, the bytes its
// save writes and the |F| of each data set, calculated on a copy with fixed
// settings.
struct ReadOnlyState {
    Document values;
    std::string saved;
    std::vector<double> fabs[2];
    std::map<std::string, std::string> settings;  // the settings archive, line by line
};

// Ends the next toolkit dialog (a font, page set-up or message box of the
// system) with the identifier given, as Cancel, Escape or OK would.
class ReadOnlyEnds : public wxModalDialogHook {
public:
    explicit ReadOnlyEnds(int id) : id_(id) { Register(); }
    int seen = 0;

protected:
    int Enter(wxDialog*) override {
        ++seen;
        return id_;
    }

private:
    int id_;
};

class ReadOnlyCommands : public ::testing::Test {
protected:
    ScriptedUi user;
    TempDir dir;
    PowderSettings fixed;  // the settings the |F| are calculated with

    void SetUp() override {
        globs.appname = "TESSARO";
        structuredefaults = setdefaults;
        setdefaults();
        installmainhooks();
        importrunner = runimport;
        registerpatterns(programfolders(), doc, powderlists, powsettings, presettings, labelsettings, xfsettings,
                         [] { return dccanvas; });
        installdccanvas();
        patternhooks.postscript = runpostscript;
        patternhooks.printout = makeprintout;
        patternhooks.raster = runraster;
        patternhooks.metafile = runmetafile;
        patternhooks.printgraph = runprintgraph;
        apphooks.about = showabout;
        apphooks.pagesetup = pagesetup;
        outstate = OutputState{};
        outputdefaults();
        outstate.outdpi = 96;
        outstate.psdest = 1;
        docstate = DocumentState{};
        initframe = new InitFrame(nullptr, "TESSARO Startup Window", wxPoint(0, 0), wxSize(400, 300));
        fixed = powsettings;
        fixed.maxrefl = kMaxRefl;
        fixed.thetamax = 40;
        // Every question gets the default button: Yes.
        user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
    }
    void TearDown() override {
        if (mainframe) mainframe->Close(true);
        if (initframe) initframe->Close(true);
        settle();
        importrunner = nullptr;
        patternhooks = PatternHooks{};
        apphooks = AppHooks{};
        setdrawer(1, nullptr);
        setdrawer(2, nullptr);
    }

    ReadOnlyState state() {
        ReadOnlyState s;
        copydocument(doc, s.values);
        const std::string path = dir / "state.vxo";
        EXPECT_TRUE(writedata(path.c_str(), doc, xfsettings, powsettings, presettings));
        s.saved = readfile(path);
        for (int set = 0; set < 2; ++set) {
            if (doc.natoms(set) < 1) continue;
            Document copy;
            copydocument(doc, copy);
            PowderSettings calc = fixed;
            const std::optional<ReflectionList> list = powcalc(programfolders(), copy, set, calc, vecsym != 0);
            EXPECT_TRUE(list) << "set " << set;
            if (list)
                for (const Reflection& r : list->refl) s.fabs[set].push_back(r.fabs);
        }
        MemoryStore store;
        EXPECT_TRUE(wrcfgscrptr(store));
        s.settings = store.values;
        return s;
    }

    // The document as a user leaves it after opening it: saved, unmodified.
    void saved(const std::string& name) {
        ASSERT_NE(mainframe, nullptr);
        user.expect_file(dir / name);
        readonlymenu(mainframe, kIdMainSaveAs);
        ASSERT_FALSE(docstate.modified);
    }

    // An import of file; chooser: its data block is chosen from a list.
    void import(FileFormat code, const std::string& file, const std::string& name, bool chooser = false) {
        user.expect_dialog("IMPGEN", 1);
        user.expect_file(std::string(TESSARO_SOURCE_DIR) + "/" + file);
        if (chooser) user.expect_dialog("CIF_LIST", 1);
        importfile(mainframe, code);
        ASSERT_NE(mainframe, nullptr) << file;
        ASSERT_GT(natoms(0), 0) << file;
        saved(name);
    }

    // The pattern window of an output window index, painted on the screen,
    // printed on a page (into a PostScript file) and written as PostScript.
    void drawn(int index, const std::string& name) {
        ASSERT_TRUE(mainframe->outopen[index]) << name;
        auto* f = dynamic_cast<PatternFrame*>(mainframe->outwin[index]);
        ASSERT_NE(f, nullptr) << name;
        Recorder rec;
        f->paintcanvas(&rec);
        const wxSize s = f->GetClientSize();
        wxBitmap bmp(std::max(s.x, 10), std::max(s.y, 10), 24);
        {
            wxMemoryDC dc(bmp);
            f->paint(dc);
        }
        f->paintcanvas(nullptr);
        EXPECT_FALSE(rec.calls.empty()) << name << " drew nothing";
        // The printed page, as Print draws it, into a file.
        iset = f->set();
        outstate.printkind = index >= OutPrecession0 ? 2 : 1;
        wxPrintData data;
        data.SetPaperId(wxPAPER_A4);
        data.SetFilename(dir / (name + "-page.ps"));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        wxPrintDialogData dialogdata(data);
        wxPostScriptPrinter printer(&dialogdata);
        std::unique_ptr<wxPrintout> printout(makeprintout());
        EXPECT_TRUE(printer.Print(nullptr, printout.get(), false)) << name;
        // PostScript from the window's File menu.
        user.expect_file(dir / (name + ".eps"));
        {
            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
            readonlymenu(f, kIdPatPostScript);
        }
        EXPECT_FALSE(readfile(dir / (name + ".eps")).empty()) << name;
    }
};

// One command: what it needs set first (part of what must stay), and the run;
// a command whose OK stores what its dialog shows, or that reads another
// file, may change the settings (outsettings).
struct ReadOnlyCommand {
    std::string name;
    std::function<void()> prepare, run;
    bool outsettings = false;
    bool reopens = false;  // the document is read back from its file
};

// The table on one document of the net at a time (each its own test: the
// table is long under the sanitizers).
class ReadOnlyCommandsOn : public ReadOnlyCommands, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(ReadOnlyCommandsOn, LeaveTheDocumentItsSaveAndItsStructureFactors) {
    // The documents of the net, each loaded as a user loads it.
    const std::vector<std::pair<std::string, std::function<void()>>> documents = {
        {"spinel entered in the atom dialog, both data sets",
         [&] {
             makestructure(8.0833, 8.0833, 8.0833, 90, 90, 90, "F d -3 m",
                           {{"Mg1", 0, 0, 0}, {"Al1", 0.625, 0.625, 0.625}, {"O1", 0.387, 0.387, 0.387}});
             const int types[3] = {12, 13, 8};
             const char* elements[3] = {"Mg", "Al", "O"};
             for (int i = 0; i < 3; ++i) {
                 AtomSite& a = inat[0][std::size_t(i)];
                 a.type = types[i];
                 a.occ[0].type = types[i];
                 copytext(a.occ[0].element, elements[i]);
                 copytext(a.occ[0].label, a.label);
                 a.occ[0].scatno = 0;  // as the atom dialog enters an occupant
             }
             // A second occupant on the Al site (its block of further occupants).
             AtomSite& al = inat[0][1];
             al.nocc = 2;
             al.occ[0].sof = 0.9;
             copytext(al.occ[1].label, "Mg2");
             copytext(al.occ[1].element, "Mg");
             al.occ[1].type = 12;
             al.occ[1].sof = 0.1;
             al.tftype = TfIsoB;
             al.tfiso = 0.5;
             // The transformed set: the same cell and atoms.
             xtal[1] = xtal[0];
             inat[1] = inat[0];
             title = "Spinel";
             docstate = DocumentState{};
             docstate.curfile = "spinel.vxo";
             showmain(mainframe);
             saved("spinel.vxo");
         }},
        {"jadarite (CIF: anisotropic and isotropic factors, hydrogen)",
         [&] { import(FmtCif, "formats/tests/data/cif/jadarite.cif", "jadarite.vxo", true); }},
        {"LSMO (CIF of a peer: La and Sr on one site, anisotropic factors, R -3 c)",
         [&] { import(FmtCif, "formats/tests/data/peers/cif/cif2cell_LSMO.cif", "lsmo.vxo"); }},
        {"octane (SHELX, P -1)", [&] { import(FmtShelx, "formats/tests/data/shelx/octane-ccdc_EXPORTED_P-1.res", "octane.vxo"); }},
    };
    std::vector<ReadOnlyCommand> commands;
    for (const ExportItem& x : kExportItems) {
        if (x.code == kNoWriter) continue;
        const std::string name = std::string("Export ") + x.text;
        const std::string file = "export-" + std::to_string(x.code) + "." + formattraits(x.code).writer->ext;
        commands.push_back({name, nullptr, [this, x, file] {
                                user.expect_file(dir / file);
                                LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                                readonlymenu(mainframe, x.id);
                            },
                            true});
    }
    commands.push_back({"Export SHELX .INS with No to the SFAC question", nullptr, [this] {
                            user.expect_question("SFAC", Answer::No);
                            user.expect_file(dir / "no-sfac.ins");
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdExportShelx);
                        },
                        true});
    commands.push_back({"Powder Diffraction listing", [] { powsettings.powout = 0; }, [this] {
                            user.expect_dialog("POWDER", 1);
                            readonlymenu(mainframe, kIdPowder);
                            EXPECT_TRUE(mainframe->outopen[OutPowderText0 + (iset == 1)]);
                        }});
    // A FWHM of 0, as a data file may give it, is drawn as 0.2.
    commands.push_back({"Powder Diffraction pattern, drawn, printed and in PostScript",
                        [] {
                            powsettings.powout = 1;
                            powsettings.fwhm = 0;
                        },
                        [this] {
                            user.expect_dialog("POWDER", 1);
                            readonlymenu(mainframe, kIdPowder);
                            drawn(OutPowder0 + (iset == 1), "powder");
                        },
                        true});
    // OK of the precession dialog stores the settings it shows (an edit: the
    // first one takes the wavelength of its tube); the pattern, calculated as
    // it is drawn, is what must change nothing.
    commands.push_back({"Precession Diffraction pattern, drawn, printed and in PostScript",
                        [this] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdPrecession);
                        },
                        [this] { drawn(OutPrecession0 + (iset == 1), "precession"); }, true});
    commands.push_back({"Bond lengths and angles", nullptr,
                        [this] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdBonds);
                        },
                        true});

    // Commands left with Cancel, Escape or No, and those that only show or
    // read: the same values, save, |F| and settings after each.
    const auto cancelled = [this](int id) {
        return [this, id] {
            LiveDialog live([](wxDialog* d) { click(d, kIdCancel); });
            readonlymenu(mainframe, id);
            EXPECT_EQ(live.left(), 0u);
        };
    };
    const auto ended = [](wxWindow* w, int id, int answer) {
        ReadOnlyEnds ends(answer);
        readonlymenu(w, id);
        EXPECT_EQ(ends.seen, 1);
    };
    commands.push_back({"Export CIF cancelled in its dialog", nullptr, cancelled(kIdExportCif)});
    commands.push_back({"Export CIF cancelled at its file", nullptr, [this] {
                            user.expect_file("");
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdExportCif);
                        }});
    commands.push_back({"Title/Axes cancelled", nullptr, cancelled(kIdTitleAxes)});
    commands.push_back({"Title/Axes with OK and nothing changed", nullptr, [this] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdTitleAxes);
                        }});
    commands.push_back({"Symmetry cancelled", nullptr, cancelled(kIdSymmetry)});
    commands.push_back({"Transformed to Input answered Cancel", nullptr, [this] {
                            if (natoms(1) > 0) user.expect_question("convert the New", Answer::Cancel);
                            readonlymenu(mainframe, kIdNewToOld);
                        }});
    commands.push_back({"Transformed to Input answered OK, then Cancel to the save question", nullptr, [this] {
                            if (natoms(1) > 0) {
                                user.expect_question("convert the New", Answer::Ok);
                                user.expect_question("Do you want to save the file", Answer::Cancel);
                            }
                            readonlymenu(mainframe, kIdNewToOld);
                        }});
    commands.push_back({"Bond lengths and angles cancelled", nullptr, cancelled(kIdBonds)});
    // The panel's buttons left with Cancel or No.
    for (const auto& [what, id] : std::vector<std::pair<std::string, int>>{{"Transform", kIdTransform},
                                                                         {"Add atom", kIdAdd},
                                                                         {"Edit atom", kIdEdit},
                                                                         {"Expand", kIdExpand}}) {
        commands.push_back({"Panel: " + what + " cancelled", nullptr, [id] {
                                LiveDialog live([](wxDialog* d) { click(d, kIdCancel); });
                                readonlybutton(mainframe->panel(), id);
                                EXPECT_EQ(live.left(), 0u);
                            }});
    }
    commands.push_back({"Panel: Edit atom with OK and nothing changed", nullptr, [] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlybutton(mainframe->panel(), kIdEdit);
                            EXPECT_EQ(live.left(), 0u);
                        }});
    commands.push_back({"Panel: Delete answered No", nullptr, [this] {
                            user.expect_question("Delete input atom", Answer::No);
                            readonlybutton(mainframe->panel(), kIdDelete);
                        }});
    commands.push_back({"Panel: Help", nullptr, [] { readonlybutton(mainframe->panel(), kIdPanelHelp); }});
    commands.push_back({"Powder Diffraction cancelled", nullptr, [this] {
                            user.expect_dialog("POWDER", 0);
                            readonlymenu(mainframe, kIdPowder);
                        }});
    commands.push_back({"Precession Diffraction cancelled", nullptr, cancelled(kIdPrecession)});
    commands.push_back({"Font for Diffraction cancelled", nullptr,
                        [this, ended] { ended(mainframe, kIdDiffractionFont, wxID_CANCEL); }});
    commands.push_back({"Page Setup cancelled", nullptr,
                        [this, ended] { ended(mainframe, kIdMainPageSetup, wxID_CANCEL); }});
    commands.push_back({"Read archive SCRPTR cancelled", nullptr, cancelled(kIdSettings1)});
    commands.push_back({"Save archive SCRPTR cancelled", nullptr, cancelled(kIdSettings1 + 1)});
    commands.push_back({"Help Topics", nullptr, [this] { readonlymenu(mainframe, kIdMainHelp); }});
    commands.push_back({"About", nullptr, [this, ended] { ended(mainframe, kIdAbout, wxID_OK); }});
    commands.push_back({"every item of the Window menu", nullptr, [this] {
                            for (int id = kIdWindowMain; id <= kIdWindowMain + 9; ++id) readonlymenu(mainframe, id);
                        }});
    commands.push_back({"Exit answered No", nullptr, [this] {
                            user.expect_question("Are you sure you want to quit", Answer::No);
                            readonlymenu(mainframe, kIdMainExit);
                            ASSERT_NE(mainframe, nullptr);
                        }});
    // A document with changes: each command that would replace or close it
    // asks first, and Cancel keeps it open and changed.
    for (const auto& [what, id] : std::vector<std::pair<std::string, int>>{{"Close", kIdMainClose},
                                                                         {"Exit", kIdMainExit},
                                                                         {"New", kIdMainNew},
                                                                         {"Open", kIdMainOpen},
                                                                         {"Import CIF", kIdImportCif}}) {
        commands.push_back({what + " answered Cancel to the save question", [] { docstate.modified = true; },
                            [this, id] {
                                user.expect_question("Save changes to file", Answer::Cancel);
                                readonlymenu(mainframe, id);
                                settle();
                                ASSERT_NE(mainframe, nullptr);
                            }});
    }
    commands.push_back({"Open cancelled at its file", nullptr, [this] {
                            user.expect_file("");
                            readonlymenu(mainframe, kIdMainOpen);
                        }});
    commands.push_back({"Import cancelled in its dialog", nullptr, [this] {
                            user.expect_dialog("IMPGEN", 0);
                            readonlymenu(mainframe, kIdImportCif);
                        }});
    commands.push_back({"Import cancelled at its file", nullptr, [this] {
                            user.expect_dialog("IMPGEN", 1);
                            user.expect_file("");
                            readonlymenu(mainframe, kIdImportCif);
                        }});
    commands.push_back({"Import cancelled at the data-block list", nullptr, [this] {
                            user.expect_dialog("IMPGEN", 1);
                            user.expect_file(std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/cif/jadarite.cif");
                            user.expect_dialog("CIF_LIST", 0);
                            readonlymenu(mainframe, kIdImportCif);
                        }});
    commands.push_back({"Import cancelled at a question of the reader", nullptr, [this] {
                            const std::string file = dir / "question.ins";
                            std::ofstream(file) << "TITL question\nCELL 0.71073 5 6 7 90 90 90\nLATT 1\n"
                                                   "SFAC C\nWXYZ C1 O2\nC1 1 0.1 0.2 0.3 11.0 0.05\nEND\n";
                            user.expect_dialog("IMPGEN", 1);
                            user.expect_file(file);
                            user.expect_question("cannot be interpreted", Answer::Cancel);
                            user.expect_question("abort input", Answer::Yes);
                            readonlymenu(mainframe, kIdImportShelx);
                        }});

    // The powder listing's window: its File, Edit, Window and Help commands.
    const auto listing = [this] {
        powsettings.powout = 0;
        user.expect_dialog("POWDER", 1);
        readonlymenu(mainframe, kIdPowder);
        EXPECT_EQ(user.pending(), 0u);
    };
    const auto listingwindow = [] {
        auto* t = dynamic_cast<TextFrame*>(mainframe->outwin[OutPowderText0 + (iset == 1)]);
        EXPECT_NE(t, nullptr);
        return t;
    };
    for (const auto& [what, id] : std::vector<std::pair<std::string, int>>{
             {"Save", kIdTextSave}, {"Select All and Copy", kIdTextSelectAll}, {"Help Topics", kIdHelpTopics}}) {
        commands.push_back({"Powder listing window: " + what, listing, [listingwindow, id] {
                                if (TextFrame* t = listingwindow()) {
                                    readonlymenu(t, id);
                                    if (id == kIdTextSelectAll) readonlymenu(t, kIdTextCopy);
                                }
                            }});
    }
    commands.push_back({"Powder listing window: printed into a file", listing, [this, listingwindow] {
                            if (TextFrame* t = listingwindow()) {
                                EXPECT_TRUE(t->Print(dir / "listing.ps"));
                            }
                        }});
    for (const auto& [what, id, answer] : std::vector<std::tuple<std::string, int, int>>{
             {"Save As cancelled", kIdTextSaveAs, wxID_CANCEL},
             {"Page Setup cancelled", kIdPageSetup, wxID_CANCEL},
             {"Font cancelled", kIdTextFont, wxID_CANCEL},
             {"About", kIdAbout, wxID_OK}}) {
        commands.push_back({"Powder listing window: " + what, listing, [listingwindow, ended, id, answer] {
                                if (TextFrame* t = listingwindow()) ended(t, id, answer);
                            }});
    }

    // The pattern windows' own commands, and a redraw at another size.
    const auto powderpattern = [this] {
        powsettings.powout = 1;
        user.expect_dialog("POWDER", 1);
        readonlymenu(mainframe, kIdPowder);
        EXPECT_EQ(user.pending(), 0u);
    };
    const auto patternwindow = [](int first) {
        auto* f = dynamic_cast<PatternFrame*>(mainframe->outwin[first + (iset == 1)]);
        EXPECT_NE(f, nullptr);
        return f;
    };
    commands.push_back({"Powder pattern drawn with a 2-theta maximum of 0",
                        [] {
                            powsettings.powout = 1;
                            powsettings.thetamax = 0;
                        },
                        [this] {
                            user.expect_dialog("POWDER", 1);
                            readonlymenu(mainframe, kIdPowder);
                            drawn(OutPowder0 + (iset == 1), "powder-zero");
                        },
                        true});
    commands.push_back({"Powder pattern window: Print cancelled", powderpattern, [patternwindow] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdCancel); });
                            if (PatternFrame* f = patternwindow(OutPowder0)) readonlymenu(f, kIdPatPrint);
                        }});
    commands.push_back({"Precession pattern window: Print cancelled",
                        [this] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdPrecession);
                        },
                        [patternwindow] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdCancel); });
                            if (PatternFrame* f = patternwindow(OutPrecession0)) readonlymenu(f, kIdPatPrint);
                        }});
    commands.push_back({"Powder pattern window: Page Setup cancelled", powderpattern, [patternwindow, ended] {
                            if (PatternFrame* f = patternwindow(OutPowder0)) ended(f, kIdPatPageSetup, wxID_CANCEL);
                        }});
    commands.push_back({"Powder pattern window: PostScript cancelled", powderpattern, [patternwindow] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdCancel); });
                            if (PatternFrame* f = patternwindow(OutPowder0)) readonlymenu(f, kIdPatPostScript);
                        }});
    commands.push_back({"Powder pattern window: Raster File written", powderpattern, [this, patternwindow] {
                            user.expect_file(dir / "pattern.png");
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            if (PatternFrame* f = patternwindow(OutPowder0)) readonlymenu(f, kIdPatRaster);
                        },
                        true});
    commands.push_back({"Powder pattern window: Metafile written", powderpattern, [this, patternwindow] {
                            user.expect_file(dir / "pattern.emf");
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            if (PatternFrame* f = patternwindow(OutPowder0)) readonlymenu(f, kIdPatMetafile);
                        },
                        true});
    commands.push_back({"Powder pattern window: read out under the pointer, resized and drawn again", powderpattern,
                        [patternwindow] {
                            auto* f = dynamic_cast<powframe*>(patternwindow(OutPowder0));
                            ASSERT_NE(f, nullptr);
                            for (int x : {0, 100, 300, 600}) f->ShowReading(x, 200);
                            f->SetClientSize(300, 200);
                            settle();
                            wxBitmap bmp(300, 200, 24);
                            wxMemoryDC dc(bmp);
                            f->paint(dc);
                        }});
    commands.push_back({"Precession pattern window: a reflection read out, resized and drawn again",
                        [this] {
                            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
                            readonlymenu(mainframe, kIdPrecession);
                        },
                        [patternwindow] {
                            auto* f = dynamic_cast<preframe*>(patternwindow(OutPrecession0));
                            ASSERT_NE(f, nullptr);
                            const wxSize s = f->GetClientSize();
                            for (int k = 1; k < 8; ++k) f->ShowReflection(s.x * k / 8, s.y * k / 8);
                            f->SetClientSize(320, 240);
                            settle();
                            wxBitmap bmp(320, 240, 24);
                            wxMemoryDC dc(bmp);
                            f->paint(dc);
                        }});

    // Saves of the unchanged document, each read back by Open: the same
    // values, the document not marked changed.
    commands.push_back({"Save, and Open of what was saved", nullptr, [this] {
                            Document kept;
                            copydocument(doc, kept);
                            readonlymenu(mainframe, kIdMainSave);
                            EXPECT_FALSE(docstate.modified);
                            EXPECT_EQ(docdiff(kept, doc), "");
                            user.expect_file(docstate.filepath);
                            readonlymenu(mainframe, kIdMainOpen);
                        },
                        true, true});
    commands.push_back({"Save As, and Open of what was saved", nullptr, [this] {
                            const std::string file = dir / "saved-as.vxo";
                            user.expect_file(file);
                            Document kept;
                            copydocument(doc, kept);
                            readonlymenu(mainframe, kIdMainSaveAs);
                            EXPECT_FALSE(docstate.modified);
                            EXPECT_EQ(docdiff(kept, doc), "");
                            user.expect_file(file);
                            readonlymenu(mainframe, kIdMainOpen);
                        },
                        true, true});

    ASSERT_EQ(documents.size(), 4u);
    {
        const auto& [what, load] = documents[std::size_t(GetParam())];
        SCOPED_TRACE(what);
        load();
        ASSERT_NE(mainframe, nullptr);
        for (const ReadOnlyCommand& c : commands) {
            SCOPED_TRACE(c.name);
            if (c.prepare) c.prepare();
            ASSERT_NE(mainframe, nullptr);
            const bool modified = docstate.modified;
            const ReadOnlyState before = state();
            c.run();
            settle();
            EXPECT_EQ(user.pending(), 0u);
            user.clear();
            ASSERT_NE(mainframe, nullptr);
            const ReadOnlyState after = state();
            EXPECT_EQ(c.reopens ? readonlyreopendiff(before.values, doc) : docdiff(before.values, doc), "");
            EXPECT_TRUE(after.saved == before.saved)
                << "the save writes other bytes: " << readonlyfirstdiff(before.saved, after.saved);
            // The transformed data set is no part of the file.
            for (int set = 0; set < (c.reopens ? 1 : 2); ++set)
                EXPECT_EQ(after.fabs[set], before.fabs[set]) << "|F| of set " << set;
            for (const auto& [key, line] : c.outsettings ? decltype(before.settings){} : before.settings) {
                const auto now = after.settings.find(key);
                EXPECT_TRUE(now != after.settings.end() && now->second == line)
                    << "setting " << key << ": " << line << " -> "
                    << (now == after.settings.end() ? std::string("(none)") : now->second);
            }
            if (!c.outsettings) {
                EXPECT_EQ(after.settings.size(), before.settings.size());
            }
            EXPECT_EQ(docstate.modified, modified);
            // A row that marked the document changed to reach its question
            // leaves it as the user had it: saved.
            docstate.modified = false;
        }
    }
}

namespace {
std::string readonlydocname(const testing::TestParamInfo<int>& info) {
    static const char* const names[4] = {"Spinel", "Jadarite", "Lsmo", "Octane"};
    return names[info.param];
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryDocument, ReadOnlyCommandsOn, testing::Range(0, 4), readonlydocname);
