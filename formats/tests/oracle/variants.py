#!/usr/bin/python3
"""Variants of the net's real CIF, SHELX, PDB and Ravel ATOMS files that a
crystallographer knows to be the same crystal: each must give what the file
itself gives.

Every CIF of the cell-content table's net (cell_content.py's
structure_files(): the tests' data folders and the crystal library of
Debian's libavogadro-data) that holds one data block with a loop of atom
sites is written again, into a fresh folder, as variants of itself (gemmi
reads the file and writes the variant; the rows and operators chosen by a
generator seeded with the file's name, so that each run makes the same):

  shuffled  the atom rows in another order;
  repeated  one atom row given twice;
  moved     one atom at another image of itself (an operator of the file's
            symmetry and a lattice translation applied to its coordinates);
  groups    the disorder group numbers of each assembly shifted round
            (1 -> 2 -> ... -> 1), which permutes them and crosses the sets of
            alternatives that two numbers of one set made;
  near      a near image of a whole atom (occupancy above 2/3) added at half
            its occupancy, 0.02 A from an image of it by another operation
            than the identity: the two cannot both stand there (their
            occupancies add up to more than one), so it is that atom again.

The program imports the file and each variant (formats_cellcontent with
--sites, the program's default settings) and the judge compares, with no rule
of the program:

- the cell's content, per element, within TOL atoms;
- the positions: per element, the occupancy held within SAME angstroms of
  each position of either import (lattice images included) agrees within
  0.01;
- |F| of 30 low-angle reflections of each import's positions (every atom
  scattering as its atomic number with a B of 2, summed directly) within R
  1e-3;
- where cctbx reads both files and gives the program's |F| for the file
  itself (R within 0.02; cctbx takes sites within 0.5 A of their images
  onto the special position, and keeps every disorder group), the program's
  |F| for a moved variant against cctbx's reading of that variant's own
  file.

A near image that changes the content must be named by a message of the
variant's import (the label of the row added). A variant of the groups that
leaves out other groups than the file's import must say which (the
program's note), each must have a kept group in its assembly (the file's own
word that they are alternatives), and what the cell holds must be the file
without them, by the cell-content table's judge.
A file whose variant differs for a fault still to be mended is listed in
KNOWN_FAULTS with the file's own numbers; any other difference fails, and so
does a listed entry that no longer differs.

Each file gets two of the four kinds every file can have (chosen by its
generator, so that each kind meets about half the files), and the groups and
a moved atom wherever it numbers disorder groups.

The other formats of the net with many files are written as variants by
their own rules, as text (the lines chosen by the same seeded generator):

- SHELX (.ins, .res; the atom list up to HKLF or END): shuffled, the atoms
  and the PART blocks (PART n to PART 0, moved whole, and shuffled within)
  of each run between the records that stay in place (every instruction but
  the PART lines of such blocks), each atom with the AFIX groups that stand
  on it and the atoms whose Uiso of -0.5 to -5 takes its U; an atom an AFIX
  group or such a U stands on across another record stays, with all up to
  it, and so does an AFIX group left open. The shuffle is checked line by
  line as SHELXL reads the list: each atom keeps its PART number and
  factor, its residue, its AFIX number, the atom its group stands on and the
  atom whose U it takes (else the generator fails, naming the file).
  repeated, an atom line of the AFIX 0 context given again right after
  itself; groups, the PART numbers renamed to fresh numbers in the reverse
  order (PART 1 and 2 become 4 and 3; a negative number keeps its sign; not
  where BIND names parts by number). Restraints that name atoms by their
  order (ranges with '>', SAME) refine otherwise after a shuffle; the
  crystal the file holds is the same.
- PDB: shuffled, the ATOM and HETATM records between the records that order
  them (TER, MODEL, ENDMDL, any other), each with its ANISOU, SIGATM and
  SIGUIJ records; repeated, one atom record with its riders given again
  right after itself; altlocs, the alternate-location letters renamed to
  fresh letters in the reverse order (A and B become D and C). Where the
  variant's import says that atoms stand in alternate locations, a shuffle or
  new letters may make another location the one read (its note names the
  letters read): the judge then asks that each atom the file's import holds
  is held once, in one of the places the file gives it (an atom: its chain,
  residue number, insertion code and name as gemmi reads them), or in none
  where the residue position is held in another location that lacks it (a
  residue given as two residues).
- Ravel ATOMS input: shuffled, the rows of the atom list.

The variants are written and judged in a pool of processes, the imports run
in one process per core.
"""
import concurrent.futures
import math
import os
import random
import re
import shutil
import sys
import tempfile
import time

import numpy as np
from scipy.spatial import cKDTree

import gemmi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cell_content import structure_files, cores, importall, groups_left_out, TOL  # noqa: E402
from cell_content import group_keys, judge_small_cif, without_groups, same, show  # noqa: E402 -- no rule
from physical import parse_sites  # noqa: E402 -- reads the program's --sites field, no rule
import tableruns  # noqa: E402  (the normal build's record, the sanitizer build's replay)

SAME = 0.05     # angstroms: positions of one element this close are one place
OCC = 0.01      # occupancy held at one place
RTOL = 1e-3     # |F| of two imports of one crystal
CCTBX_R = 0.02  # the program's |F| against cctbx's reading of the same file
NEAR_SHIFT = 0.02  # angstroms: the near image's distance from the image
KINDS = ("shuffled", "repeated", "moved", "groups", "near", "altlocs")
# The formats of the net beside CIF whose variants are written here (format
# codes): SHELX, FULLPROF, PDB, Ravel ATOMS and WIEN2K.
OTHER_FORMATS = (2, 14, 15, 20, 21)
CELL_TAGS = ("_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
             "_cell_angle_gamma")

# Variants that differ for a fault still to be mended: "file|kind" ->
# diagnosis with the file's own numbers.
KNOWN_FAULTS = {}


# ------------------------------------------------------------ the variants

def number(text):
    """A CIF number without its uncertainty, or None."""
    v = gemmi.cif.as_number(text)
    return None if math.isnan(v) else v


