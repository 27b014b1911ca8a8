// Shared by the fuzz targets of the structure-file readers: the input becomes
// an import file read through the import entry point, as a file named on the
// command line is. Whatever the bytes, the import returns, a failed import
// leaves the document as it was, every count stays inside its array, every
// text is terminated and no file stays open. A data-set chooser gets the data
// set that the input's first byte names (0 to 3, 0 cancelling), so that the
// later data sets of a file are read too; an OK/Cancel question (DBWS's read
// in its older layout) is answered OK when that byte's bit 2 is set.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/defs.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "fuzz.h"
#include "shell/defaults.h"

inline void fuzzimport(FileFormat code, const char* name, const std::uint8_t* data, std::size_t size) {
    quietuser().dialogresult = size ? data[0] % 4 : -1;
    quietuser().accept = size && (data[0] & 4);
    static bool ready = (initdefs(), setdefaults(), true);
    (void)ready;
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const int before = natoms(0);
    const std::string titlebefore = title;
    std::string imported;
    if (!runimport(code, path, imported)) {
        FUZZ_CHECK(natoms(0) == before);
        FUZZ_CHECK(titlebefore == title);
    }
    FUZZ_CHECK(natoms(0) >= 0);
    FUZZ_CHECK(shownsets.count >= 0 && shownsets.count <= kMaxDataSets);
    FUZZ_CHECK(shownsets.slots.size() <= std::size_t(kMaxDataSets));
    for (const std::string& name : shownsets.slots) FUZZ_CHECK(name.size() <= 31);
    FUZZ_CHECK(title.size() <= kTitleMax && terminated(carttext));
    for (const CrystalDataSet& d : xtal) {
        FUZZ_CHECK(d.nsymline >= 0 && d.nsymline <= kMaxSym);
        FUZZ_CHECK(terminated(d.hmsymbol) && terminated(d.hallsymbol) && terminated(d.sgnumtext) &&
                   terminated(d.pgschoen) && terminated(d.pgsymbol) && terminated(d.lattice));
        for (int i = 0; i < d.nsymline; ++i) FUZZ_CHECK(terminated(d.symline[i]));
    }
    for (int i = 0; i < natoms(0); ++i) {
        const AtomSite& a = inat[0][i];
        FUZZ_CHECK(a.nocc >= 0 && a.nocc <= kMaxOcc);
        FUZZ_CHECK(terminated(a.label) && terminated(a.typesym));
        for (const SiteOccupant& o : a.occ) FUZZ_CHECK(terminated(o.label) && terminated(o.element));
    }
}
