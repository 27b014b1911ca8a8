#include "core/helppage.h"

#include <cctype>

std::string helppagename(const std::string& key) {
    std::string page = key;
    if (std::size_t at = page.find("STR_"); at != std::string::npos)
        page.replace(at, 4, "HIDD_");
    page += ".HTM";
    for (char& c : page) c = char(std::tolower(static_cast<unsigned char>(c)));
    return page;
}
