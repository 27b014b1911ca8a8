// The plotter definition reader on any bytes (the first byte picks the kind):
// every command and the name stay terminated within their fields.
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz.h"
#include "output/penplot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    if (size < 1) return 0;
    static std::string path = [] {
        char tmpl[] = "/tmp/tessaro-fuzz-pplot-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        return std::string(tmpl);
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f);
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    penplot = PenPlotState{};
    pprdplot(penplot, data[0] % 4, path);
    const PenPlotState& p = penplot;
    FUZZ_CHECK(std::memchr(p.name, 0, sizeof p.name));
    for (const char* s : {p.changepen, p.movedown, p.moveup, p.raisepen, p.penspeed}) FUZZ_CHECK(std::strlen(s) <= 6);
    FUZZ_CHECK(std::strlen(p.startplot) <= 12 && std::strlen(p.endplot) <= 12 && std::strlen(p.terminator) <= 2);
    return 0;
}
