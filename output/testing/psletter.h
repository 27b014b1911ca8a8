// The PostScript device of the output tests: a letter page at 300 dots per
// inch with the first start's margins, an identity transfer function, to a
// file, portrait.
#pragma once

#include "core/output_state.h"
inline void psletter() {
    outstate = OutputState{};
    OutputState& o = outstate;
    o.cmperinch = 2.54;
    o.psdpi = 300;
    o.pspagew = 8.5;
    o.pspageh = 11;
    o.psmarginx = 0.25;
    o.psmarginy = 0.5;
    for (int k = 0; k <= 10; ++k) o.transfer[k] = k / 10.0;
    o.psdest = 1;
    o.psportrait = 1;
}
