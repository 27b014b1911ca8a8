// What a transformation did (TransformRecord) and the text of the "Transformed
// Data" listing written from it: its head, the old and new cells, the matrix
// and translations, the clashes met while filling the new cell and the atom
// lists. The arithmetic that fills the record and the new data set is
// core/transform*.cpp; nothing of the listing is written while it computes:
// the caller writes it from the record (listedrun).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/transform_settings.h"

// What one transformation run did, step by step in the order its listing
// reports it. Each step holds the values as they were when the run met them.
struct TransformRecord {
    // An atom or a position as a line of the listing shows it.
    struct Line {
        char label[7] = {};  // the atom's label (the record's seven bytes)
        int source = 0;      // its source atom, numbered from 1
        int type = 0;
        double xyz[3] = {0, 0, 0};
        int nmerged = 0;
        int hasvec = 0;
        double vec[3] = {0, 0, 0};
        double veclen = 0;
    };

    // The old cell with its volume and symmetry (symkind and H-M symbol).
    struct OldCell {
        double cell[6];
        double volume;
        int symkind;
        char symbol[40];
    };
    // The coincidence tolerance of the full-cell run.
    struct Tolerance {
        double value;
    };
    // The pre-symmetry translations of the full-cell run.
    struct PreSymmetry {
        double t[3];
    };
    // Pre-matrix translations, conversion matrix, post-matrix translations.
    struct Matrix {
        double mattrans[3];
        double xmat[3][3];
        double pretrans[3];
    };
    // An image of atom `atom` by operator `op` (numbered from 1) in no cell.
    struct NotInCell {
        int atom, op;
    };
    // The positions of the cell (newcell: the new cell's) could not grow beyond count.
    struct CellFull {
        bool newcell;
        int count;
    };
    // All positions of the old cell, or of the new one after a reduction.
    struct Positions {
        bool newcell;
        std::vector<Line> lines;
    };
    // Partial atoms closer than the tolerance, kept as occupants of one site,
    // and the sites moved to their occupants' mean.
    struct Partners {
        struct Pair {
            char keep[7], drop[7];
            double keepocc, dropocc, distance;
        };
        struct Moved {
            char label[7];
            double distance;
            double xyz[3];
        };
        std::vector<Pair> pairs;
        std::vector<Moved> moved;
    };
    // The symmetry chosen for the new cell of the full-cell run.
    struct NewSymmetry {
        int newsymopt;
        int symkind;
        char symbol[40];
    };
    // The new cell with its volume and the volume ratio.
    struct NewCell {
        double cell[6];
        double volume, ratio;
    };
    // The symmetry of the new cell of the input-atoms run.
    struct InputSymmetry {
        int symkind;
        char symbol[40];
    };
    // No symmetry was given for the new cell of the input-atoms run.
    struct NoSymmetry {};
    // Two coincident positions of different types: the kept one and the new one.
    struct Clash {
        bool oldlattice;  // met with the old lattice vectors (else the new)
        Line kept, other;
    };
    // Atoms of one element on one position of the new cell, merged into the first.
    struct Merged {
        struct Pair {
            char keep[7], drop[7];
            double keepocc, dropocc;
        };
        std::vector<Pair> pairs;
    };
    // All positions of the new cell before the reduction.
    struct NewCellList {
        bool anyvec;
        std::vector<Line> lines;
    };
    // The old group written on the new axes: P 1, a setting of the table or
    // custom lines; trimmed when not every operator could be kept (why says
    // which limit was met).
    struct OldGroup {
        enum Kind { P1, Table, Lines } kind;
        int nops;
        char symbol[40];
        std::string why;
        bool trimmed;
    };
    // What the symmetry search's log held, and the group it gave.
    struct Findsym {
        std::vector<std::string> log;
        bool found;
        char group[40];
    };
    // The symmetry-unique atoms of the new cell.
    struct Unique {
        bool anyvec;
        std::vector<Line> lines;
    };
    // A recycling to refine special positions begins.
    struct Recycling {
        int cycle;
    };
    // Atoms that operators of the old group made and the new cell's group lacks.
    struct Added {
        struct Atom {
            int n;  // new atom, numbered from 1
            char label[7];
            int from;  // input atom, numbered from 1
            double xyz[3];
        };
        std::vector<Atom> atoms;
    };
    // The new atoms of the input-atoms run, one per input atom.
    struct NewInput {
        std::vector<Line> lines;
    };

    using Step = std::variant<OldCell, Tolerance, PreSymmetry, Matrix, NotInCell, CellFull, Positions, Partners,
                              NewSymmetry, NewCell, InputSymmetry, NoSymmetry, Clash, Merged, NewCellList, OldGroup,
                              Findsym, Unique, Recycling, Added, NewInput>;

    bool fullcells = false;  // full unit cells, or input atoms only
    // The run began (its head was taken); false for a run refused before it
    // began (a singular matrix, no memory), which has nothing to list.
    bool begun = false;
    // The head: the date and time the run began and the document's file name.
    char date[9] = "", time[9] = "";
    std::string file;
    // The number formats of the coordinates.
    char numfmt[16] = "", numfmtsp[16] = "";
    std::vector<Step> steps;
    // Positions of the old cell (full cells; 0 when none were made).
    int noldcell = 0;
    // The user stopped the run at one of its questions: no listing was
    // written, and the caller gives the document back.
    bool stopped = false;
};

// The head of a transformation listing: program version and date
// (core/version.h), the date and time given, the document's file name, then
// modeline as given.
void writehead(std::FILE* f, const char* date, const char* time, const std::string& file, const char* modeline);
// The head with the current date and time.
void writehead(std::FILE* f, const std::string& file, const char* modeline);

// The whole listing of a run: its head and every step in order.
void writelisting(std::FILE* f, const TransformRecord& record);

// The caller's side of a run: opens the listing file listname, runs `run` and
// writes the listing from the record it returns. A listing that cannot be
// opened refuses the run before it begins ("Output file open failed - ..."); a
// run refused before it began leaves the listing file as it was; a listing
// that cannot be written whole is said.
TransformRecord listedrun(const char* listname, const std::function<TransformRecord()>& run);
