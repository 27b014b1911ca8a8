// Bond lengths and angles listing with its settings (the metric routines it
// uses are in core/matrix.h).
#pragma once

struct Document;
struct ProgramFolders;

// The bonds listing settings: one value, edited by the bonds options dialog and
// kept in the settings archive (`bondsettings`, below, is the program's one
// record; the listing takes the record it goes by as a parameter).
struct BondsSettings {
    int bondsel = 0;        // 0 all atoms, 1 the selected atom only
    int bondangles = 0;     // also list angles and ligand-ligand distances
    double bondmax = 0;     // central-ligand distance limit
    double ligmax = 0;      // ligand-ligand distance limit
    double anglemax = 0;    // largest central-ligand distance taking part in angles

    bool operator==(const BondsSettings&) const = default;
};

// The one record of bonds settings.
inline BondsSettings bondsettings;

// Writes "Bonds1.vxd" (data set 0) or "Bonds2.vxd" (data set 1) into the write
// folder of folders (ownfile), listing the
// neighbours of central atom `central` (1-based) or of every atom (-1) of data
// set `set` of doc, reading doc only (its operator matrices, when they are
// not current, are built for the listing alone), within the distances of opts.
// Returns 1 when the listing was written, 0 after a message.
int bondlist(const ProgramFolders& folders, const Document& doc, int set, int central,
             const BondsSettings& opts);
