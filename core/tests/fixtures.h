// Helpers of the core tests: the shared structure maker (with the program's
// defaults) and whole-file reading.
#pragma once

#include <string>

#include "core/testing/structure.h"

// Text of a whole file.
std::string readfile(const std::string& path);
