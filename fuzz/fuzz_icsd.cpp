// The ICSD text files: any bytes, read through the classifier and whichever
// entry reader it picks, leave every count inside its array, every name,
// title and symbol terminated inside its field, no coordinate NaN, no file
// open and the hourglass off. The first byte picks the chooser's answer.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formats/icsd.h"
#include "fuzz_import.h"  // checkimport

namespace {

// Answers the data-set chooser with a number drawn from the input and keeps
// every message to itself.
class ChoosingUi final : public UserInterface {
public:
    int choice = 0;
    bool busynow = false;
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons b, MsgIcon) override {
        return b == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    void busy(bool on) override { busynow = on; }
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return choice; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ChoosingUi user;
    static bool ready = (setui(&user), initdefs(), setdefaults(), true);
    (void)ready;
    static const std::string path = (std::filesystem::temp_directory_path() / "tessaro-fuzz-icsd.txt").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    user.choice = size ? data[0] % 4 : 1;
    impfp = std::fopen(path.c_str(), "r");
    FUZZ_CHECK(impfp);
    const int codes[] = {6, 7, 8, 19};
    rdicsd(1, codes[size ? data[size - 1] % 4 : 0]);
    FUZZ_CHECK(impfp == nullptr);
    FUZZ_CHECK(!user.busynow);
    checkimport();
    FUZZ_CHECK(nimpsets >= 0 && nimpsets <= kMaxDataSets);
    for (int i = 1; i <= nimpsets; ++i) FUZZ_CHECK(fuzzimport_detail::terminated(impsets[i]));
    for (int i = 0; i < natin; ++i)
        for (double v : inat[0][i].xyz) FUZZ_CHECK(v == v);
    return 0;
}