def file_ops(block):
    """The operators of the file's symmetry as gemmi reads them: its
    operator list, else its Hall symbol, else its H-M symbol where it names
    one setting; None where the file leaves the setting open (a bare symbol
    of a group of two origin choices) or names none."""
    for tag in ("_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz", "_space_group_symop.operation_xyz"):
        col = block.find_values(tag)
        if len(col):
            try:
                ops = [gemmi.Op(re.sub(r"\s", "", gemmi.cif.as_string(v))) for v in col]
            except RuntimeError:
                return None
            return ops if closed(ops) else None
    for tag in ("_space_group_name_Hall", "_symmetry_space_group_name_Hall"):
        v = block.find_value(tag)
        if v and gemmi.cif.as_string(v).strip() not in ("", "?", "."):
            try:
                ops = gemmi.symops_from_hall(gemmi.cif.as_string(v))
            except RuntimeError:
                return None
            g = gemmi.find_spacegroup_by_ops(ops)
            if g is None or (g.hm.startswith("R") and g.ext == "H" and rhombohedral_cell(block)):
                return None
            return list(ops)
    for tag in ("_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"):
        v = block.find_value(tag)
        if v and gemmi.cif.as_string(v).strip() not in ("", "?", "."):
            g = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(v))
            if g is None or gemmi.find_spacegroup_by_name(g.hm + ":2") is not None or g.hm.startswith("R"):
                return None
            return list(g.operations())
    return None


def closed(ops):
    """Whether the operators make a group (every product among them, modulo
    lattice translations): an image by one of them is then an image of the
    crystal's symmetry."""
    have = {o.wrap().triplet() for o in ops}
    return all((a * b).wrap().triplet() in have for a in ops for b in ops)


def rhombohedral_cell(block):
    """Whether the cell is no hexagonal one (a group of hexagonal axes does
    not fit it)."""
    v = [number(block.find_value(t) or "?") for t in CELL_TAGS]
    if any(x is None for x in v):
        return True
    return not (abs(v[0] - v[1]) < 1e-3 * v[0] and abs(v[3] - 90) < 0.1 and abs(v[4] - 90) < 0.1 and
                abs(v[5] - 120) < 0.1)


def identity(op):
    return op.rot == [[op.DEN, 0, 0], [0, op.DEN, 0], [0, 0, op.DEN]] and all(t % op.DEN == 0 for t in op.tran)


def atom_loop(doc):
    """(block, loop, column of each tag) of the one block holding a loop of
    atom sites, or None."""
    blocks = [b for b in doc if b.find_loop("_atom_site_fract_x").get_loop() is not None]
    if len(doc) != 1 or len(blocks) != 1:
        return None
    block = blocks[0]
    loop = block.find_loop("_atom_site_fract_x").get_loop()
    return block, loop, {t.lower(): k for k, t in enumerate(loop.tags)}


def rows_of(loop):
    return [[loop.val(r, c) for c in range(loop.width())] for r in range(loop.length())]


def put(loop, rows):
    loop.set_all_values([[row[c] for row in rows] for c in range(loop.width())])


def write_variants(item):
    """The variants of one file, written into folder: [(name, kind, path,
    what: the label added or the permutation of groups, format code)]."""
    name, path, folder, code = item
    if code != 3:
        return other_variants(item)
    try:
        doc = gemmi.cif.read(path)
        found = atom_loop(doc)
    except Exception:  # noqa: BLE001 -- gemmi cannot read the file: it has no variants
        return []
    if found is None:
        return []
    block, loop, col = found
    need = ("_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z")
    if any(t not in col for t in need) or loop.length() == 0:
        return []
    rng = random.Random(name)
    original = rows_of(loop)
    xyz = [col[t] for t in need[1:]]
    located = [k for k, r in enumerate(original) if all(number(r[c]) is not None for c in xyz)]
    dummy = col.get("_atom_site_calc_flag")
    if dummy is not None:
        located = [k for k in located if gemmi.cif.as_string(original[k][dummy]).lower() != "dum"]
    if not located:
        return []
    base = os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]", "_", name))
    out = []
    # A sample of the kinds, so that the table stays cheap: two of the four
    # kinds every file can have, chosen by the file's generator (each kind
    # meets half the files), and the groups wherever a file numbers them.
    sampled = set(rng.sample(["shuffled", "repeated", "moved", "near"], 2)) | {"groups"}
    if "_atom_site_disorder_group" in col:
        # An atom of a disorder group moved to another image: the choice of
        # alternatives must see it where it stands.
        sampled.add("moved")

    def emit(kind, rows, what="", extra=None):
        """Writes the variant of the rows given; extra, when given, changes
        the document further (the last variant: the loop is not restored)."""
        if kind not in sampled:
            return
        put(loop, rows)
        if extra:
            extra()
        p = "%s.%s.cif" % (base, kind)
        doc.write_file(p)
        out.append((name, kind, p, what, 3))
        if not extra:
            put(loop, original)

    if len(original) > 1:
        order = list(range(len(original)))
        while order == sorted(order):
            rng.shuffle(order)
        emit("shuffled", [original[k] for k in order])
    r = rng.choice(located)
    emit("repeated", original[:r + 1] + [list(original[r])] + original[r + 1:])
    ops = file_ops(block)
    others = [o for o in ops or [] if not identity(o)]
    if others:
        r = rng.choice(located)
        op = rng.choice(others)
        p = op.apply_to_xyz([number(original[r][c]) for c in xyz])
        moved = list(original[r])
        for c, v in zip(xyz, p):
            moved[c] = "%.6f" % (v + rng.choice((-1, 0, 1)))
        emit("moved", original[:r] + [moved] + original[r + 1:], moved[col["_atom_site_label"]])
    group = col.get("_atom_site_disorder_group")
    if group is not None:
        assembly = col.get("_atom_site_disorder_assembly")
        sets = {}
        for row in original:
            g = gemmi.cif.as_string(row[group]).strip()
            if re.fullmatch(r"\d+", g) and int(g) > 0:
                a = gemmi.cif.as_string(row[assembly]).strip() if assembly is not None else "."
                sets.setdefault(a, set()).add(int(g))
        shift = {}
        for a, gs in sets.items():
            gs = sorted(gs)
            if len(gs) > 1:
                shift[a] = {g: gs[(k + 1) % len(gs)] for k, g in enumerate(gs)}
        if shift:
            rows = []
            for row in original:
                row = list(row)
                g = gemmi.cif.as_string(row[group]).strip()
                a = gemmi.cif.as_string(row[assembly]).strip() if assembly is not None else "."
                if a in shift and re.fullmatch(r"\d+", g) and int(g) in shift[a]:
                    row[group] = str(shift[a][int(g)])
                rows.append(row)
            what = "; ".join("%s: %s" % (a, ", ".join("%d->%d" % kv for kv in sorted(m.items())))
                             for a, m in sorted(shift.items()))
            emit("groups", rows, what)
    occ = col.get("_atom_site_occupancy")

    def occupancy(row):
        """The row's occupancy: 1 where the file gives none ("." or "?")."""
        if occ is None:
            return 1.0
        v = number(row[occ])
        return 1.0 if v is None and gemmi.cif.as_string(row[occ]).strip() in (".", "?") else v

    whole = [k for k in located if (occupancy(original[k]) or 0) > 2 / 3 + 0.01]
    edges = [number(block.find_value(t) or "?") for t in CELL_TAGS]
    # No crystal has an edge below 2 A (a cell of 1 A is a molecule's).
    cell = gemmi.UnitCell(*edges) if all(v is not None for v in edges) and min(edges[:3]) >= 2 else None
    if others and whole and cell is not None and cell.volume > 0:
        r = rng.choice(whole)
        op = rng.choice(others)
        p = np.array(op.apply_to_xyz([number(original[r][c]) for c in xyz]))
        d = np.array([rng.gauss(0, 1) for _ in range(3)])
        d *= NEAR_SHIFT / np.linalg.norm(d)
        frac = np.array(cell.fractionalization_matrix.tolist()) @ d
        added = list(original[r])
        label = gemmi.cif.as_string(added[col["_atom_site_label"]]) + "v"
        added[col["_atom_site_label"]] = gemmi.cif.quote(label)
        for c, v in zip(xyz, p + frac):
            added[c] = "%.6f" % v
        half = "%.4f" % (occupancy(original[r]) / 2)
        if occ is not None:
            added[occ] = half
            emit("near", original + [added], label)
        else:
            # No occupancy column: the loop is written again with one.
            tags = list(loop.tags)
            rows = [row + ["1"] for row in original] + [added + [half]]

            def widen():
                wider = block.init_loop("", tags + ["_atom_site_occupancy"])
                for row in rows:
                    wider.add_row(row)
            emit("near", original, label, widen)
    return out


