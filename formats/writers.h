// Exporters of the free-form, SHELX and CIF files, and the helpers that every
// exporter shares. Each writer asks for its file name (in the folders of
// from), writes data set set of the document from (from.xtal[set] with
// from.inat[set]; 0 original, 1 transformed) under the export options opts and
// returns true when the file was written; Cancel and failures (after a
// message) give false.
#pragma once

#include <cstdio>

#include "core/cellexp.h"     // genpositions: N, the general positions of a set
#include "core/xtal.h"
#include "formats/options.h"  // ExportOptions
#include "formats/owndata.h"  // tfkindof (the temperature-factor kind to go by), orstar

bool wrfree(Document& from, int set, const ExportOptions& opts);
bool wrshelx(Document& from, int set, const ExportOptions& opts);
bool wrcif(Document& from, int set, const ExportOptions& opts);
// The refinement-program and ORTEP writers (gsas.cpp, dbws.cpp, rietan.cpp,
// fullprof.cpp, ortep.cpp) and the Ravel ATOMS writer (wrravel.cpp); wrlhpm
// takes 0 for LHPM, 1 for DBWS.
bool wrgsas(Document& from, int set, const ExportOptions& opts);
bool wrfprof(Document& from, int set, const ExportOptions& opts);
bool wrortep(Document& from, int set, const ExportOptions& opts);
bool wrrietan(Document& from, int set, const ExportOptions& opts);
bool wrlhpm(Document& from, int set, const ExportOptions& opts, int which);
bool wrravel(Document& from, int set, const ExportOptions& opts);

// Expands data set set of from afresh (countcell) so that every atom's site
// multiplicity (mult) is that of this set and its present positions; keeps
// trlisting. Every export that writes occupancies per general position calls it.
void fillmults(Document& from, int set);

// Number of occupants of atom a that a writer writes: only the first under
// "Remove multiple occupancies" (opts.nomultocc), else every one (and the first
// of an atom that has none listed).
int noccwritten(const AtomSite& a, const ExportOptions& opts);

// For a format whose files hold at most `most` atoms (a record numbered in
// fixed columns): whether the atoms data set set of from writes (an occupant
// each, as noccwritten counts them) fit; else, before any file is asked for,
// one message naming the format and its limit, and false (no file written).
bool atomsfit(const Document& from, int set, int most, const char* format, const ExportOptions& opts);

// Asks for the export file (save mode, with the title, extension and type name
// of the format) and opens a stream that replaces it whole; null on Cancel or
// after "File open failed" (a folder, device or FIFO is refused).
std::FILE* openexport(DocumentState& state, const char* title, const char* ext, const char* typname);
// Closes an export file and puts it in place of the old one; false after "File
// write failed" when any write failed, the old file then kept as it was.
bool closeexport(std::FILE* f);
// Drops an export file that the user stopped: the old file stays as it was.
void dropexport(std::FILE* f);
