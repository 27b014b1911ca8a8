#include "dialogs/stdmatrices.h"

namespace {
// The decimal thirds the matrices have always carried (not exact thirds).
constexpr double t2 = 0.6666666666667;
constexpr double t1 = 0.333333333333;
}  // namespace

const StdMatrix stdmatrices[nstdmatrices] = {
    {"Unit matrix", "Unit matrix    ", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"Rhomb -> Hex", "Rhomb -> Hex   ", {{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}},
    {"Hex -> Rhomb", "Hex -> Rhomb   ", {{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}},
    {"M - 1st ->2nd", "M - 1st -> 2nd ", {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    {"M - 2nd ->1st", "M - 2nd -> 1st ", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
    {"C -> I / I -> C", "C -> I / I -> C", {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}}},
    {"A -> I / I -> A", "A -> I / I-> A ", {{-1, 0, 0}, {0, -1, 0}, {1, 0, 1}}},
    {"F -> P", "F -> P         ", {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}},
    {"I -> P", "I -> P         ", {{-0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, -0.5}}},
    {"A -> P", "A -> P         ", {{1, 0, 0}, {0, 0.5, 0.5}, {0, -0.5, 0.5}}},
    {"B -> P", "B -> P         ", {{0.5, 0, 0.5}, {0, 1, 0}, {-0.5, 0, 0.5}}},
    {"C -> P", "C -> P         ", {{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1}}},
    {"abc -> ac-b", "abc -> ac-b    ", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
    {"abc -> bca", "abc -> bca     ", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {"abc -> ba-c", "abc -> ba-c    ", {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
    {"abc -> cab", "abc -> cab     ", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
    {"abc -> cb-a", "abc -> cb-a    ", {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
};