# ------------------------------------------------- variants of other formats

# SHELXL's instructions (the first four characters of a line name one; any
# other line of the atom list that holds a name, an SFAC number and three
# coordinates is an atom).
SHELX_INSTRUCTIONS = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS",
    "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "END", "EQIV", "EXTI",
    "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE", "HTAB", "ISOR",
    "LATT", "LAUE", "LIST", "L.S.", "MERG", "MORE", "MOVE", "MPLA", "NCSY", "NEUT", "OMIT", "PART", "PLAN",
    "PRIG", "REM", "RESI", "RIGU", "RTAB", "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "STIR",
    "SUMP", "SWAT", "SYMM", "TEMP", "TIME", "TITL", "TWIN", "TWST", "UNIT", "WGHT", "WIGL", "WPDB", "XNPD",
    "ZERR", "BEDE", "LONE", "MOLE", "HOPE", "NCSY", "FLAP", "DELU", "ESEL", "EGEN", "INIT", "PSEE", "TREF",
    "DIRE", "PATT", "FIND", "MIND", "NTRY", "PATS", "SPIN", "REST", "SHEL", "XNPD", "ABIN", "ANSR", "SUMP"}


def text_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1").split("\n")


def write_text(path, lines):
    with open(path, "wb") as f:
        f.write("\n".join(lines).encode("latin-1"))


def derange(rng, n):
    """An order of n items other than their own (n > 1)."""
    order = list(range(n))
    while order == sorted(order):
        rng.shuffle(order)
    return order


def shelx_records(lines):
    """The lines of a SHELX file as records, each a list of its lines: a
    line ending in '=' (before any '!' comment) goes on in the next."""
    out, k = [], 0
    while k < len(lines):
        rec = [lines[k]]
        while rec[-1].split("!", 1)[0].rstrip().endswith("=") and k + 1 < len(lines):
            k += 1
            rec.append(lines[k])
        out.append(rec)
        k += 1
    return out


def shelx_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def shelx_kind(rec):
    """'atom', 'end' (HKLF or END: the atom list is over), or the
    instruction's name ('' for a blank line)."""
    words = " ".join(ln.split("!", 1)[0] for ln in rec).replace("=", " ").split()
    if not words:
        return ""
    key = words[0].upper()[:4]
    if key in ("HKLF", "END"):
        return "end"
    if key in SHELX_INSTRUCTIONS or key.startswith("REM"):
        return key
    if len(words) >= 5 and re.fullmatch(r"\d+", words[1]) and all(shelx_number(w) is not None for w in words[2:5]):
        return "atom"
    return key


def shelx_words(rec):
    return " ".join(ln.split("!", 1)[0] for ln in rec).replace("=", " ").split()


def riding_u(rec):
    """Whether the atom's U is given as a multiple of the U of the atom
    before it (a negative Uiso of -0.5 to -5)."""
    words = shelx_words(rec)
    u = shelx_number(words[6]) if len(words) == 7 else None
    return u is not None and -5.0 <= u <= -0.5


def shelx_afix(rec):
    """The number of an AFIX or PART line (None where it gives none)."""
    words = shelx_words(rec)
    n = shelx_number(words[1]) if len(words) > 1 else None
    return int(n) if n is not None and n == int(n) else None


