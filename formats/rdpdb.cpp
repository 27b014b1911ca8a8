// The PDB reader: the Cartesian atoms of the first model, the space-group
// symbol and the SCALE matrix, for the import to treat the structure as a
// molecule and offer the conversion to crystal axes.
#include "formats/rdpdb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/build.h"    // allocinat, addinat
#include "core/elements.h"  // elementno, elementsymbol, namedelement, waterelement
#include "core/helpers.h"  // recordblock
#include "core/lines.h"    // decimaltext
#include "core/textutil.h"  // copytext
#include "core/xtal.h"
#include "formats/alternatives.h"  // AltLocations, Models
#include "formats/importkit.h"     // NoNumberNote
#include "formats/readrecord.h"
#include "formats/linescan.h"
#include "formats/textlines.h"  // columns, trimmed

namespace {

constexpr std::size_t kLineLen = 89;  // characters of a line that are read

// The number that text[0..len) holds whole (decimaltext). False when the text
// is no number, holds more than one, or is not finite.
bool wholenumber(const char* text, std::size_t len, double& v) { return decimaltext(std::string_view(text, len), v); }

bool blank(char c) { return c == ' ' || c == '\t'; }

// Columns from..to (1-based, inclusive) of line as one number between blanks;
// false when they hold none (blank or past the line's end) or anything else.
bool fieldnumber(std::string_view line, std::size_t from, std::size_t to, double& v) {
    if (line.size() < from) return false;
    std::string_view f = line.substr(from - 1, std::min(line.size(), to) - (from - 1));
    std::size_t a = 0, b = f.size();
    while (a < b && blank(f[a])) ++a;
    while (b > a && blank(f[b - 1])) --b;
    return wholenumber(f.data() + a, b - a, v);
}

// What columns from..to of a line hold: nothing (blank or past the line's
// end), one number (in v), or any other text.
enum class FieldValue { Blank, Number, Text };
FieldValue fieldvalue(std::string_view line, std::size_t from, std::size_t to, double& v) {
    if (fieldnumber(line, from, to, v)) return FieldValue::Number;
    if (line.size() < from) return FieldValue::Blank;
    const std::string_view f = line.substr(from - 1, std::min(line.size(), to) - (from - 1));
    for (char c : f)
        if (!blank(c)) return FieldValue::Text;
    return FieldValue::Blank;
}

// Up to max numbers separated by white space at the start of text; a number
// must end at white space or at the end.
int numbers(std::string_view text, double* out, int max) {
    std::size_t i = 0;
    int n = 0;
    while (n < max) {
        while (i < text.size() && blank(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !blank(text[j])) ++j;
        if (j == i || !wholenumber(text.data() + i, j - i, out[n])) break;
        ++n;
        i = j;
    }
    return n;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The records the reader acts on, by the name the line begins with (case
// ignored; "ATOM" by its four letters).
enum class Record { Other, Header, Atom, Model, Endmdl, Cryst1, Scale };

bool named(std::string_view line, const char* name, std::size_t n) {
    if (line.size() < n) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (upper(line[i]) != name[i]) return false;
    return true;
}

Record recordof(std::string_view line) {
    if (line.empty()) return Record::Other;
    switch (upper(line[0])) {
        case 'A': return named(line, "ATOM", 4) ? Record::Atom : Record::Other;
        case 'H':
            if (named(line, "HETATM", 6)) return Record::Atom;
            return named(line, "HEADER", 6) ? Record::Header : Record::Other;
        case 'M': return named(line, "MODEL", 5) ? Record::Model : Record::Other;
        case 'E': return named(line, "ENDMDL", 6) ? Record::Endmdl : Record::Other;
        case 'C': return named(line, "CRYST1", 6) ? Record::Cryst1 : Record::Other;
        case 'S':
            return named(line, "SCALE", 5) && line.size() >= 6 && line[5] >= '1' && line[5] <= '3' ? Record::Scale
                                                                                                  : Record::Other;
        default: return Record::Other;
    }
}

char columnat(std::string_view line, std::size_t col) { return line.size() >= col ? line[col - 1] : ' '; }

// The element symbol of columns 77-78 (right-justified, either case, as the
// format writes it; left-justified as some programs write it): its atomic
// number, 0 when the columns are blank or hold anything else (digits of an
// old layout's sequence number, a symbol of no element).
int columnelement(std::string_view line) {
    char a = columnat(line, 77), b = columnat(line, 78);
    if (a == ' ') std::swap(a, b);
    if (a == ' ' || !std::isalpha(static_cast<unsigned char>(a))) return 0;
    if (b != ' ' && !std::isalpha(static_cast<unsigned char>(b))) return 0;
    const char text[3] = {a, b == ' ' ? '\0' : b, 0};
    const int n = elementno(text);
    // elementno reads a symbol's first letter alone when both letters name
    // none ("XX" would be no element, "CX" carbon): the whole text must be
    // the symbol.
    if (n <= 0) return 0;
    // Symbols have one or two letters: the same length and letters, case
    // ignored.
    const char* s = elementsymbol(n);
    if (upper(s[0]) != upper(text[0]) || (s[1] != '\0') != (text[1] != '\0') || (s[1] && upper(s[1]) != upper(text[1])))
        return 0;
    return n;
}

// The element that the atom name of columns 13-16 gives by its alignment,
// for a line whose columns 77-78 give none: columns 13-14 hold the symbol,
// right-justified (" CA " is carbon, "CA  " calcium); a digit in column 13 is
// a hydrogen's position number ("1HG2"), and a name of four characters that
// begins with H is a hydrogen's (HG22, HE21). 0 when the columns name no
// element ("OW  ", "QQ  ").
int alignedelement(const char name[4]) {
    auto isletter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const char c1 = name[0], c2 = name[1];
    if (c1 == ' ' || std::isdigit(static_cast<unsigned char>(c1))) {
        const char one[2] = {c2, 0};
        return isletter(c2) ? namedelement(one) : 0;
    }
    if (upper(c1) == 'H' && name[3] != ' ') return 1;
    if (!isletter(c1)) return 0;
    const char symbol[3] = {c1, isletter(c2) ? c2 : '\0', 0};
    return namedelement(symbol);
}

// The number a MODEL record gives: its first word after the record name,
// digits only ("" for none).
std::string modelnumber(std::string_view line) {
    std::size_t i = 5;
    while (i < line.size() && blank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i && j - i <= 9 && (j == line.size() || blank(line[j]))) return std::string(line.substr(i, j - i));
    return {};
}

// Whether an atom record is another location of an atom read before
// (AltLocations): its residue position is its chain, number and insertion
// code (columns 22-27), the residue's name columns 18-20, the atom's name
// columns 13-16.
bool otherlocation(AltLocations& alts, std::string_view line) {
    char residue[6], atom[4];
    for (std::size_t c = 22; c <= 27; ++c) residue[c - 22] = columnat(line, c);
    for (std::size_t c = 13; c <= 16; ++c) atom[c - 13] = columnat(line, c);
    const char name[3] = {columnat(line, 18), columnat(line, 19), columnat(line, 20)};
    return alts.other(std::string(residue, sizeof residue), std::string_view(name, 3), std::string_view(atom, 4));
}

}  // namespace

void pdbidentity(Document& d) {
    std::memset(d.pdbscale, 0, sizeof d.pdbscale);
    for (int i = 0; i < 3; ++i) d.pdbscale[3 + 4 * i] = 1.0;
}

void readpdb(const ReadInput& in, ReadRecord& out) {
    Document& d = out.structure;
    ImportHeader& h = out.header;
    const std::string_view text = in.text;
    out.useops = true;
    // No SCALE lines, or any of them incomplete, leave the identity: nothing to convert.
    pdbidentity(d);
    bool scaleread[3] = {false, false, false};
    LineScanner lines(text, kLineLen);
    std::string_view line;
    // The atom records are counted first, so that the atoms take one block of
    // their own size, filled once; and alternate locations are looked after
    // only in a file that has them.
    int records = 0;
    bool alternates = false;
    {
        Models models;
        while (lines.next(line)) {
            const Record kind = recordof(line);
            if (kind == Record::Model) models.open(modelnumber(line));
            else if (kind == Record::Endmdl) models.close();
            else if (kind == Record::Atom && models.atom()) {
                ++records;
                alternates = alternates || columnat(line, 17) != ' ';
            }
        }
    }
    lines.rewind();
    // Room for the records, taken once and not zeroed first: every record is
    // written whole as its line is read, so that the block is gone through
    // once.
    try {
        d.inat[0].reserve(d.inat[0].size() + std::size_t(records));
    } catch (const std::exception&) {
        out.note("New allocation for input atoms failed", "Message");
        return out.refuse();
    }
    // Of each atom in alternate locations the first location, of the models
    // the first.
    AltLocations alts;
    RepeatedAtoms repeats;
    Models models;
    int badlines = 0;  // atom lines whose coordinates are no numbers, said once
    NoNumberNote leftout;  // atoms whose occupancy or B is no number
    bool cryst1 = false;   // a CRYST1 record was read
    while (lines.next(line)) {
        const Record kind = recordof(line);
        if (kind == Record::Header) {
            std::string text;
            if (line.size() >= 63) {
                text = trimmed(columns(line, 63, 66) + " " + columns(line, 11, 63));
            } else {
                // A short line has no entry code: its text after the record name.
                text = trimmed(columns(line, 7, line.size() > 7 ? line.size() : 7));
            }
            copytext(h.title, text.c_str());
        } else if (kind == Record::Atom) {
            if (!models.atom()) continue;
            const char alt = columnat(line, 17);
            const std::string_view letter(&alt, 1);
            if (alt != ' ') alts.met(letter);
            if (alternates && alt != ' ' && otherlocation(alts, line)) continue;
            // An atom left out for a value of its location is left out whole:
            // a later location of it is not read in its place.
            const auto leftoutlocation = [&] {
                if (alternates && alt != ' ') alts.taken(letter);
            };
            char name[5] = {columnat(line, 13), columnat(line, 14), columnat(line, 15), columnat(line, 16), 0};
            AtomSite a{};
            a.tftype = TfNone;
            for (int c = 0, n = 0; c < 4; ++c)
                if (name[c] != ' ') a.label[n++] = name[c];
            // The element of columns 77-78, else of the name's alignment, else
            // water's by its convention (OW): the atom's under either import
            // option. A name that gives none gives the atom none.
            int symbol = columnelement(line);
            if (symbol <= 0) symbol = alignedelement(name);
            if (symbol <= 0) symbol = waterelement(a.label);
            // x, y and z fill columns 31-38, 39-46 and 47-54: a value of
            // -100 or less meets the one before it without a blank.
            // The note names the atom and the first coordinate that has no
            // value, beside the record's own note.
            static constexpr std::size_t kXyzColumns[3][2] = {{31, 38}, {39, 46}, {47, 54}};
            int bad = -1;
            for (int k = 0; k < 3 && bad < 0; ++k)
                if (!fieldnumber(line, kXyzColumns[k][0], kXyzColumns[k][1], a.xyz[k])) bad = k;
            if (bad >= 0) {
                static const char* const kXyz[] = {"x", "y", "z"};
                const std::string text = trimmed(columns(line, kXyzColumns[bad][0], kXyzColumns[bad][1]));
                if (text.empty()) leftout.missing(a.label, kXyz[bad]);
                else leftout.add(a.label, kXyz[bad], text);
                ++badlines;
                leftoutlocation();
                continue;
            }
            // One occupant, full unless the occupancy (columns 55-60) says
            // otherwise, so that the patterns see the atom; an isotropic B in
            // columns 61-66 where there is one.
            a.nocc = 1;
            std::memcpy(a.occ[0].label, a.label, 4);  // at most four characters, the rest zero
            a.occ[0].sof = 1.0;
            // A field that is blank (or past the line's end) gives none: the
            // atom is full, without a B. One that holds anything but a number
            // ("0,5", "nan", "1/4"), or a negative occupancy, leaves the atom
            // out with the note naming it and the field.
            double v;
            if (const FieldValue f = fieldvalue(line, 55, 60, v); f == FieldValue::Number) {
                if (v < 0) {
                    leftout.refuse(a.label, "occupancy", trimmed(columns(line, 55, 60)), "is negative");
                    leftoutlocation();
                    continue;
                }
                a.occ[0].sof = v;
            } else if (f == FieldValue::Text) {
                leftout.add(a.label, "occupancy", trimmed(columns(line, 55, 60)));
                leftoutlocation();
                continue;
            }
            if (const FieldValue f = fieldvalue(line, 61, 66, v); f == FieldValue::Number) {
                a.tftype = TfIsoB;
                a.tfiso = v;
            } else if (f == FieldValue::Text) {
                leftout.add(a.label, "B", trimmed(columns(line, 61, 66)));
                leftoutlocation();
                continue;
            }
            if (symbol > 0) {
                a.type = symbol;
                const char* e = elementsymbol(symbol);  // one or two letters
                a.occ[0].element[0] = e[0];
                a.occ[0].element[1] = e[1];
            }
            const std::size_t at = d.inat[0].size();
            if (!addinat(out, a, "", "", in.options)) return out.refuse();
            // Name to insertion code (columns 13-27) and coordinates (31-54):
            // records repeating one are copies where they overfill its site.
            repeats.add(columns(line, 13, 27), columns(line, 31, 54), a.occ[0].sof, at);
            if (alt != ' ') alts.taken(letter);
        } else if (kind == Record::Model) {
            models.open(modelnumber(line));
        } else if (kind == Record::Endmdl) {
            models.close();
        } else if (kind == Record::Cryst1 && !cryst1) {
            // The first CRYST1 record is the cell of the first model, which
            // is the one read: a later one (each model's own, as trajectory
            // writers give them) belongs to models that are not read.
            cryst1 = true;
            copytext(h.hmsymbol, trimmed(columns(line, 56, 66)).c_str());
            // The cell is kept beside the symbol for what the finishing says
            // of the record; the atoms stay Cartesian (no cell is found).
            static constexpr std::size_t kCellColumns[6][2] = {{7, 15}, {16, 24}, {25, 33},
                                                               {34, 40}, {41, 47}, {48, 54}};
            // A field that holds text that is no number refuses the file
            // naming it; six blank fields (a record without a cell) give
            // none, and some of them blank (or past the line's end) refuse
            // the file naming the first: the cell is never read in part.
            static const char* const kCellNames[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            double cell[6];
            int given = 0, firstblank = -1;
            for (int k = 0; k < 6; ++k) {
                const FieldValue f = fieldvalue(line, kCellColumns[k][0], kCellColumns[k][1], cell[k]);
                if (f == FieldValue::Text) {
                    out.note("CRYST1 " + nonumbertext(kCellNames[k], trimmed(columns(line, kCellColumns[k][0],
                                                                                       kCellColumns[k][1]))),
                             "Error");
                    return out.refuse();
                }
                if (f == FieldValue::Number) ++given;
                else if (firstblank < 0) firstblank = k;
            }
            if (given > 0 && given < 6) {
                out.note("CRYST1 " + missingtext(kCellNames[firstblank]), "Error");
                return out.refuse();
            }
            const bool whole = given == 6;
            // Edges of 0 (a molecule's record, "1 1 1" or zeros) make no cell.
            if (whole && cell[0] > 0 && cell[1] > 0 && cell[2] > 0)
                for (int k = 0; k < 6; ++k) h.cell[k] = cell[k];
        } else if (kind == Record::Scale) {
            int n = line[5] - '1';
            double v[4];
            int got = numbers(line.size() > 7 ? line.substr(7) : std::string_view(), v, 4);
            // SCALEn's j-th number is row n, column j: kept column by column.
            for (int j = 0; j < got && j < 3; ++j) d.pdbscale[3 + 3 * j + n] = v[j];
            if (got > 3) d.pdbscale[n] = v[3];
            scaleread[n] = got == 4;
            if (got < 4) {
                char text[32];
                std::snprintf(text, sizeof text, "Error reading SCALE%d line", n + 1);
                out.note(text, "Message");
            }
        }
    }
    if (badlines > 0) {
        std::string text = "Error reading atom coordinate line";
        if (badlines > 1) {
            text += '\n';
            text += std::to_string(badlines);
            text += " atoms not imported";
        }
        out.note(text, "Message");
    }
    if (!(scaleread[0] && scaleread[1] && scaleread[2])) pdbidentity(d);
    if (!leftout.empty()) out.note(leftout.text(), "Message");
    if (const std::vector<std::size_t> copies = repeats.copies(); !copies.empty()) {
        AtomList& atoms = d.inat[0];
        std::size_t kept = 0, next = 0;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            if (next < copies.size() && copies[next] == i) {
                ++next;
                continue;
            }
            if (kept != i) atoms[kept] = atoms[i];
            ++kept;
        }
        atoms.resize(kept);
    }
    if (const std::string note = alts.note(); !note.empty()) out.note(note, "Message");
    if (const std::string note = repeats.note(); !note.empty()) out.note(note, "Message");
    if (const std::string note = models.note(); !note.empty()) out.note(note, "Message");
}
