// The seventeen standard conversion matrices of the transformation dialog's
// list: common changes of centring, setting and axis order.
#pragma once

struct StdMatrix {
    const char* entry;  // the list entry
    const char* name;   // the name in the replace question, 15 characters
    double m[3][3];     // rows as in xmat: row i is new axis i in old axes
};

constexpr int nstdmatrices = 17;
extern const StdMatrix stdmatrices[nstdmatrices];
