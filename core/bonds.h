// Bond lengths and angles listing with its settings (the metric routines it
// uses are in core/matrix.h).
#pragma once

#include "core/statename.h"

struct Document;

// Bonds listing settings (edited by the bonds options dialog, kept in the
// settings archive).
TESSARO_STATENAME inline int bondsel = 0;        // 0 all atoms, 1 the selected atom only
TESSARO_STATENAME inline int bondangles = 0;     // also list angles and ligand-ligand distances
TESSARO_STATENAME inline double bondmax = 0;     // central-ligand distance limit
TESSARO_STATENAME inline double ligmax = 0;      // ligand-ligand distance limit
TESSARO_STATENAME inline double anglemax = 0;    // largest central-ligand distance taking part in angles

// Writes "Bonds1.vxd" (data set 0) or "Bonds2.vxd" (data set 1) listing the
// neighbours of central atom `central` (1-based) or of every atom (-1) of data
// set `set` of doc, reading doc only (its operator matrices, when they are
// not current, are built for the listing alone). Returns 1 when the listing
// was written, 0 after a message.
int bondlist(const Document& doc, int set, int central);
