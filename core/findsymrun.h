// The symmetry search of the full-cell transformation: the positions of the new
// cell go to the helper program findsym (installed beside the main program)
// through "findsym.in"; its log "findsym.log" gives back the space group, the
// origin, the cell and one atom per symmetry orbit. Both files live in a fresh
// private folder made for the one run and removed after it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/cellexp.h"  // CellSites
#include "core/xtal.h"

struct ProgramFolders;

// What a search gives the transformation listing: the log as read, when there
// was one to read, and the space group it found.
struct FindsymLog {
    bool read = false;
    std::vector<std::string> lines;
    bool found = false;
    std::string group;
};

// Runs the search on the new-cell positions newcell (whose source numbers
// refer to work, the transformation's working copy of the input atoms) with
// data set 1's cell and the tolerance tol. On success inat[1] holds the unique
// atoms (at most one for each position) and data set 1 FINDSYM's space group
// and cell. On failure (after its message) data set 1 keeps its cell and
// symmetry and has no atoms. log receives what the listing reports.
bool findsymsearch(Document& doc, const AtomList& work, const CellSites& newcell, double tol, FindsymLog& log);

// The helper program's path: findsym in the program folder of folders.
std::string findsymprogram(const ProgramFolders& folders);

// Writes the input of the search for the new-cell positions newcell (their
// types from work, as findsymsearch) with the tolerance tol; false when the
// file cannot be written (a link at path is not followed).
bool writefindsymin(const Document& doc, const AtomList& work, const CellSites& newcell, double tol,
                    const std::string& path);

// Runs program without a shell, in folder dir, with the file inpath as its
// standard input, and waits for it. Returns its exit code; -1 when it could not
// be started or did not end normally. With errtext, what the program wrote to
// its standard error (its first 2,000 bytes) is put there.
int runprogram(const std::string& program, const std::string& dir, const std::string& inpath,
               std::string* errtext = nullptr);

// The reason that the finder gave on its standard error (errtext), without
// the "findsym: " that begins its lines and the white space around it; empty
// when it gave none. A failed search shows "Execution of FINDSYM failed" and
// the reason on a line of its own.
std::string finderreason(const std::string& errtext);

// Reads a log of the search (see findsymsearch) for the new-cell positions
// newcell of the working copy work.
// Returns true when it held a readable space group; then inat[1] and data set
// 1's hmsymbol, sgnumber, sgnumtext and cell are set. Otherwise data set 1 is
// not changed and has no atoms. lines, when given, receives every line read.
bool readfindsymlog(std::FILE* log, Document& doc, const AtomList& work, const CellSites& newcell,
                    std::vector<std::string>* lines = nullptr);
