// Hermann-Mauguin symbols and number texts: a lookup gives a table row or none,
// and building the group gives a group or an error within the list capacity.
#include <cstring>

#include "core/sginfo.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    int kind = data[0] & 1 ? 2 : 0;
    int volchoice = data[0] & 2 ? 1 : 0;
    std::string symbol = ctext(data + 1, size - 1, 80);
    const TabSgNameRow* row = LookupTabSgName(symbol.c_str(), volchoice ? 'I' : 'A');
    if (row) FUZZ_CHECK(row->SgNumber >= 1 && row->SgNumber <= 230);
    SgInfo sg;
    int r = MakeSgInfo(&sg, symbol.c_str(), kind, volchoice, data[0] & 4 ? 1 : 0);
    FUZZ_CHECK(r == 0 || r == -1);
    FUZZ_CHECK(r == 0 || sg.Error.failed());
    FUZZ_CHECK(sg.ListCount >= 0 && sg.ListCount <= SgMaxList && sg.ListCount <= sg.ListCapacity);
    FUZZ_CHECK(std::memchr(sg.HallSymbol, 0, sizeof sg.HallSymbol));
    if (r == 0 && sg.TableRow) FUZZ_CHECK(sg.TableRow->SgNumber >= 1 && sg.TableRow->SgNumber <= 230);
    FreeSgInfo(&sg);
    return 0;
}
