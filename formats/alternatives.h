// The choices a reader makes among the alternatives a structure file gives
// for one part of a structure, each with the note that says what was left
// out: of disorder groups the groups read (CIF), of atoms in alternate
// locations the first location (mmCIF and PDB), of several models the first
// (mmCIF and PDB).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- disorder groups

// Which disorder groups of an atom list are read. The groups of one assembly
// (the assembly "" included) may hold several independent sets of
// alternatives (groups 1 and 2 on one part of a molecule, 3 and 4 on
// another, or numbered across each other: 1 and 3 on one part, 2 and 4 on the
// next): of each set one alternative is read. Alternatives of one site are
// the groups whose atoms lie over each other, whatever their numbers. Taken
// in ascending order, a group with an atom where an atom of an earlier set
// sits (within 0.001 on each axis) joins that set, and is left out; every
// other group starts a set. Then two sets of the same elements at comparable
// places (an atom within kBeside of an atom of its element in the other set)
// whose occupancies add up to one (within 0.02) are alternatives of each
// other: of all such pairs those whose atoms overlap most (the mean distance
// from each atom to the nearest atom of its element in the other set) are
// taken first, each set in one pair at most, and of each pair the set of the
// lower group is read. Occupancies adding up to one alone make no
// alternatives of groups of other atoms (a solvent beside a disordered
// ligand). A group's occupancy is the median of its atoms', a set's the sum
// of its groups'. An atom left out for a value that is no number still counts
// as the file lists it: one whose place is unknown with its element and
// occupancy, never at a place; one whose occupancy is unknown with the
// occupancy of the nearest atom of its group in the list that gives one (the
// one before it first), or as a whole group where none does.
//
// A reader adds the atoms of the groups of one list (add), chooses (choose),
// then asks of each atom whether it is read (keep); note() says, once for the
// file, what every list left out.
class DisorderGroups {
public:
    // A group: its assembly and its number (1 and above).
    using Key = std::pair<std::string, long>;

    // Two disorder groups of the same elements whose atoms of one element
    // come this close (angstroms) lie at comparable places: alternatives of
    // one part of a structure move an atom by less (a disordered ligand by
    // tenths of an angstrom, a bridging atom from one side of a dimer to the
    // other by 3.5), while sets of alternatives on separate parts of a
    // molecule lie further apart.
    static constexpr double kBeside = 4.0;

    // An atom of group key at the fractional place xyz (not finite: a place
    // the file does not give), of the element, with its occupancy (not
    // finite: unknown, see above).
    void add(const Key& key, const std::array<double, 3>& xyz, double occupancy, int element);
    // A symmetry operation of the crystal: x' = R x + t with R row by row
    // (nine numbers), then t (three, in fractions of the cell).
    using Operation = std::array<double, 12>;
    // Chooses among the groups added since the last choice, on the cell
    // (edges in angstroms, angles in degrees; without edges no group lies
    // beside another) and with the crystal's operations: a group's atoms lie
    // over, or beside, every symmetry image of another's (an atom listed at
    // another image of itself is the same atom). Without operations, the
    // places as listed, with their lattice translations.
    void choose(const double cell[6], const std::vector<Operation>& ops = {});
    // Whether the atoms of group key are read; an atom of a group left out is
    // counted for the note.
    bool keep(const Key& key);
    // The groups of the last choice that cannot be told apart from the others
    // of their assembly: none of their atoms gives a place, or none gives an
    // occupancy, where the assembly holds other groups.
    const std::vector<Key>& untold() const { return untold_; }
    // The note on the atoms left out, each group named with the group read
    // that it is an alternative of (the group it lies over, or the group
    // whose set it completes) and why; "" when none was left out.
    std::string note() const;

private:
    enum class Why { Place, Occupancy };
    struct Verdict {
        bool keep = true;
        long of = 0;
        Why why = Why::Place;
    };
    // The atoms of one group, in the list's order.
    struct Members {
        std::vector<std::array<double, 3>> xyz;
        std::vector<double> occupancy;
        std::vector<int> element;
    };
    std::map<Key, Members> groups_;  // by assembly, then by ascending group
    std::map<Key, Verdict> verdict_;
    std::vector<std::pair<Key, Verdict>> left_;  // the groups left out, in the order met
    std::vector<Key> untold_;
    int leftatoms_ = 0;
};

// ---------------------------------------------------------------- alternate locations