def shelx_items(recs, kinds, lo, hi, inpart):
    """The records lo..hi of a SHELX atom list as items, each [kind, records,
    rides, inner]: "atom", an atom in the AFIX 0 context with the atoms whose
    U rides on it and the AFIX groups that ride on it or stand on it (up to
    their AFIX 0); "part", a PART block from PART n to PART 0 (outside any
    other), holding only atoms, AFIX and PART lines, with its own items
    (inner); "fix", any other record, which stays where it is (an AFIX group
    that stands on no atom, or goes on past another record, up to its AFIX 0
    is one, with the atom it stands on). rides: the item's first atom takes
    its U from the atom before it. An AFIX group open at the end of the list
    stays there with its atom."""
    items, k = [], lo
    while k < hi:
        kind = kinds[k]
        if kind == "atom":
            unit, j = [k], k + 1
            while j < hi:
                if kinds[j] == "atom" and riding_u(recs[j]):
                    unit.append(j)
                    j += 1
                    continue
                if kinds[j] == "AFIX" and shelx_afix(recs[j]) not in (0, None):
                    m = j + 1
                    while m < hi and kinds[m] in ("atom", "AFIX") and not (
                            kinds[m] == "AFIX" and shelx_afix(recs[m]) == 0):
                        m += 1
                    if m >= hi or kinds[m] != "AFIX":
                        # The group goes on past another record, or to the
                        # list's end: the atom and all up to the group's end
                        # stay where they are.
                        while m < hi and not (kinds[m] == "AFIX" and shelx_afix(recs[m]) == 0):
                            m += 1
                        unit = None
                    else:
                        unit.extend(range(j, min(m + 1, hi)))
                    j = min(m + 1, hi)
                    if unit is None:
                        break
                    continue
                break
            if unit is None:
                items.append(["fix", list(range(k, j)), False, None])
            else:
                items.append(["atom", unit, riding_u(recs[k]), None])
            k = j
        elif kind == "AFIX" and shelx_afix(recs[k]) not in (0, None):
            m = k + 1
            while m < hi and not (kinds[m] == "AFIX" and shelx_afix(recs[m]) == 0):
                m += 1
            items.append(["fix", list(range(k, min(m + 1, hi))), False, None])
            k = m + 1
        elif kind == "PART" and not inpart and shelx_afix(recs[k]) not in (0, None):
            m = k + 1
            while m < hi and kinds[m] in ("atom", "AFIX", "PART") and not (
                    kinds[m] == "PART" and shelx_afix(recs[m]) == 0):
                m += 1
            afixes = [shelx_afix(recs[j]) for j in range(k + 1, min(m, hi)) if kinds[j] == "AFIX"]
            if m >= hi or kinds[m] != "PART" or (afixes and afixes[-1] != 0):
                # No PART 0 before another instruction, or an AFIX group
                # that goes on past it: the part goes on past it; its line
                # stays, and its atoms within their run.
                items.append(["fix", [k], False, None])
                k += 1
                continue
            inner = shelx_items(recs, kinds, k + 1, m, True)
            first = next((j for j in range(k + 1, m) if kinds[j] == "atom"), None)
            items.append(["part", [k, m], first is not None and riding_u(recs[first]), inner])
            k = m + 1
        else:
            items.append(["fix", [k], False, None])
            k += 1
    return items


def shelx_records_of(item):
    """The record indices of an item in their order."""
    if item[0] != "part":
        return list(item[1])
    return [item[1][0]] + [j for inner in item[3] for j in shelx_records_of(inner)] + [item[1][1]]


def shelx_shuffled(items, rng, pinned=frozenset()):
    """The record indices of the items, each run of movable items (atoms and
    PART blocks between fixed records) in another order, and each PART
    block's own items alike. An item whose first atom takes its U from the
    atom before it moves with the item before it (stays, after a fixed
    record); an item with a pinned record (shelx_pinned) stays."""
    groups = []
    for item in items:
        held = any(j in pinned for j in shelx_records_of(item))
        if item[0] == "part":
            item = ["part", item[1], item[2], None, shelx_shuffled(item[3], rng, pinned)]
        if item[2] and groups:
            groups[-1][1].append(item)
            groups[-1][0] = groups[-1][0] and not held
            continue
        groups.append([item[0] != "fix" and not item[2] and not held, [item]])

    def flat(item):
        if item[0] == "part":
            return [item[1][0]] + item[4] + [item[1][1]]
        return list(item[1])
    out, run = [], []

    def close():
        if len(run) > 1:
            run[:] = [run[j] for j in derange(rng, len(run))]
        for g in run:
            out.extend(j for item in g for j in flat(item))
        run.clear()
    for movable, g in groups:
        if movable:
            run.append(g)
        else:
            close()
            out.extend(j for item in g for j in flat(item))
    close()
    return out


def shelx_heads(items):
    """The first atom of each atom item (PART blocks' included)."""
    out = []
    for item in items:
        if item[0] == "atom":
            out.append(item[1][0])
        elif item[0] == "part":
            out.extend(shelx_heads(item[3]))
    return out


def shelx_contexts(recs):
    """Each atom of a SHELX atom list (up to HKLF or END) with its context,
    read line by line as SHELXL reads them, with no use of the items the
    shuffle moves: its PART number and factor, its residue, its AFIX number,
    the atom an AFIX group stands on (the last atom before it outside any
    group), and the atom whose U it takes (for a Uiso of -0.5 to -5: the
    last atom before it with a U of its own). Sorted, to compare a shuffled
    list with its file."""
    out = []
    part, resi, afix, pivot, last, own = ("0", ""), "", 0, None, None, None
    for rec in recs:
        kind = shelx_kind(rec)
        words = shelx_words(rec)
        text = "\n".join(rec)
        if kind == "end":
            break
        if kind == "PART":
            part = tuple((words[1:3] + [""])[:2]) if len(words) > 1 else ("0", "")
        elif kind == "RESI":
            resi = " ".join(words[1:])
        elif kind == "AFIX":
            n = shelx_afix(rec) or 0
            if n != 0 and afix == 0:
                pivot = last
            afix = n
        elif kind == "atom":
            rides = riding_u(rec)
            out.append((text, part, resi, afix, pivot if afix != 0 else None, own if rides else None))
            if afix == 0:
                last = text
            if not rides:
                own = text
    return sorted(out, key=repr)


def shelx_bound(recs, kinds, end):
    """The record pairs (a, b) whose order SHELXL reads, read line by line:
    the atom an AFIX group stands on (the last atom before the group outside
    any group) and the group's AFIX line; the atom whose U an atom takes (a
    Uiso of -0.5 to -5: the last atom before it with a U of its own) and that
    atom."""
    out, afix, last, own = [], 0, None, None
    for k in range(end):
        if kinds[k] == "AFIX":
            n = shelx_afix(recs[k]) or 0
            if n != 0 and afix == 0 and last is not None:
                out.append((last, k))
            afix = n
        elif kinds[k] == "atom":
            if riding_u(recs[k]):
                if own is not None:
                    out.append((own, k))
            else:
                own = k
            if afix == 0:
                last = k
    return out


