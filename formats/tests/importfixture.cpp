#include "importfixture.h"
#include "core/textutil.h"  // copytext

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <unistd.h>

#include "core/defs.h"
#include "core/xtal.h"
#include "core/import_options.h"  // symsrc, typsrc
#include "shell/defaults.h"
#include "core/cellexp.h"
#include "core/document.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"  // vecsym
#include "formats/import.h"

const char kQuartz[] =
    "TITLE  Quartz, low\n"
    "CELL 4.9134 4.9134 5.4052 90 90 120\n"
    "SPGP P 32 2 1\n"
    "SI1 0.4697 0 0.66667\n"
    "O1 0.4135 0.2669 0.1191\n";

namespace {
std::filesystem::path folder() {
    static std::filesystem::path dir = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("tessaro-formats-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}
}  // namespace

void freshstate() {
    initdefs();
    setdefaults();  // the settings records, the import options among them
    doc = Document{};
}

std::string writefile(const std::string& name, const std::string& text) {
    std::filesystem::path p = folder() / name;
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
}

std::string missingfile() { return (folder() / "no-such-file.inp").string(); }

int openfds() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::string datafile(const std::string& relative) {
    std::string p = std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/" + relative;
    EXPECT_TRUE(std::filesystem::exists(p)) << "missing test data " << p;
    return p;
}

std::string datatext(const std::string& relative) {
    std::ifstream in(datafile(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool importpath(FileFormat code, const std::string& path) {
    std::string imported;
    return runimport(code, path, imported);
}

int cellcount() {
    int saved = iset;
    iset = 0;
    const int n = countcell(doc, 0, vecsym != 0).count();
    iset = saved;
    return n;
}

Snapshot::Snapshot()
    : sets(reinterpret_cast<unsigned char*>(xtal), reinterpret_cast<unsigned char*>(xtal) + sizeof xtal),
      atoms(reinterpret_cast<unsigned char*>(inat[0].data()), reinterpret_cast<unsigned char*>(inat[0].data() + ::natoms(0))),
      block(inat[0].data()), count(::natoms(0)), title(::title), filepath(docstate.filepath),
      modified(docstate.modified) {}

void Snapshot::expectsame() const {
    EXPECT_EQ(std::memcmp(sets.data(), xtal, sizeof xtal), 0) << "the data sets changed";
    ASSERT_EQ(::natoms(0), count);
    EXPECT_EQ(inat[0].data(), block) << "the atom block was replaced";
    EXPECT_TRUE(atoms.empty() || std::memcmp(atoms.data(), inat[0].data(), atoms.size()) == 0) << "the atoms changed";
    EXPECT_EQ(std::string(::title), title);
    EXPECT_EQ(std::string(docstate.filepath), filepath);
    EXPECT_EQ(docstate.modified, modified);
}

// Imports the quartz file as the open document.
void openquartz() {
    freshstate();
    std::string path = writefile("quartz.inp", kQuartz);
    ScriptedUi user;
    user.expect_dialog("IMPGEN", 1);
    user.expect_file(path);
    std::string imported;
    ASSERT_TRUE(runimport(FmtFree, "", imported));
    EXPECT_EQ(imported, path);
    ASSERT_EQ(natoms(0), 2);
    copytext(docstate.filepath, "/docs/quartz.vxo");
    docstate.modified = false;
}

bool readwith(FileFormat code, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    return readtextwith(code, s.str(), path);
}

bool readtextwith(FileFormat code, const std::string& text, const std::string& path) {
    freshstate();
    return readimport(doc, code, ImportText{path, text});
}

ReadRecord readscripted(RecordReader reader, const std::string& text, std::vector<int> answers,
                        std::map<std::string, std::string> files) {
    ReadInput in;
    in.text = text;
    in.path = "main.ins";
    in.id = "main.ins";
    in.options = importoptions;
    in.answers = std::move(answers);
    in.include = [files = std::move(files)](const std::string& name) {
        IncludedFile f;
        f.path = name;
        if (auto it = files.find(name); it != files.end()) {
            f.status = it->second == "<failed>" ? IncludedFile::Failed : IncludedFile::Read;
            f.text = it->second;
            f.id = name;
        }
        return f;
    };
    return runreader(reader, in);
}

void answerrandomly(ScriptedUi& user, std::mt19937& answers) {
    user.answerer = [&answers](const ScriptedUi::Question& q) {
        bool first = answers() % 3 != 0;
        switch (q.buttons) {
        case Buttons::OkCancel: return first ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo: return first ? Answer::Yes : Answer::No;
        default: return first ? Answer::Yes : Answer::Cancel;
        }
    };
}

void checkclosed(const ScriptedUi& user, int fds) {
    ASSERT_EQ(openfds(), fds) << "a file was left open";
    ASSERT_FALSE(user.busynow) << "the hourglass was left on";
}

void checkimported() {
    ASSERT_GE(natoms(0), 0);
    ASSERT_GE(shownsets.count, 0);
    ASSERT_LE(shownsets.count, kMaxDataSets);
    ASSERT_LE(shownsets.slots.size(), std::size_t(kMaxDataSets));
    for (const std::string& name : shownsets.slots) ASSERT_LE(name.size(), 31u);
    ASSERT_LE(title.size(), kTitleMax);
    const CrystalDataSet& d = xtal[0];
    ASSERT_TRUE(terminated(d.hmsymbol) && terminated(d.hallsymbol) && terminated(d.sgnumtext) &&
                terminated(d.pgschoen) && terminated(d.pgsymbol) && terminated(d.lattice));
    ASSERT_GE(d.nsymline, 0);
    ASSERT_LE(d.nsymline, kMaxSym);
    for (int k = 0; k < d.nsymline; ++k) ASSERT_TRUE(terminated(d.symline[k]));
    for (int i = 0; i < natoms(0); ++i) {
        const AtomSite& a = inat[0][i];
        ASSERT_TRUE(terminated(a.label) && terminated(a.typesym));
        ASSERT_GE(a.nocc, 0);
        ASSERT_LE(a.nocc, kMaxOcc);
        for (int k = 0; k < a.nocc; ++k) ASSERT_TRUE(terminated(a.occ[k].label) && terminated(a.occ[k].element));
    }
}
