// Shared by the fuzz targets of the structure-file readers: the input becomes
// an import file, the reader runs on it with open 1 (no options, no file
// chooser; the chooser of data sets is cancelled), and whatever it made of the
// file must keep every count inside its array and every text terminated, and
// leave no file open.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/defs.h"
#include "core/finish.h"
#include "core/helpers.h"
#include "core/xtal.h"
#include "formats/fortran.h"
#include "formats/import.h"
#include "fuzz.h"
#include "shell/defaults.h"

template <std::size_t N>
bool fuzzterminated(const char (&s)[N]) {
    return std::memchr(s, 0, N) != nullptr;
}

// A user who picks the data set that the input's first byte names, so that
// files of several data sets are read past their first.
class PickingUi final : public UserInterface {
public:
    int pick = 0;
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons buttons, MsgIcon) override {
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return pick; }
};

// Runs reader on the bytes; name names the temporary file.
inline void fuzzreader(bool (*reader)(int), const std::uint8_t* data, std::size_t size, const char* name,
                       bool opensitself) {
    static PickingUi user;
    static bool installed = (setui(&user), true);
    (void)installed;
    user.pick = size ? data[0] % 4 : 0;
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    initdefs();
    setdefaults();
    symsrc = size > 1 ? data[1] & 1 : 0;
    copytext(imppath, path.c_str());
    if (!opensitself) {
        impfp = std::fopen(path.c_str(), "r");
        FUZZ_CHECK(impfp);
    }
    reader(1);
    FUZZ_CHECK(impfp == nullptr);
    FUZZ_CHECK(fufile(4) == nullptr);
    FUZZ_CHECK(natin >= 0 && natin <= maxatin);
    FUZZ_CHECK(nimpsets >= 0 && nimpsets <= kMaxDataSets);
    FUZZ_CHECK(fuzzterminated(title) && fuzzterminated(carttext));
    for (int i = 1; i <= nimpsets; ++i) FUZZ_CHECK(fuzzterminated(impsets[i]));
    const CrystalDataSet& d = xtal[0];
    FUZZ_CHECK(d.nsymline >= 0 && d.nsymline <= maxsym);
    FUZZ_CHECK(fuzzterminated(d.hmsymbol) && fuzzterminated(d.hallsymbol) && fuzzterminated(d.sgnumtext) &&
               fuzzterminated(d.pgschoen) && fuzzterminated(d.pgsymbol) && fuzzterminated(d.lattice));
    for (int i = 0; i < d.nsymline; ++i) FUZZ_CHECK(fuzzterminated(d.symline[i]));
    for (int i = 0; i < natin; ++i) {
        const AtomSite& a = inat[0][i];
        FUZZ_CHECK(a.nocc >= 0 && a.nocc <= kMaxOcc);
        FUZZ_CHECK(fuzzterminated(a.label) && fuzzterminated(a.typesym));
        for (const SiteOccupant& o : a.occ) FUZZ_CHECK(fuzzterminated(o.label) && fuzzterminated(o.element));
    }
}
