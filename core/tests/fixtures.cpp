#include "fixtures.h"

#include <fstream>
#include <sstream>

#include "shell/defaults.h"

// Every structure of the core tests starts from the program's defaults.
static const bool kDefaultsHooked = (structuredefaults = setdefaults, true);

std::string readfile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