def shelx_pinned(items, recs, kinds, end):
    """The records that must stay where they are: of each pair shelx_bound
    gives whose two records lie in different atom items, both and all
    between them (so that the atom stays the last before the group, or the
    last with a U of its own)."""
    unit = {}

    def mark(its):
        for n, item in enumerate(its):
            if item[0] == "atom":
                for j in item[1]:
                    unit[j] = (id(its), n)
            elif item[0] == "part":
                mark(item[3])
    mark(items)
    pinned = set()
    for a, b in shelx_bound(recs, kinds, end):
        if a in unit and unit.get(a) == unit.get(b):
            continue
        pinned.update(range(a, b + 1))
    return pinned


def shelx_variants(name, path, base, rng):
    """SHELX variants: the atoms shuffled where SHELXL gives their order no
    meaning; an atom given twice; the PART numbers renamed and swapped."""
    recs = shelx_records(text_lines(path))
    kinds = [shelx_kind(r) for r in recs]
    end = kinds.index("end") if "end" in kinds else len(recs)
    out = []
    if "atom" not in kinds[:end]:
        return out
    # The atom list as items (shelx_items): atoms with what rides on them,
    # PART blocks, and the records that stay in place.
    items = shelx_items(recs, kinds, 0, end, False)
    order = shelx_shuffled(items, rng, shelx_pinned(items, recs, kinds, end))
    shuffled = order != sorted(order)
    order = order + list(range(end, len(recs)))

    def emit(kind, records, what=""):
        p = "%s.%s.%s" % (base, kind, path.rsplit(".", 1)[-1])
        write_text(p, [ln for r in records for ln in r])
        out.append((name, kind, p, what))
    if shuffled:
        records = [recs[j] for j in order]
        # The shuffle keeps each atom's context by SHELXL's reading of the
        # list (a fault of this generator otherwise, not of the program).
        if shelx_contexts(records) != shelx_contexts(recs):
            raise AssertionError("%s: the shuffled atoms lost their PART, RESI or AFIX context" % name)
        emit("shuffled", records)
    # One atom of the AFIX 0 context given twice, right after itself.
    heads = shelx_heads(items)
    if heads:
        r = rng.choice(heads)
        emit("repeated", recs[:r + 1] + [list(recs[r])] + recs[r + 1:], shelx_words(recs[r])[0])
    # The PART numbers renamed to fresh ones in the reverse order (PART 1 and
    # 2 become 4 and 3); a negative number (no bonds to its images) keeps its
    # sign. BIND with numbers binds parts by number: no such variant then.
    parts = set()
    for k in range(end):
        if kinds[k] == "PART":
            words = shelx_words(recs[k])
            n = shelx_number(words[1]) if len(words) > 1 else None
            if n is not None and n == int(n) and n != 0:
                parts.add(abs(int(n)))
    binds = any(kinds[k] == "BIND" for k in range(end))
    if len(parts) > 1 and not binds:
        ps = sorted(parts)
        fresh = [max(ps) + 1 + j for j in range(len(ps))][::-1]
        mapping = dict(zip(ps, fresh))
        records = []
        for k, rec in enumerate(recs):
            if k < end and kinds[k] == "PART":
                line = rec[0]
                m = re.match(r"(?i)(\s*PART\s+)([-+]?\d+)(\.0*)?(?=\s|$|!)", line)
                if m:
                    n = int(m.group(2))
                    if abs(n) in mapping:
                        v = mapping[abs(n)] * (-1 if n < 0 else 1)
                        rec = [m.group(1) + str(v) + line[m.end():]] + rec[1:]
            records.append(rec)
        emit("groups", records, ", ".join("%d->%d" % kv for kv in sorted(mapping.items())))
    return out


PDB_ATOM = ("ATOM  ", "HETATM")
PDB_RIDERS = ("ANISOU", "SIGATM", "SIGUIJ")


