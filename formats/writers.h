// Exporters of the free-form, SHELX and CIF files, and the helpers that every
// exporter shares. Each writer asks for its file name (in the folders of
// from), writes data set set of the document from (from.xtal[set] with
// from.inat[set]; 0 original, 1 transformed) under the export options opts and
// returns true when the file was written; Cancel and failures (after a
// message) give false.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

// ---- What a format cannot hold.

// The changes a writer makes to a data set because its format cannot hold
// all of it, said in one message (caption "Warning") before the file is asked
// for: "<format> files cannot hold all of this data set - the file is written
// with these changes:" and one line per change.
class WriteNotes {
public:
    explicit WriteNotes(std::string format) : format_(std::move(format)) {}
    // One change: "- " and the text go on a line of their own.
    void add(const std::string& text) { notes_.push_back(text); }
    // The count of things changed and what happened to them, when count is
    // not 0: "3 labels are ..." (singular and plural are the caller's).
    void add(long count, const std::string& one, const std::string& many);
    bool empty() const { return notes_.empty(); }
    // The one message, when there is anything to say.
    void say() const;
    std::string text() const;

private:
    std::string format_;
    std::vector<std::string> notes_;
};

// For a format that holds no occupancy and one element per site: notes the
// written sites whose occupancy is not 1 (written as whole atoms) and the
// sites of several occupants (written with the first only; not noted under
// "Remove multiple occupancies", which asks for that).
void occupancynotes(const Document& from, int set, const ExportOptions& opts, WriteNotes& notes);

// The element number of an occupant: the element its text names as a
// symbol (bare or with a charge: "Fe", "FE3+") or as a magnetic form factor
// ("MFE3"), else its type number, else the element at the start of its text
// ("Ow", "OH2"); 0 when none names an element.
int occelement(const SiteOccupant& o);
// The text to write in a format's element column for occupant o: its element
// text where that is the symbol of its element (either case), bare or with a
// charge ("Fe", "FE+3", "O2-"), or, with magnetic, a magnetic form-factor code
// of its element ("MFE3"); else the element's symbol ("Ni" for "MNI2" of a
// non-magnetic format, "O" for "Ow"); an occupant of no known element keeps
// its text.
std::string writtenelement(const SiteOccupant& o, bool magnetic = false);

// How a format names its atoms: the most characters a label keeps, whether
// its reader takes the element from the label (the label then begins with
// the element's symbol and no further letter follows it), whether the
// reader tells atoms apart by label (each label then differs, case ignored),
// and whether the labels are SHELX atom names (a letter and letters or
// digits, no instruction name).
struct LabelRule {
    std::size_t width = 6;
    bool element = false;
    bool unique = false;
    bool shelx = false;
};
// The labels to write for the texts (an atom's or an occupant's label each,
// elements[k] the element number of texts[k]): each text as it stands where
// the rule takes it, else the element's symbol ("X" for none) and the
// lowest number that makes a label the rule takes. changed counts the
// labels that differ from their texts.
std::vector<std::string> fitlabels(const std::vector<std::string>& texts, const std::vector<int>& elements,
                                   const LabelRule& rule, long& changed);

// The note of a format that reads each atom's element from its label, for
// the labels fitlabels changed.
inline constexpr char kElementLabel[] =
    "label is changed to begin with its element's symbol and fit the format's columns (the element is read from "
    "the label)";
inline constexpr char kElementLabels[] =
    "labels are changed to begin with their element's symbol and fit the format's columns (the element is read "
    "from the label)";

// For a format whose files hold a group of two origins in origin choice 2
// only (the origin at a centre of symmetry, the symbol without a choice):
// when data set d is in origin choice 1 of such a group, moved is true,
// symbol is the group's symbol without the choice and shift the translation
// that takes each position to origin choice 2 (x2 = x1 + shift); else moved
// is false.
struct OriginShift {
    bool moved = false;
    std::string symbol;
    double shift[3] = {};
};
OriginShift origintwo(const CrystalDataSet& d);
// The note of such a move ("the atoms are moved by 0,-1/4,1/8 to origin
// choice 2 (...)").
void originnote(const OriginShift& o, WriteNotes& notes);

// A note for every writer: a molecule's Cartesian atoms, which the program
// holds in a cell of 1 A with P 1, are written in that cell, where the
// format's readers repeat each atom by whole angstroms.
void moleculenote(const CrystalDataSet& d, WriteNotes& notes);

// A cell angle (stored in radians) in degrees, as every writer writes it: an
// angle within 1e-4 degrees of a whole degree is that degree (a new
// document's right angle is stored as 1.570796, 89.99998 degrees).
double cellangle(const CrystalDataSet& d, int k);
