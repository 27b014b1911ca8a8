// The setting that findsym reports for each space-group number, taken from the
// program's own space-group table (TabSgName, core/sginfo.h), whose rows are
// numbered 1..530 in the same order as spglib's Hall numbers.
#pragma once

#include <string>

namespace findsym {

// The setting (1..530: the table row plus one) reported for space-group number n:
// origin choice 2 where the number has two origin choices, hexagonal axes for a
// rhombohedral group, else the standard (first) setting. 0 for n outside 1..230.
int reportedsetting(int n);

// The first Hermann-Mauguin form of a setting's label without blanks: "Cmca" for
// "C_m_c_a = C_2/m_2/c_21/a". Empty for a setting outside 1..530.
std::string compactsymbol(int setting);

}  // namespace findsym