def pdb_variants(name, path, base, rng):
    """PDB variants: the atom records shuffled between the records that
    order them (TER, MODEL, ENDMDL), each with its ANISOU, SIGATM and SIGUIJ
    records; one atom record given twice; the alternate-location letters
    renamed to fresh letters in the reverse order (A and B become D and C)."""
    lines = text_lines(path)
    units, k = [], 0
    out = []
    # (first line, last line + 1) of each atom record with its riders, and
    # the run it belongs to.
    run = 0
    while k < len(lines):
        if lines[k].startswith(PDB_ATOM):
            j = k + 1
            while j < len(lines) and lines[j].startswith(PDB_RIDERS):
                j += 1
            units.append((run, k, j))
            k = j
        else:
            if not lines[k].startswith(PDB_RIDERS):
                run += 1
            k += 1
    if not units:
        return out

    def emit(kind, new, what=""):
        p = "%s.%s.%s" % (base, kind, path.rsplit(".", 1)[-1])
        write_text(p, new)
        out.append((name, kind, p, what))
    byrun = {}
    for u in units:
        byrun.setdefault(u[0], []).append(u)
    runs = [us for us in byrun.values() if len(us) > 1]
    if runs:
        new = list(lines)
        for us in runs:
            order = derange(rng, len(us))
            block = [ln for j in order for ln in lines[us[j][1]:us[j][2]]]
            new[us[0][1]:us[-1][2]] = block
        emit("shuffled", new)
    _, a, b = rng.choice(units)
    emit("repeated", lines[:b] + lines[a:b] + lines[b:], lines[a][12:16].strip())
    letters = sorted({lines[j][16] for _, a, b in units for j in range(a, b) if len(lines[j]) > 16
                      and lines[j][16] not in " \t"})
    if letters:
        free = [c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ" if c not in letters]
        if len(free) >= len(letters):
            fresh = free[:len(letters)][::-1]
            mapping = dict(zip(letters, fresh))
            new = list(lines)
            for _, a, b in units:
                for j in range(a, b):
                    ln = new[j]
                    if len(ln) > 16 and ln[16] in mapping:
                        new[j] = ln[:16] + mapping[ln[16]] + ln[17:]
            emit("altlocs", new, ", ".join("%s->%s" % kv for kv in sorted(mapping.items())))
    return out


RAVEL_ROW = re.compile(r"^\s*[A-Za-z]{1,2}\s+[-+.\d/]+\s+[-+.\d/]+\s+[-+.\d/]+(\s|$)")


def ravel_variants(name, path, base, rng):
    """Ravel ATOMS variants: the rows of the atom list (after the 'atoms'
    keyword, up to its end) shuffled."""
    lines = text_lines(path)
    start = next((k + 1 for k, ln in enumerate(lines) if re.match(r"(?i)^\s*atoms?\s*$", ln)), None)
    if start is None:
        return []
    rows = []
    for k in range(start, len(lines)):
        if RAVEL_ROW.match(lines[k]):
            rows.append(k)
        elif lines[k].strip().startswith(("---", "*")) or re.match(r"(?i)^\s*(end|atoms?)\b", lines[k]):
            break
    if len(rows) < 2:
        return []
    new = list(lines)
    for slot, j in zip(rows, [rows[j] for j in derange(rng, len(rows))]):
        new[slot] = lines[j]
    p = "%s.shuffled.%s" % (base, path.rsplit(".", 1)[-1])
    write_text(p, new)
    return [(name, "shuffled", p, "")]


def shuffled_blocks(name, path, base, rng, blocks):
    """The variant of a file whose blocks of lines (runs of (first, last +
    1), each run's blocks adjacent) are shuffled within each run; [] where no
    run has two blocks."""
    lines = text_lines(path)
    new = list(lines)
    done = False
    for run in blocks:
        if len(run) < 2:
            continue
        order = derange(rng, len(run))
        new[run[0][0]:run[-1][1]] = [ln for j in order for ln in lines[run[j][0]:run[j][1]]]
        done = True
    if not done:
        return []
    p = "%s.shuffled.%s" % (base, path.rsplit(".", 1)[-1])
    write_text(p, new)
    return [(name, "shuffled", p, "")]


def fullprof_variants(name, path, base, rng):
    """FULLPROF control file variants: the atoms of each phase shuffled,
    each atom with its lines (the atom's line, which begins with its label,
    and the lines of codes, displacements and moments that follow it, which
    begin with a blank), up to the next comment line."""
    lines = text_lines(path)
    runs, k = [], 0
    while k < len(lines):
        if not lines[k].lower().startswith("!atom"):
            k += 1
            continue
        k += 1
        while k < len(lines) and lines[k].startswith("!"):
            k += 1
        run = []
        while k < len(lines) and lines[k].strip() and not lines[k].startswith(("!", " ", "\t")):
            j = k + 1
            while j < len(lines) and lines[j].startswith((" ", "\t")) and lines[j].strip():
                j += 1
            run.append((k, j))
            k = j
        runs.append(run)
    return shuffled_blocks(name, path, base, rng, runs)


def wien2k_variants(name, path, base, rng):
    """WIEN2K structure file variants: the inequivalent atoms shuffled, each
    with its lines (from its ATOM line to its local rotation matrix)."""
    lines = text_lines(path)
    starts = [k for k, ln in enumerate(lines) if re.match(r"ATOM\s*-?\d+\s*:", ln)]
    if not starts:
        return []
    end = next((k for k in range(starts[-1], len(lines)) if "NUMBER OF SYMMETRY OPERATIONS" in lines[k].upper()),
               None)
    if end is None:
        return []
    return shuffled_blocks(name, path, base, rng, [list(zip(starts, starts[1:] + [end]))])


def other_variants(item):
    """The variants of one file of a format other than CIF (by its format
    code), written into folder."""
    name, path, folder, code = item
    base = os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]", "_", name))
    rng = random.Random(name)
    make = {2: shelx_variants, 14: fullprof_variants, 15: pdb_variants, 20: ravel_variants,
            21: wien2k_variants}[code]
    try:
        return [v + (code,) for v in make(name, path, base, rng)]
    except (OSError, UnicodeError):
        return []


# ---------------------------------------------------------------- judging

def sites(line):
    """(ok, counts, said, cell numbers, [(element, fractional xyz, occupancy,
    label)], whether the program took the file as a molecule) of one line of
    the program."""
    f = line.split("\t")
    if f[2] != "1":
        return False, {}, f[8] if len(f) > 8 else "", None, [], False
    counts = {el: float(v) for el, v in (x.split("=") for x in filter(None, f[6].split(",")))}
    cellnums, periodic, molecule, xyz, labels, occupants = parse_sites(f[-1])
    pos = [(el, xyz[k], v, labels[k]) for k in range(len(xyz)) for el, v in occupants[k]]
    return True, counts, f[8], cellnums, pos, molecule


def orth_of(cellnums):
    return np.array(gemmi.UnitCell(*cellnums).orth.mat.tolist())


def place_differences(a, b, orth, lattice=True):
    """Places where the occupancy of an element held within SAME of a
    position of a differs from b's: the first as (element, xyz, a's, b's),
    or None. lattice: whether the positions repeat by the cell's
    translations (else they are a molecule's Cartesian coordinates)."""
    shifts = np.array([(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)] if lattice
                      else [(0, 0, 0)], float)

    def wrapped(v):
        return v % 1.0 if lattice else v

    def rounded(ps):
        """Occupancy by element and position rounded to 1e-4 of the cell."""
        out = {}
        for el, xyz, occ, *_ in ps:
            key = (el,) + tuple(round(float(v) % 1.0, 4) % 1.0 if lattice else round(float(v), 4) for v in xyz)
            out[key] = out.get(key, 0.0) + occ
        return out
    ra, rb = rounded(a), rounded(b)
    # The same positions (the common case): no search of neighbours.
    if ra.keys() == rb.keys() and all(abs(ra[k] - rb[k]) <= OCC for k in ra):
        return None
    for el in sorted({p[0] for p in a} | {p[0] for p in b}):
        pa = wrapped(np.array([p[1] for p in a if p[0] == el]).reshape(-1, 3))
        oa = np.array([p[2] for p in a if p[0] == el])
        pb = wrapped(np.array([p[1] for p in b if p[0] == el]).reshape(-1, 3))
        ob = np.array([p[2] for p in b if p[0] == el])
        if not len(pa):
            continue
        if not len(pb):
            return el, pa[0], float(oa.sum()), 0.0
        here = pa @ orth.T
        held = []
        for pos, occ in ((pa, oa), (pb, ob)):
            tree = cKDTree(((pos[None, :, :] + shifts[:, None, :]).reshape(-1, 3)) @ orth.T)
            held.append(np.array([float(occ[sorted({m % len(pos) for m in near})].sum()) if near else 0.0
                                  for near in tree.query_ball_point(here, SAME)]))
        bad = np.flatnonzero(np.abs(held[0] - held[1]) > OCC)
        if len(bad):
            k = int(bad[0])
            return el, pa[k], float(held[0][k]), float(held[1][k])
    return None


