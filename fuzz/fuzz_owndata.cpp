// The own data file: any bytes are either refused, leaving the document as it
// was, or read with every count inside its array and every text terminated.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/xtal.h"
#include "formats/owndata.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    static const std::string path =
        (std::filesystem::temp_directory_path() / "tessaro-fuzz-owndata.vxo").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                std::streamsize(size));
    int before = natoms(0);
    const std::string titlebefore = title;
    if (!rddata(path.c_str())) {
        FUZZ_CHECK(natoms(0) == before);
        FUZZ_CHECK(titlebefore == title);
    }
    FUZZ_CHECK(natoms(0) >= 0);
    FUZZ_CHECK(title.size() <= kTitleMax && terminated(carttext));
    for (const CrystalDataSet& d : xtal) {
        FUZZ_CHECK(d.nsymline >= 0 && d.nsymline <= kMaxSym);
        FUZZ_CHECK(terminated(d.hmsymbol) && terminated(d.hallsymbol) && terminated(d.sgnumtext));
        for (int i = 0; i < d.nsymline; ++i) FUZZ_CHECK(terminated(d.symline[i]));
    }
    for (int i = 0; i < natoms(0); ++i) {
        const AtomSite& a = inat[0][i];
        FUZZ_CHECK(a.nocc >= 0 && a.nocc <= kMaxOcc);
        FUZZ_CHECK(terminated(a.label) && terminated(a.typesym));
        for (const SiteOccupant& o : a.occ) FUZZ_CHECK(terminated(o.label) && terminated(o.element));
    }
    return 0;
}
