// What the main window shows of the document and the edits its commands make to
// the input atoms, without the toolkit: the atom list's rows and the selected
// atom's detail lines, the title as the document keeps it, a new structure,
// adding and deleting input atoms, the copy of the transformed data to the
// input data, a fresh document in place of the open one and whether a command
// changed the document.
#pragma once

#include <string>

// The heading of the atom list.
inline constexpr const char* kAtomHeading =
    "  No. Label   Type      Coordinates                Beq    SOF  No. atoms   ";

// Row of input atom i (0-based): number, label, type, x y z, Beq (the atom's
// temperature factor as an isotropic B; 0.00 without one), the occupancy sum and
// the number of occupants. Reads data set iset's reciprocal cell (reccell), so
// the caller makes set 0 current first.
std::string atomrow(int i);
// The selected atom's temperature-factor line and vector line; both empty for
// an index outside the input atoms.
std::string tfdetail(int i);
std::string vecdetail(int i);
// The symmetry line of data set 0: "Symmetry - Space group: P1" for a symbol,
// "Symmetry - Custom: ..." for operator lines, empty when it has none.
std::string symlabel();

// An atom index clamped to 0 .. natoms(0) - 1; -1 when there are no input atoms.
int clampatom(int i);

// Stores a title typed into the main window as UTF-8: line ends become
// blanks and the text is cut to the 79 bytes the document keeps, at the end of
// a character.
void storetitle(const std::string& text);
// A title the document holds as the main window shows it, in UTF-8: a byte
// that is no part of a UTF-8 character is the Latin-1 letter of its value,
// and a character cut off at the end by a byte limit is left out.
std::string showntitle(const char* held);

// Data set 0 as a new structure: unit Cartesian axes, a 1 1 1 cell with right
// angles, non-periodic along all three axes, P1 with the one line "X,Y,Z;",
// no title.
void newstructure();
// The input atoms replaced by one empty atom (no temperature factor). False
// after a message when the array cannot be allocated (the old atoms then kept).
bool newatoms();
// Appends an empty input atom (no temperature factor), growing the array by 20
// records when it is full; its index, or -1 after "New allocation for input
// atoms failed".
int appendatom();
// Removes input atom i; false for an index outside the input atoms.
bool deleteatom(int i);
// The transformed data become the input data: data set 1 gets triclinic axes,
// data set 0 becomes a copy of it, the transformed atoms are copied to the input
// atoms and the space group of set 0 is assigned again. False, with nothing
// changed, when the input array cannot grow.
bool newtoold();

// An empty document in place of the open one: both data sets, every atom
// array, the title and the data file's values emptied (the windows drop the
// reflection lists of the old one). The file names and folders stay for the
// command that names the new document.
void freshdocument();

// The document's content as bytes, to tell whether a command changed it: the
// title, both data sets, the input and transformed atoms and the
// transformation settings its data file keeps.
std::string documentcontent();
// Marks the document changed when its content is no longer `before`: a dialog
// that was cancelled, or a calculation, leaves it as it was.
void markifchanged(const std::string& before);