# Low-angle reflections whose |F| the two imports of one crystal share.
REFLECTIONS = np.array([(h, k, l) for h in range(-2, 3) for k in range(-2, 3) for l in range(0, 3)
                        if (h, k, l) > (0, 0, 0) or l > 0][:30], float)
ATOMIC = {}


def factors(cellnums, pos):
    """|F| of REFLECTIONS of the positions, each atom scattering as its
    atomic number (gemmi's) with a B of 2 (the reflections' spacings on the
    cell given): the same crystal gives the same, whatever its listing."""
    if not pos:
        return np.zeros(len(REFLECTIONS))
    for el, *_ in pos:
        if el not in ATOMIC:
            ATOMIC[el] = gemmi.Element(el).atomic_number if el != "?" else 0
    xyz = np.array([p[1] for p in pos], float)
    w = np.array([p[2] * ATOMIC[p[0]] for p in pos], float)
    recip = np.linalg.inv(orth_of(cellnums)).T
    s2 = np.sum((REFLECTIONS @ recip.T) ** 2, axis=1)
    phase = 2j * np.pi * (REFLECTIONS @ xyz.T)
    return np.abs(np.exp(-2.0 * s2 / 4)[:, None] * np.exp(phase) @ w)


def cctbx_factors(path, cellnums):
    """|F| of REFLECTIONS (factors) of cctbx's reading of the file (its own
    expansion to P 1), or None where cctbx does not read it or reads another
    cell."""
    try:
        import iotbx.cif
        xs = list(iotbx.cif.reader(file_path=path).build_crystal_structures().values())[0].expand_to_p1()
        if any(abs(a - b) > 1e-3 * max(1.0, abs(a)) for a, b in zip(xs.unit_cell().parameters(), cellnums)):
            return None
        pos = [(gemmi.Element(sc.scattering_type.rstrip("+-0123456789")).name, sc.site, sc.occupancy, sc.label)
               for sc in xs.scatterers()]
        return factors(cellnums, pos)
    except Exception:  # noqa: BLE001 -- cctbx does not read the file: no such judgement
        return None


def rfactor(a, b):
    return float(np.abs(a - b).sum() / max(np.abs(b).sum(), 1e-9))


def counts_differ(a, b):
    return [e for e in sorted(set(a) | set(b)) if abs(a.get(e, 0) - b.get(e, 0)) > TOL]


def groups_said_truly(path, left, counts):
    """Whether a choice of disorder groups is said truly: each group left
    out (as groups_left_out gives them) has a kept group in its assembly
    (the file's own word that they are alternatives), and what the cell
    holds is the file without them (the cell-content judge's least and most
    for the file's rows less theirs); a text naming what is not, else ""."""
    block = gemmi.cif.read(path).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    keys = set(group_keys(block, small.sites))
    for key in sorted(left):
        if not any(k[0] == key[0] and k[1] > 0 and k not in left for k in keys):
            return "group %d%s is left out, and no group of its assembly is kept" % (
                key[1], " of assembly " + key[0] if key[0] else "")
    j = judge_small_cif(block)
    if j.rows is None:
        return ""
    want = without_groups(j, left)
    if not same(counts, want):
        return "the cell holds %s, the file without the groups left out %s" % (show(counts), show(want))
    return ""


def alternatives_kept(vpath, pos, vpos):
    """For a PDB file whose atoms stand in alternate locations: whether the
    variant's import holds each atom the file's import holds once, in one of
    the places the file gives it (its locations), as gemmi reads the records
    of the variant's first model: an atom is its chain, residue number,
    insertion code and name; an import holds it in a place where one of its
    positions lies within 0.002 A of one of the atom's records. A text naming
    an atom held in more of its places than the file's import holds it, or in
    none where the file's import holds it, else "". An atom given only in
    locations of which the variant's import holds no atom of its residue
    position (a residue given in two locations as two residues, the other
    one held) may be held in none.""" 
    st = gemmi.read_structure(vpath)
    if not len(st):
        return ""
    places, letters = {}, {}
    for chain in st[0]:
        for residue in chain:
            for atom in residue:
                key = (chain.name, residue.seqid.num, residue.seqid.icode, atom.name)
                places.setdefault(key, []).append((atom.pos.x, atom.pos.y, atom.pos.z))
                letters.setdefault(key, []).append(atom.altloc)
    keys = list(places)
    xyz = np.array([p for k in keys for p in places[k]], float).reshape(-1, 3)
    owner = [k for k in keys for _ in places[k]]
    letter = [a for k in keys for a in letters[k]]
    if not len(xyz):
        return ""
    tree = cKDTree(xyz)

    def held(ps, read=None):
        out = {}
        for p in ps:
            for m in tree.query_ball_point(np.asarray(p[1], float), 0.002):
                out.setdefault(owner[m], set()).add(tuple(np.round(xyz[m], 3)))
                if read is not None:
                    read.setdefault(owner[m][:3], set()).add(letter[m])
        return out
    read = {}
    was, now = held(pos), held(vpos, read)
    for key in keys:
        name = "%s %d%s %s" % (key[0], key[1], key[2].strip(), key[3])
        if len(now.get(key, ())) > max(1, len(was.get(key, ()))):
            return "%s is held in %d of its places" % (name, len(now[key]))
        if was.get(key) and not now.get(key):
            if "\0" not in letters[key] and not set(letters[key]) & read.get(key[:3], set()):
                continue
            return "%s is held in none of its places" % name
    return ""


