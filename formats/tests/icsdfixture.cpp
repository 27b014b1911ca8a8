#include "icsdfixture.h"

#include <fstream>
#include <sstream>

std::string icsdfile(const std::string& name) {
    std::ifstream in(std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/icsd/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
