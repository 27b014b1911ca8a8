// The ICSD text files: any bytes, read through the classifier and whichever
// entry reader it picks, leave every count inside its array, every name,
// title and symbol terminated inside its field, no file open and the
// hourglass off. The first byte picks the chooser's answer.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/defs.h"
#include "core/xtal.h"
#include "formats/icsd.h"
#include "formats/import.h"
#include "fuzz.h"
#include "shell/defaults.h"

namespace {

template <std::size_t N>
bool terminated(const char (&s)[N]) {
    return std::memchr(s, 0, N) != nullptr;
}

// Answers the data-set chooser with a number drawn from the input and keeps
// every message to itself.
class ChoosingUi final : public UserInterface {
public:
    int choice = 0;
    bool busy_ = false;
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons b, MsgIcon) override {
        return b == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    void busy(bool on) override { busy_ = on; }
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return choice; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ChoosingUi user;
    static bool ready = [] {
        setui(&user);
        initdefs();
        setdefaults();
        return true;
    }();
    (void)ready;
    static const std::string path = (std::filesystem::temp_directory_path() / "tessaro-fuzz-icsd.txt").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    user.choice = size ? data[0] % 4 : 1;
    impfp = std::fopen(path.c_str(), "r");
    FUZZ_CHECK(impfp);
    rdicsd(1, 6 + (size ? data[size - 1] % 2 : 0));
    FUZZ_CHECK(impfp == nullptr);
    FUZZ_CHECK(!user.busy_);
    FUZZ_CHECK(natin >= 0 && natin <= maxatin);
    FUZZ_CHECK(nimpsets >= 0 && nimpsets <= kMaxDataSets);
    for (int i = 1; i <= nimpsets; ++i) FUZZ_CHECK(terminated(impsets[i]));
    FUZZ_CHECK(terminated(title));
    const CrystalDataSet& d = xtal[0];
    FUZZ_CHECK(d.nsymline >= 0 && d.nsymline <= kMaxSym);
    FUZZ_CHECK(terminated(d.hmsymbol) && terminated(d.hallsymbol) && terminated(d.sgnumtext));
    for (int i = 0; i < d.nsymline; ++i) FUZZ_CHECK(terminated(d.symline[i]));
    for (int i = 0; i < natin; ++i) {
        const AtomSite& a = inat[0][i];
        FUZZ_CHECK(a.nocc >= 0 && a.nocc <= kMaxOcc);
        FUZZ_CHECK(terminated(a.label) && terminated(a.typesym));
        for (int k = 0; k < 3; ++k) FUZZ_CHECK(a.xyz[k] == a.xyz[k]);
        for (const SiteOccupant& o : a.occ) FUZZ_CHECK(terminated(o.label) && terminated(o.element));
    }
    return 0;
}