def judge(item):
    """The differences of one variant from its file: a list of texts."""
    name, kind, path, vpath, what, oline, vline, code = item
    ok, counts, said, cellnums, pos, molecule = sites(oline)
    # A macromolecular file taken as a molecule: its positions are the
    # file's Cartesian coordinates, which repeat by no lattice.
    lattice = not (code == 15 and molecule)
    vok, vcounts, vsaid, vcell, vpos, _ = sites(vline)
    if not ok:
        return []
    if not vok:
        return ["the variant is refused: %s" % vsaid[:300]]
    problems = []
    orth = orth_of(cellnums)
    named = kind == "near" and what and what in vsaid
    left, vleft = groups_left_out(said), groups_left_out(vsaid)
    if kind == "groups" and code == 3 and left != set() and vleft:
        # The variant's own numbers, mapped back to the file's, of the groups
        # it left out: the same rows as the file's import, or a choice said.
        back = {}
        for part in what.split("; "):
            a, _, m = part.partition(": ")
            for kv in m.split(", "):
                g, _, h = kv.partition("->")
                back[("" if a in (".", "?") else a, int(h))] = ("" if a in (".", "?") else a, int(g))
        mapped = {back.get(k, k) for k in vleft}
        if mapped != left:
            # A note that names only the first groups (ending "...") cannot
            # be checked against the file.
            complete = not re.search(r"disorder groups not imported[^|]*\.\.\.", vsaid)
            reason = groups_said_truly(vpath, vleft, vcounts) if complete else ""
            if reason:
                problems.append(reason)
            return problems
    if code == 15 and kind in ("shuffled", "altlocs") and "alternate locations" in vsaid:
        # The atoms in alternate locations: the location read of each atom
        # may change with the records' order or letters (said by the note,
        # which names the letters read); each atom must be held once, in one
        # of its places.
        reason = alternatives_kept(vpath, pos, vpos)
        return [reason] if reason else []
    bad = counts_differ(vcounts, counts)
    if bad and not named:
        problems.append("content %s, the file's %s" % (
            " ".join("%s %.3f" % (e, vcounts.get(e, 0)) for e in bad),
            " ".join("%s %.3f" % (e, counts.get(e, 0)) for e in bad)))
    if not named:
        diff = place_differences(pos, vpos, orth, lattice) or place_differences(vpos, pos, orth, lattice)
        if diff:
            el, xyz, a, b = diff
            problems.append("%s at %s holds %.3f in one import, %.3f in the other" % (
                el, " ".join("%.4f" % v for v in xyz), a, b))
        if not problems:
            r = rfactor(factors(vcell, vpos), factors(cellnums, pos))
            if r > RTOL:
                problems.append("|F| R %.4f against the file's import" % r)
    if kind == "moved" and code == 3 and not problems:
        theirs = cctbx_factors(path, cellnums)
        if theirs is not None and rfactor(factors(cellnums, pos), theirs) <= CCTBX_R:
            vtheirs = cctbx_factors(vpath, vcell)
            if vtheirs is not None:
                r = rfactor(factors(vcell, vpos), vtheirs)
                if r > CCTBX_R:
                    problems.append("|F| R %.4f against cctbx's reading of the variant" % r)
    return problems


def main():
    # The variants are written alike in both builds (seeded by each file's
    # name); the sanitizer build imports them again and compares with the
    # normal build's imports, without judges.
    table = tableruns.Table(sys.argv[1:], "variants")
    program = table.argv[0]
    started = time.time()
    files = [(n, p, code) for n, p, code in structure_files()
             if (code == 3 and p.lower().endswith((".cif", ".mcif"))) or code in OTHER_FORMATS]
    folder = tempfile.mkdtemp(prefix="variants")
    table.place(folder, "{variants}")
    try:
        with concurrent.futures.ProcessPoolExecutor(max_workers=cores()) as pool:
            made = [v for vs in pool.map(write_variants, [(n, p, folder, c) for n, p, c in files], chunksize=8)
                    for v in vs]
        if table.replaying:
            table.replay([p for _, p, _ in files],
                         lambda _, options, args: (importall(program, args, options), {}))
        written = time.time()
        paths = {n: (p, c) for n, p, c in files}
        originals = sorted({v[0] for v in made})
        args = (["%d:1:%s" % (paths[n][1], paths[n][0]) for n in originals] +
                ["%d:1:%s" % (v[4], v[2]) for v in made])
        lines = table.ran("sites", ("--sites",), args, importall(program, args, ("--sites",)))
        table.keep([p for _, p, _ in files])
        line_of = dict(zip(originals, lines[:len(originals)]))
        items = [(n, kind, paths[n][0], vpath, what, line_of[n], vline, code)
                 for (n, kind, vpath, what, code), vline in zip(made, lines[len(originals):])]
        imported = time.time()
        failures, known, met = [], 0, set()
        with concurrent.futures.ProcessPoolExecutor(max_workers=cores()) as pool:
            for item, problems in zip(items, pool.map(judge, items, chunksize=8)):
                key = "%s|%s" % (item[0], item[1])
                if key in KNOWN_FAULTS:
                    if problems:
                        known += 1
                        met.add(key)
                        continue
                if problems:
                    failures.append("%s (%s%s): %s" % (item[0], item[1], ", " + item[4] if item[4] else "",
                                                       "; ".join(problems)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    kinds = {k: sum(1 for v in made if v[1] == k) for k in KINDS}
    print("%d variants of %d files (%s): %d differ, %d known faults"
          % (len(made), len(originals), ", ".join("%d %s" % (kinds[k], k) for k in KINDS), len(failures), known))
    print("variants written %.1f s, imports %.1f s, judging %.1f s"
          % (written - started, imported - written, time.time() - imported))
    for key in sorted(met):
        print("KNOWN FAULT: %s: %s" % (key, KNOWN_FAULTS[key]))
    stale = sorted(set(KNOWN_FAULTS) - met)
    for line in failures:
        print("DIFFERS: " + line)
    for key in stale:
        print("LISTED BUT NOT FOUND: " + key)
    sys.exit(1 if failures or stale else 0)


if __name__ == "__main__":
    main()
