// The symmetry a data set gets when the user declines every symmetry option:
// space group P1 with the single identity line.
#pragma once

#include "core/xtal.h"

void setp1(CrystalDataSet& d);
