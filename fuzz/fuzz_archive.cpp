// The settings archive: the SCRPTR file (first byte even) or the configuration
// store (odd; one "key=value" a line) is read with every count and choice inside
// its table and every text terminated.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/defs.h"
#include "core/import_options.h"  // shxcmds
#include "core/paths.h"
#include "shell/archive.h"
#include "shell/defaults.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "tessaro-fuzz-archive").string();
        std::filesystem::create_directories(d);
        setwritedir(d);
        return d;
    }();
    if (size < 1) return 0;
    setdefaults();
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const std::string path = writedir(programfolders()) + "/SCRPTR";
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
        rdscrptr();
    } else {
        MemoryStore store;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = bytes.find('\n', pos);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(pos, end - pos);
            std::size_t eq = line.find('=');
            if (eq != std::string::npos) store.values[line.substr(0, eq)] = line.substr(eq + 1);
            pos = end + 1;
        }
        rdcfgscrptr(store);
    }
    FUZZ_CHECK(nshxcmds >= 0 && nshxcmds <= kMaxShxCmds);
    for (const auto& k : shxcmds) FUZZ_CHECK(terminated(k));
    for (const auto& x : fmtext) FUZZ_CHECK(terminated(x));
    return 0;
}
