// The space-group list HALL.DAT: any text gives the whole list (a setting for
// each of the table's) or no entry and a message that says why.
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/halldat.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> entries{"old"};
    const std::string why = hallentries(text, "HALL.DAT", entries);
    FUZZ_CHECK(why.empty() != entries.empty());
    if (!why.empty()) return 0;
    int settings = 0;
    for (const std::string& e : entries) {
        FUZZ_CHECK(e.size() <= 62);
        const HallColumns c = splithall(e);
        settings += !c.number.empty() && !c.hm.empty() && !c.hall.empty();
    }
    FUZZ_CHECK(settings >= kHallSettings);
    return 0;
}
