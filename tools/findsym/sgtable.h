// The space-group settings that findsym reports, compiled from sgtable.tsv by
// gen_sgtable.py (see that script for the source of the data).
#pragma once

namespace findsym {

// One of the 530 settings, in the order that numbers them 1..530 (the same order
// as spglib's Hall numbers and as the program's own symbol table).
struct SgRow {
    const char* hall;    // Hall symbol, e.g. "-F 4vw 2vw 3"
    int number;          // space-group number 1..230
    const char* ext;     // setting code: "" standard, "2" origin choice 2, "H" hexagonal axes, ...
    const char* symbol;  // first Hermann-Mauguin form of the label without blanks, e.g. "Fd-3m"
};

extern const SgRow sgrows[530];

// sgchosen[n]: the setting (1..530) reported for space-group number n: origin choice 2
// where the number has two, hexagonal axes for a rhombohedral group, else the standard
// setting. Its symbol, looked up in the program's table, leads back to that setting.
extern const short sgchosen[231];

}  // namespace findsym
