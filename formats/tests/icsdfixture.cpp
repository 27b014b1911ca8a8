#include "icsdfixture.h"

#include "importfixture.h"  // datatext

std::string icsdfile(const std::string& name) { return datatext("icsd/" + name); }
