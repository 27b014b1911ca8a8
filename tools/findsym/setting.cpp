#include "tools/findsym/setting.h"

#include <array>
#include <cstring>

#include "core/sginfo.h"  // TabSgName

namespace findsym {

int reportedsetting(int n) {
    static const std::array<short, 231> chosen = [] {
        std::array<short, 231> c{};
        for (int i = 0; TabSgName[i].HallSymbol[0]; ++i) {
            const TabSgNameRow& row = TabSgName[i];
            if (row.SgNumber < 1 || row.SgNumber > 230) continue;
            short& slot = c[row.SgNumber];
            if (slot == 0 || std::strcmp(row.Extension, "2") == 0 || std::strcmp(row.Extension, "H") == 0)
                slot = static_cast<short>(i + 1);
        }
        return c;
    }();
    return n >= 1 && n <= 230 ? chosen[n] : 0;
}

std::string compactsymbol(int setting) {
    if (setting < 1 || setting > 530) return {};
    std::string label = TabSgName[setting - 1].SgLabels;
    std::string out;
    for (char c : label.substr(0, label.find(" = ")))
        if (c != '_' && c != ' ') out += c;
    return out;
}

}  // namespace findsym
