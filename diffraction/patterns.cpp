#include "diffraction/patterns.h"

#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "output/hooks.h"  // setdrawer

void registerpatterns() {
    setdrawer(1, static_cast<PatternDrawer>(&powspec));
    setdrawer(2, static_cast<PatternDrawer>(&prspec));
}