// Of an atom given in alternate locations the first location taken is read,
// and of a residue position given in alternate locations as two residues the
// first residue met. Atoms without an alternate location are always read; so
// are, in every location, the atoms a file gives no residue number (of which
// nothing can be told apart). The note names the locations read: one letter
// where every atom read in an alternate location was read in it, else each
// letter read with its atoms (an atom whose B location comes first in the
// file is read in B, even where its A location follows).
class AltLocations {
public:
    // An atom in an alternate location, of residue position residue (its
    // chain, number and insertion code as one key) and residue name, with its
    // name: whether it is another location of an atom taken before, or of
    // another residue at a position taken before; such an atom is counted as
    // left out.
    bool other(const std::string& residue, std::string_view name, std::string_view atom);
    // An atom of the location letter met (read or not): the first letter met
    // is the one the note names when no atom was read in a location.
    void met(std::string_view letter);
    // The atom that other() looked at last is read, in the location letter.
    void taken(std::string_view letter);
    // An atom in an alternate location without a residue number, read.
    void unnumbered() { ++unnumbered_; }
    // The note on the locations read, "" when the file gave none.
    std::string note() const;

private:
    std::string atom_;  // the key of the atom other() looked at last
    std::unordered_set<std::string> atoms_;
    std::unordered_map<std::string, std::string> residues_;
    std::string first_;
    std::vector<std::pair<std::string, long>> read_;  // each letter read with its atoms, in the order first read
    int left_ = 0;                                     // atoms left out in favour of a location read
    long unnumbered_ = 0;
};

// Atom records that repeat an earlier record exactly (the same atom name,
// alternate location, residue and coordinates) whose occupancies add up to
// more than one: copies of one atom listed twice, never occupants of one
// site. The first stays and the others are left out, said once, as the rows
// of a CIF file that repeat a whole atom at its place are; repeats whose
// occupancies add up to one at most stay (parts of one site).
class RepeatedAtoms {
public:
    // The atom at index of the atom list, of these fields (its name,
    // location and residue, and its coordinates, as the file writes them),
    // with its occupancy.
    void add(std::string_view atom, std::string_view coordinates, double occupancy, std::size_t index);
    // The indices of the copies to leave out, ascending; counted for the note.
    std::vector<std::size_t> copies();
    // "2 atom records repeat earlier ones (the same name, residue and
    // coordinates, occupancies adding up to more than one) and were left
    // out"; "" when none did.
    std::string note() const;

private:
    struct Records {
        double occupancy = 0;
        std::vector<std::size_t> index;
    };
    std::unordered_map<std::string, Records> seen_;
    long repeats_ = 0;
};

// ---------------------------------------------------------------- models

// The models of a file (an NMR ensemble, the frames of a trajectory), of
// which only the first is read. A file marks them either by records between
// its atoms (PDB: MODEL and ENDMDL) or by a model number on each atom's row
// (mmCIF).
//
// By records: a model begins at a MODEL record, or at an atom outside any
// model (a file without MODEL records is one model; programs that write
// trajectories end each frame with ENDMDL alone); it ends at ENDMDL, or at the
// next MODEL record where its ENDMDL is missing. Atoms after the first model's
// end, also those after the last ENDMDL, are a later model's. Atoms before the
// first MODEL and ENDMDL records belong to the first model: they are not taken
// for a model of their own, which would leave out the whole model that
// follows them. Models without atoms are not counted.
//
// By numbers: the model of the first atom row is read; the models are the
// numbers the rows give.
class Models {
public:
    // A MODEL record giving number ("" for none).
    void open(const std::string& number);
    // An ENDMDL record.
    void close();
    // An atom record: whether it belongs to the first model (inline: the
    // PDB reader asks it of every atom record, twice).
    bool atom() {
        if (!atoms_) {
            atoms_ = true;
            if (++count_ == 1) first_ = number_;
        }
        return count_ == 1;
    }
    // An atom row of model number: whether it belongs to the first model.
    bool numbered(std::string_view number);
    // The models met, and the first one's number ("" when it gave none).
    long count() const { return long(numbers_.size()) > count_ ? long(numbers_.size()) : count_; }
    const std::string& first() const { return first_; }
    // "The file holds 20 models - only the atoms of model 1 were read" ("of
    // the first model" where it gave no number); "" for one model. Before it,
    // where models without atoms came first: "Model 1 holds no atoms - the
    // atoms of model 2 were read".
    std::string note() const;

private:
    // By records.
    bool leading_ = true;  // no MODEL or ENDMDL record met yet
    bool atoms_ = false;   // the model open has atoms
    long count_ = 0;       // models with atoms
    std::string number_;   // the open model's number
    // Models opened and ended without atoms before the first with atoms (the
    // first of them's number): the model read is then not the file's first.
    bool open_ = false;
    long emptyfirst_ = 0;
    std::string emptynumber_;
    void endempty();
    // By numbers: the numbers met (looked up each time the number changes
    // from the row before).
    bool numbered_ = false;
    std::string last_;
    std::unordered_set<std::string> numbers_;
    std::string first_;
};
