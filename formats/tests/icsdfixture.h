// The hand-written ICSD files of formats/tests/data/icsd (see its README).
#pragma once

#include <string>

// Zincite in the five entry styles.
inline const char* const kZinciteFiles[] = {"zincite.ret", "zincite_dated.ret", "zincite.org", "zincite.can",
                                            "zincite.fnd"};

// The text of one of the files ("" when it cannot be read, and the test fails).
std::string icsdfile(const std::string& name);
