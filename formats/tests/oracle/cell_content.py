#!/usr/bin/python3
"""The unit-cell content of every real structure file of the tests, judged from
outside.

Every structure file in the tests' data folders (formats/tests/data/ and the
data folders of the other tests) and every CIF of the crystal
library of Debian's libavogadro-data (/usr/share/avogadro2/crystals/) is
imported by the program (formats_cellcontent, the path named as the first
argument) as the command line imports it, under the program's default
settings (atom types from the labels where a file names no element) and again
with atom types from the type symbols, and what the unit cell then holds,
per element the sum of the occupancies over every position of the cell, is
compared within 0.02 with what an outside judge makes of the same file. The
element of each atom is the reference reader's: gemmi's reading of the type
symbol, element columns or label, else pymatgen's (see "elements" below):

- CIF: gemmi reads the file; the symmetry is the file's operator list, else
  its Hall symbol, else its Hermann-Mauguin symbol (with the cell's angles for
  the R settings), else its group number, each through gemmi's tables and
  operator parser; the atoms are expanded with it here (rows of the
  calculation flag 'dum', centroids, are no atoms). A file whose loop of
  atom sites, anisotropic displacements or operators gemmi refuses for a
  wrong number of values is to be refused.
- mmCIF and PDB: gemmi reads the file and its first model (st[0], gemmi's
  own reading of the models) is taken; the program's rule for macromolecular
  files is applied: the structure is a molecule on Cartesian axes (no
  symmetry), of a residue position given in alternate locations as two
  residues the first residue is kept, and of an atom in alternate locations
  the first alternative present in the file.
- SHELX: cctbx reads the file (iotbx.shelx) and expands it to P 1; its
  positions are counted per scattering type.
- Formats that no outside library reads: the file's numbers read here by the
  format's own rules (the site multiplicities of a GSAS file, the occupancies
  relative to the general position of a FULLPROF phase, the positions a
  WIEN2K file lists) or its group and atoms expanded with gemmi's space-group
  tables (American Mineralogist, Ravel ATOMS, ORTEP, FDAT); the small
  fixtures of our own by a table below.

What a cell can hold is judged by physics alone, never by a rule of the
program: the images of one row closer than SAME angstroms are one position
(the rounding of printed coordinates). Positions of one element pairwise
closer than NEAR angstroms (a place: no two atoms stand so close) whose
occupancies add up to at most 1 + OCC_TOL can all be taken, and the place
holds their sum; adding up to more, the place holds at most one atom and at
least its fullest position (the file lists one atom more than once, or its
images stand closer than any contact). So the judge gives each element the
least and the most its cell can hold, and the program's count must lie
between. Rows of disorder groups that the program says it left out (its
note names each group and its assembly) are left out of the judge's rows
too: the judge checks what the cell holds against the file without them,
while the table of variants (variants.py) checks that the choice does not
hang on how the groups are numbered.

A file where the program differs on purpose is listed in ON_PURPOSE with the
reason ("file@label" or "file@type" where the two settings differ), and so is
every file with an atom that no reference reader gives an element; a known fault of the program that is still to be mended is listed in
KNOWN_FAULTS with the counts the program gives today. The test fails on every
other difference, when a listed fault changes into a third result, when the
program offers a data set that no judge reads (unless UNJUDGED_SETS says why),
and when an outside judge is missing. A judge that fails on a file (an
error, not a rule) fails the test unless ON_PURPOSE lists the file with what
the program gives.

The files of other projects' test suites (formats/tests/data/peers/) are
judged alike. The judges run in a pool of processes and the program's imports
in one process per core. With --record FOLDER (the normal build) the program's
lines are kept there; with --replay FOLDER (the sanitizer build) no judge runs
and the program's lines must be the normal build's (tableruns.py).
"""
import concurrent.futures
import io
import math
import os
import re
import subprocess
import sys
import time
from fractions import Fraction

import numpy as np
from scipy.sparse import csr_matrix
from scipy.sparse.csgraph import connected_components

import gemmi
from cctbx import xray

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from alternates import first_alternatives  # noqa: E402
import tableruns  # noqa: E402  (the normal build's record, the sanitizer build's replay)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir, os.pardir))
DATA = os.path.join(ROOT, "formats", "tests", "data")
LIBRARY = "/usr/share/avogadro2/crystals"  # Debian's libavogadro-data
TOL = 0.02      # per element and cell
SAME = 0.05     # angstroms: images of one row closer than this coincide
NEAR = 0.7      # angstroms: positions of one element closer than this cannot both be taken
OCC_TOL = 0.02  # occupancies printed to two decimals add up to a little more than one

# Files whose extension another format shares, or that no format's extension
# names: file -> format code.
FORMAT_OF = {"own/R-3m_rhombohedral_free.inp": 0,  # free-form input, not ATOMS
             # WIEN2K structure files of another program's tests, named by what they test
             "peers/wien2k/pyw2k_TiC.struct_ii": 21, "peers/wien2k/pyw2k_TiC.struct_sgroup": 21,
             "peers/wien2k/pyw2k_setrmt.struct_setrmt": 21}

# Format code of each file extension (core/defs.h).
CODES = {"cif": 3, "mcif": 3, "pdb": 15, "ent": 15, "res": 2, "ins": 2, "amc": 13, "fdt": 1, "pcr": 14,
         "exp": 12, "dat": 9, "struct": 21, "inp": 20, "str": 16, "onx": 18, "xtl": 10,
         "ret": 6, "can": 7, "org": 8, "fnd": 19}


class Judgement:
    """What the judge expects of one data set of a file: counts (element ->
    atoms per cell) for an import, refuse for a file that holds no structure
    the program can build, or why there is no judge."""

    def __init__(self, counts=None, refuse=None, nojudge=None, whole=None, judgefails=False, unnamed=(),
                 rows=None):
        self.counts, self.refuse, self.nojudge = counts, refuse, nojudge
        # Labels of the atoms that no reference reader gives an element
        # (counted as "?"): the file is to be listed in ON_PURPOSE.
        self.unnamed = sorted(set(unnamed))
        # The judge failed on the file (an error, not a rule): the file is to
        # be listed in ON_PURPOSE with what the program gives.
        self.judgefails = judgefails
        # For a CIF with disorder groups: (rows, operator triplets,
        # orthogonaliser),
        # each row (element, xyz, occupancy, label, (assembly, group)), so
        # that the counts can be made again without the groups the program
        # says it left out (without_groups).
        self.rows = rows
        # For a macromolecular file: the counts with each atom whole.
        self.whole = whole


# ---------------------------------------------------------------- symmetry

def number(text):
    """A number as the formats write it: an esd in brackets, a fraction."""
    text = text.strip()
    text = re.sub(r"\(\d+\)$", "", text)
    if "/" in text:
        n, d = text.split("/")
        return float(n) / float(d)
    return float(text)


def isnumber(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def op_of(text):
    """A gemmi operator from an operator text; decimal translations become
    fractions (gemmi's parser takes fractions only)."""
    t = text.replace(" ", "").replace("'", "").replace('"', "")
    t = re.sub(r"(\d*\.\d+|\d+\.\d*)",
               lambda m: str(Fraction(float(m.group(1))).limit_denominator(48)), t)
    return gemmi.Op(t)


def group(symbol, alpha=0.0, gamma=0.0):
    """gemmi's space group of a Hermann-Mauguin symbol as the formats write it
    (subscripts with '_', the old cubic symbols without the bar), or None. An
    R group takes its setting from the cell's angles when they are given,
    else the hexagonal one."""
    s = symbol.strip()
    # ":b1" (unique axis b, cell choice 1) names the setting that gemmi's
    # tables take for the symbol without it.
    s = re.sub(r"(?i):b1$", "", s)
    for t in (s, s.replace("_", ""), s[:1].upper() + s[1:].lower().replace("_", "")):
        for u in (t, re.sub(r"(?<=[A-Za-z ])3(?=[ A-Za-z]|$)", "-3", t, count=1)):
            g = gemmi.find_spacegroup_by_name(u, alpha, gamma)
            if g:
                return g
    return None


def arrays(ops):
    rot = np.array([np.array(o.rot, float) / o.DEN for o in ops])
    tran = np.array([np.array(o.tran, float) / o.DEN for o in ops])
    return rot, tran


def orthogonaliser(a, b, c, alpha, beta, gamma):
    return np.array(gemmi.UnitCell(a, b, c, alpha, beta, gamma).orthogonalization_matrix.tolist())


def images(rot, tran, xyz, orth):
    """The distinct positions of one atom in the cell."""
    img = np.einsum("nij,j->ni", rot, np.asarray(xyz, float)) + tran
    img -= np.floor(img)
    d = img[:, None, :] - img[None, :, :]
    d -= np.round(d)
    close = np.tril(np.linalg.norm(d @ orth.T, axis=2) < SAME, -1)
    return img[~close.any(axis=1)]


def expand(atoms, ops, orth):
    """What the cell holds (Counts): atoms is a list of (element, xyz,
    occupancy[, label, ...])."""
    rot, tran = arrays(ops)
    positions = []
    for n, (el, xyz, occ, *more) in enumerate(atoms):
        label = more[0] if more else "#%d" % n
        positions += [(el, p, occ, label) for p in images(rot, tran, xyz, orth)]
    return content(positions, orth)


class Counts(dict):
    """Per element the atoms a cell holds: the least (the values) and the
    most (hi) that the file's positions allow."""

    def __init__(self, lo, hi=None):
        super().__init__(lo)
        self.hi = dict(lo if hi is None else hi)


def places(pos, orth):
    """The places among positions of one element (fractional, n x 3): chains
    of pairs closer than NEAR, each an array of indices, with whether its
    positions are pairwise that close (a clique)."""
    n = len(pos)
    if n < 2:
        return [(np.arange(n), True)]
    d = pos[:, None, :] - pos[None, :, :]
    d -= np.round(d)
    close = np.linalg.norm(d @ orth.T, axis=2) < NEAR
    count, place = connected_components(csr_matrix(close), directed=False)
    size = np.bincount(place, minlength=count)
    found = [(np.array([k]), True) for k in np.flatnonzero(size[place] == 1).tolist()]
    for p in np.flatnonzero(size > 1).tolist():
        members = np.flatnonzero(place == p)
        found.append((members, bool(close[np.ix_(members, members)].all())))
    return found


def place_total(occs):
    """What one place holds of the occupancies of positions of one element
    that stand there together: their sum when it is at most 1 + OCC_TOL (all
    may be taken), else the fullest (the place holds one atom)."""
    total = float(sum(occs))
    return total if total <= 1 + OCC_TOL + 1e-9 else float(max(occs))


def content(positions, orth):
    """What the cell holds, per element, from positions (element, fractional
    position, occupancy[, label]): its places are the sets of positions of
    the element pairwise closer than NEAR (found as chains of such pairs; in
    a chain whose ends lie farther apart each position stands alone). A
    place whose occupancies add up to at most 1 + OCC_TOL holds their sum;
    one that adds up to more holds at most one atom (or its fullest position,
    when that holds more) and at least its fullest position."""
    per = {}
    for el, p, occ, *_ in positions:
        per.setdefault(el, []).append((np.asarray(p, float) % 1.0, float(occ)))
    lo, hi = {}, {}
    for el, items in per.items():
        pos = np.array([p for p, _ in items])
        occ = np.array([o for _, o in items])
        low = high = 0.0
        for members, clique in places(pos, orth):
            o = occ[members]
            total, fullest = float(o.sum()), float(o.max())
            if total <= 1 + OCC_TOL + 1e-9 or not clique:
                low += total
                high += total
            else:
                low += fullest
                high += max(fullest, 1 + OCC_TOL)
        lo[el], hi[el] = low, high
    return Counts(lo, hi)


# ----------------------------------------------------------- elements
#
# The element of an atom is what the reference readers make of the file:
# gemmi's reading of a type symbol, an element column or a label, and where
# gemmi reads none, pymatgen's (which knows the water labels of mineral files:
# Wat, Ow, Hw). Where neither gives an element the atom counts as "?" and its
# label is kept, so that the file must be listed; the judge never falls back on
# a rule of its own.

NOELEMENT = "?"
_PYMATGEN = []


def pymatgen_element(text):
    """pymatgen's reading of a CIF type symbol or label (CifParser's own
    rule), when it names an element; None else."""
    if not _PYMATGEN:
        import warnings
        from pymatgen.io.cif import CifParser
        parser = CifParser.__new__(CifParser)
        parser.warnings = []
        _PYMATGEN.append((parser, warnings))
    parser, warnings = _PYMATGEN[0]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        symbol = parser._parse_symbol(text) if text else None
    if symbol and gemmi.Element(symbol).name != "X":
        return gemmi.Element(symbol).name
    return None


def reference_element(gemmi_element, text):
    """gemmi's element when it names one, else pymatgen's reading of text; None
    when neither names an element."""
    if gemmi_element.name != "X":
        return gemmi_element.name
    return pymatgen_element(text)


def label_elements(labels):
    """The elements that labels name, as gemmi reads them (as the labels of a
    small-molecule CIF without type symbols), else as pymatgen reads them;
    None where neither names one."""
    rows = "".join("%s 0 0 0\n" % gemmi.cif.quote(l if l.strip() else "?") for l in labels)
    block = gemmi.cif.read_string("data_x\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                  "_atom_site_fract_z\n" + rows)[0]
    sites = gemmi.make_small_structure_from_block(block).sites
    read = [s.element for s in sites] if len(sites) == len(labels) else [gemmi.Element("X")] * len(labels)
    return [reference_element(e, l) for e, l in zip(read, labels)]


def labelled(atoms, unnamed):
    """Atoms given as (label, xyz, occupancy) as (element, xyz, occupancy),
    each element the one its label names (label_elements); the labels that
    name none go to unnamed."""
    elements = label_elements([a[0] for a in atoms]) if atoms else []
    return [(named(el, a[0], unnamed),) + tuple(a[1:]) for el, a in zip(elements, atoms)]


def named(element, label, unnamed):
    """The element to count: element, or "?" with the label noted in unnamed."""
    if element:
        return element
    unnamed.append(label)
    return NOELEMENT


# --------------------------------------------------------------------- CIF

SYMOP_TAGS = ["_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz",
              "_space_group_symop.operation_xyz", "_symmetry_equiv.pos_as_xyz"]
HALL_TAGS = ["_space_group_name_Hall", "_symmetry_space_group_name_Hall",
             "_space_group.name_Hall", "_symmetry.space_group_name_Hall"]
HM_TAGS = ["_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M",
           "_space_group.name_H-M_alt", "_symmetry.space_group_name_H-M"]
NUMBER_TAGS = ["_space_group_IT_number", "_symmetry_Int_Tables_number",
               "_space_group.IT_number", "_symmetry.Int_Tables_number"]


def value(block, tags):
    for tag in tags:
        v = block.find_value(tag)
        if v is not None and not gemmi.cif.is_null(v):
            return gemmi.cif.as_string(v)
    return None


def cif_cell(block):
    """The cell from the CIF's items of either dictionary; None without it."""
    cell = []
    for name in ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"):
        v = value(block, ["_cell_" + name, "_cell." + name])
        if v is None:
            if name.startswith("angle"):
                v = "90"
            else:
                return None
        cell.append(number(v.strip()))
    return cell


def origin_choice(g, block, atoms, orth):
    """Of a group with two origin choices named without one, the choice whose
    site multiplicities are those the file lists, else whose Wyckoff
    multiplicities (cctbx's tables) are those of the letters it lists, else
    the one in which the atoms take fewer positions in the cell, else origin
    choice 2 (the table's default). atoms: (element, xyz, occupancy, label)."""
    g2 = gemmi.find_spacegroup_by_name(g.hm + ":2")
    if not g2 or g2.hall == g.hall:
        return g
    g1 = gemmi.find_spacegroup_by_name(g.hm + ":1")
    choices = (g1, g2)
    sizes = []
    for choice in choices:
        rot, tran = arrays(list(choice.operations()))
        sizes.append([len(images(rot, tran, a[1], orth)) for a in atoms])
    rows = {}
    table = block.find(["_atom_site_label", "?_atom_site_symmetry_multiplicity", "?_atom_site_Wyckoff_symbol"])
    for r in table:
        rows[gemmi.cif.as_string(r[0])] = (r.str(1) if r.has(1) else None, r.str(2) if r.has(2) else None)

    def decide(given):
        """The choice whose sizes are all those given, where only one is."""
        wanted = [(k, given(a[3])) for k, a in enumerate(atoms)]
        wanted = [(k, w) for k, w in wanted if w]
        if not wanted:
            return None
        fits = [all(sizes[c][k] == w for k, w in wanted) for c in (0, 1)]
        return None if fits[0] == fits[1] else choices[0 if fits[0] else 1]

    def listed_mult(label):
        v = rows.get(label, (None, None))[0]
        return int(float(v)) if v and isnumber(v) and float(v) >= 1 else 0

    from cctbx import sgtbx
    letters = {}
    wy = sgtbx.space_group_info(g.number).wyckoff_table()
    for k in range(wy.size()):
        letters[wy.position(k).letter()] = wy.position(k).multiplicity()

    def letter_mult(label):
        v = rows.get(label, (None, None))[1]
        m = re.fullmatch(r"(\d*)([a-z])", v or "")
        if not m or (m.group(1) and int(m.group(1)) != letters.get(m.group(2))):
            return 0
        return letters.get(m.group(2), 0)

    for given in (listed_mult, letter_mult):
        chosen = decide(given)
        if chosen:
            return chosen
    total = [sum(s) for s in sizes]
    if total[0] != total[1]:
        return choices[0 if total[0] < total[1] else 1]
    return g2


# Magnetic operators (x,y,z,+1) and their centring translations, and the
# superspace operators, which describe no crystal of three dimensions.
MAGN_OP_TAGS = ["_space_group_symop_magn_operation.xyz", "_space_group_symop.magn_operation_xyz"]
MAGN_CENTRING_TAGS = ["_space_group_symop_magn_centering.xyz", "_space_group_symop.magn_centering_xyz"]
SSG_TAGS = ["_symmetry_ssg_equiv_pos_as_xyz", "_space_group_symop_ssg_operation_algebraic",
            "_space_group_symop.ssg_operation_algebraic", "_space_group_symop_magn_ssg_operation.algebraic",
            "_space_group_symop.magn_ssg_operation_algebraic"]


def positional(text):
    """The operator of the positions of a magnetic operator: its first three
    components (the fourth, the time reversal, set aside)."""
    return op_of(",".join(gemmi.cif.as_string(text).replace(" ", "").split(",")[:3]))


def magnetic_ops(block):
    """The crystal's operators from a magnetic symmetry: every operator after
    every centring translation, each operation once; None without magnetic
    operators."""
    for tag in MAGN_OP_TAGS:
        ops = [positional(v) for v in block.find_values(tag)]
        if ops:
            break
    else:
        return None
    centrings = []
    for tag in MAGN_CENTRING_TAGS:
        centrings = [positional(v) for v in block.find_values(tag)]
        if centrings:
            break
    # The centrings hold the identity, listed or not.
    if not any(c.triplet() == "x,y,z" for c in centrings):
        centrings.insert(0, gemmi.Op("x,y,z"))
    out, seen = [], set()
    for o in ops:
        for c in centrings:
            m = (o * c).wrap()
            if m.triplet() not in seen:
                seen.add(m.triplet())
                out.append(m)
    return out


def cif_ops(block, cell, atoms, orth):
    """The file's symmetry: ("ops", operators), ("none", [identity]) when the
    file names no symmetry, ("unknown", text) when gemmi knows none of what
    it names, or ("superspace", tag) when only superspace operators give it."""
    for tag in SYMOP_TAGS:
        col = block.find_values(tag)
        if col:
            return "ops", [op_of(gemmi.cif.as_string(v)) for v in col]
    magnetic = magnetic_ops(block)
    if magnetic:
        return "ops", magnetic
    for tag in SSG_TAGS:
        if block.find_values(tag):
            return "superspace", tag
    hall = value(block, HALL_TAGS)
    if hall:
        try:
            ops = gemmi.symops_from_hall(hall)
            g = gemmi.find_spacegroup_by_ops(ops)
            # A Hall symbol of an R group on hexagonal axes fits no other
            # cell (cctbx refuses the pair): the file's H-M symbol is read.
            hexagonal = abs(cell[0] - cell[1]) <= 0.001 * cell[0] and abs(cell[5] - 120) < 0.06
            if not (g and g.ext == "H" and not hexagonal):
                return "ops", list(ops)
        except (RuntimeError, ValueError):
            pass
    hm = value(block, HM_TAGS)
    if hm:
        g = group(hm, cell[3], cell[5])
        if g:
            return "ops", list(origin_choice(g, block, atoms, orth).operations())
    num = value(block, NUMBER_TAGS)
    if num and isnumber(num) and 1 <= float(num) <= 230:
        g = gemmi.find_spacegroup_by_number(int(float(num)))
        if g.hm.startswith("R") and abs(cell[3] - 90) > 0.01 and abs(cell[5] - 120) > 0.01:
            g = gemmi.find_spacegroup_by_name(g.hm + ":R")
        return "ops", list(origin_choice(g, block, atoms, orth).operations())
    if hall or hm or num:
        return "unknown", hall or hm or num
    return "none", [gemmi.Op("x,y,z")]


def group_keys(block, sites):
    """Each row's disorder group as (assembly, group): the assembly "" for
    none ("." or "?"), the group 0 for none, 0 and below."""
    assembly = [gemmi.cif.as_string(v) for v in block.find_values("_atom_site_disorder_assembly")]
    if len(assembly) != len(sites):
        assembly = ["."] * len(sites)
    return [("" if a in (".", "?") else a, max(s.disorder_group, 0)) for a, s in zip(assembly, sites)]


LEFT_OUT = re.compile(r"atoms? of disorder groups not imported - each an alternative of a group that is read: "
                      r"([^|]*)")
LEFT_OUT_ONE = re.compile(r"atoms? of disorder group (\d+)(?: of assembly (.*?))? not imported - an alternative of "
                          r"group \d+, which is read")


def groups_left_out(said):
    """The disorder groups the program says it left out, as (assembly,
    group), from its note: "1 atom of disorder group 2 of assembly A not
    imported - ...", or for several groups "assembly A: group 2 of group 1
    (...); group 4 of group 3 (...)", each group after the last assembly
    named, or of none."""
    left = set()
    one = LEFT_OUT_ONE.search(said)
    if one:
        left.add((one.group(2) or "", int(one.group(1))))
    m = LEFT_OUT.search(said)
    if not m:
        return left
    assembly = ""
    for part in m.group(1).split("; "):
        a = re.match(r"assembly (.*?): (group .*)", part)
        if a:
            assembly, part = a.group(1), a.group(2)
        g = re.match(r"group (\d+) of group", part)
        if g:
            left.add((assembly, int(g.group(1))))
    return left


def without_groups(j, left):
    """The judgement's counts made again without the rows of the disorder
    groups left (as groups_left_out gives them)."""
    rows, ops, orth = j.rows
    return expand([r for r in rows if r[4] not in left], [gemmi.Op(t) for t in ops], orth)


def dummies(block):
    """The labels of the rows whose calculation flag is 'dum' (a centroid
    or other point of the geometry: no atom)."""
    table = block.find(["_atom_site_label", "_atom_site_calc_flag"])
    return {gemmi.cif.as_string(r[0]) for r in table if gemmi.cif.as_string(r[1]).lower() == "dum"}


def judge_small_cif(block):
    small = gemmi.make_small_structure_from_block(block)
    cell = cif_cell(block)
    atoms, keys, unnamed = [], [], []
    dummy = dummies(block)
    for s, key in zip(small.sites, group_keys(block, small.sites)):
        if s.label in dummy:
            continue  # a dummy site is no atom
        xyz = [s.fract.x, s.fract.y, s.fract.z]
        if any(math.isnan(v) for v in xyz):
            continue  # no coordinates published: no atom
        # gemmi reads the type symbol, or the label where the row has none;
        # pymatgen reads the same text where gemmi finds no element in it.
        el = named(reference_element(s.element, s.type_symbol or s.label), s.label, unnamed)
        atoms.append((el, xyz, s.occ, s.label))
        keys.append(key)
    if not atoms:
        return Judgement(refuse="no atoms")
    if cell is None:
        return Judgement(refuse="no cell")
    orth = orthogonaliser(*cell)
    kind, ops = cif_ops(block, cell, atoms, orth)
    if kind == "unknown":
        return Judgement(refuse="space group '%s' unknown to gemmi" % ops)
    if kind == "superspace":
        return Judgement(refuse="superspace operators (%s): no crystal of three dimensions" % ops)
    j = Judgement(expand(atoms, ops, orth), unnamed=unnamed)
    if any(g > 0 for _, g in keys):
        j.rows = ([a + (k,) for a, k in zip(atoms, keys)], [o.triplet() for o in ops], orth)
    return j


def judge_molecule(st):
    """The program's rule for macromolecular files on gemmi's first model
    (st[0]): of a residue position in alternate locations given as two
    residues the first residue, of an atom in alternate locations the first
    alternative present; the counts with the atoms' occupancies and, as
    whole, with each atom whole. The element is gemmi's (the type symbol, the
    element columns, or the atom name by the PDB alignment)."""
    counts, whole, unnamed = {}, {}, []
    for _, _, atom in (first_alternatives(st[0]) if len(st) else []):
        el = named(atom.element.name if atom.element.name != "X" else None, atom.name, unnamed)
        add(counts, el, atom.occ)
        add(whole, el, 1.0)
    return Judgement(counts, whole=whole, unnamed=unnamed) if counts else Judgement(refuse="no atoms")


def judge_molecule_cctbx(path):
    """The program's rule for macromolecular files (judge_molecule) on what
    cctbx reads from an mmCIF file that gemmi reads no model from (a file
    without _atom_site.auth_seq_id, whose residues cctbx numbers by
    label_seq_id): cctbx's first model, the atoms in the file's order (their
    serial numbers)."""
    import iotbx.pdb
    h = iotbx.pdb.input(file_name=path).construct_hierarchy()
    rows = []
    for n, model in enumerate(h.models()[:1]):
        for chain in model.chains():
            for rg in chain.residue_groups():
                for ag in rg.atom_groups():
                    for a in ag.atoms():
                        rows.append((int(a.serial), n, chain.id, rg.resseq, rg.icode, ag.resname, ag.altloc,
                                     a.name.strip(), a.element.strip(), a.occ))
    counts, whole, seen, residues, unnamed = {}, {}, set(), {}, []
    for _, n, chain, seq, icode, resname, altloc, name, element, occ in sorted(rows):
        if altloc.strip():
            position = (n, chain, seq, icode)
            if residues.setdefault(position, resname) != resname:
                continue
            if position + (name,) in seen:
                continue
            seen.add(position + (name,))
        el = named(gemmi.Element(element).name if gemmi.Element(element).name != "X" else None, name, unnamed)
        add(counts, el, occ)
        add(whole, el, 1.0)
    return Judgement(counts, whole=whole, unnamed=unnamed) if counts else Judgement(refuse="no atoms")


# The loops the program takes data from (atom sites, anisotropic
# displacements, operators), by the start of their data names.
READ_LOOPS = ("_atom_site_", "_atom_site.", "_xact_atom_site_aniso_", "_symmetry_equiv_pos_",
              "_space_group_symop_")


def brokenloop(text, error):
    """Whether gemmi's error is a loop the program reads whose values are no
    whole number of rows (gemmi names the line of its loop_ in text)."""
    m = re.match(r".*:(\d+):\d+: Wrong number of values in the loop$", error)
    if not m:
        return False
    words = " ".join(text[int(m.group(1)) - 1:]).split()
    if not words or words[0].lower() != "loop_":
        return False
    names = []
    for w in words[1:]:
        if not w.startswith("_"):
            break
        names.append(w.lower())
    return any(n.startswith(READ_LOOPS) for n in names)


# The data names the program reads outside the loops, by their start: a
# duplicate or empty item of any other name changes nothing it reads.
READ_ITEMS = ("_cell_length", "_cell_angle", "_cell.length", "_cell.angle", "_symmetry", "_space_group",
              "_atom_site", "_atom_type")


def read_cif(text):
    """gemmi's reading of CIF text (a list of lines). An item that gemmi
    refuses as given twice, without a value or with a value it cannot parse
    is left out when the program does not read it (a second formula, an
    empty volume, a journal name in typographic quotes), and words after a
    block's name on its data_ line are left out, so that the rest is
    judged."""
    text = [ln.split()[0] if ln.lower().startswith("data_") else ln for ln in text]
    # Data names are case-insensitive; gemmi looks up the coordinates of
    # mmCIF atom sites by the dictionary's spelling.
    text = [re.sub(r"^(\s*_atom_site\.)cartn_", r"\1Cartn_", ln, flags=re.I) for ln in text]
    for _ in range(20):
        try:
            return gemmi.cif.read_string("\n".join(text) + "\n")
        except (RuntimeError, ValueError) as e:
            m = re.search(r":(\d+) in [^:]*: (?:duplicate tag (\S+)|(_\S+) has no value)", str(e))
            tag = m and (m.group(2) or m.group(3))
            if not m:
                # A value gemmi cannot parse (typographic quotes around words)
                # on the line of an item: the item is left out when the
                # program does not read it.
                m = re.search(r":(\d+):\d+: parse error", str(e))
                words = m and 0 < int(m.group(1)) <= len(text) and text[int(m.group(1)) - 1].split()
                tag = words and words[0].startswith("_") and words[0]
            if not tag or tag.lower().startswith(READ_ITEMS):
                raise
            line = int(m.group(1)) - 1
            if not 0 <= line < len(text) or not text[line].lstrip().lower().startswith(tag.lower()):
                raise
            del text[line]
    raise RuntimeError("too many items left out")


def cif_blocks(text):
    """The lines of each data block: a line starting with data_ outside a
    text field starts one; lines before the first such line belong to no
    block."""
    blocks, field = [[]], False
    for ln in text:
        if ln.startswith(";"):
            field = not field
        elif not field and ln.lower().startswith("data_"):
            blocks.append([])
        blocks[-1].append(ln)
    return blocks[1:]


def with_auth_columns(block):
    """An mmCIF block whose atom sites lack the author's numbering: gemmi
    keys residues and chains on the auth_ columns, so they are given the
    label_ ones (the file's own numbering of the same residues)."""
    table = block.get_mmcif_category("_atom_site.")
    rows = len(next(iter(table.values()), []))
    changed = False
    for item in ("seq_id", "asym_id", "comp_id", "atom_id"):
        if "auth_" + item not in table and "label_" + item in table:
            table["auth_" + item] = list(table["label_" + item])
            changed = True
    if changed and rows:
        block.set_mmcif_category("_atom_site.", table)
    return block


def plain_molecule(block):
    """The atoms of an mmCIF atom-site loop read row by row, for a block
    that gemmi makes no model of (no type symbols, no model numbers): the
    element of the type symbol (gemmi's, else pymatgen's reading; none
    without a type symbol), every row whose coordinates are numbers, of an
    atom in alternate locations the first."""
    table = block.find("_atom_site.", ["Cartn_x", "label_atom_id", "?type_symbol", "?occupancy",
                                       "?label_alt_id", "?label_asym_id", "?auth_seq_id", "?label_seq_id"])
    counts, whole, seen, unnamed = {}, {}, set(), []
    for row in table:
        if gemmi.cif.is_null(row[0]):
            continue
        name = gemmi.cif.as_string(row[1])
        symbol = gemmi.cif.as_string(row[2]) if row.has(2) else ""
        el = named(reference_element(gemmi.Element(symbol), symbol) if symbol else None, name, unnamed)
        alt = gemmi.cif.as_string(row[4]) if row.has(4) else "."
        if alt not in (".", "?", ""):
            key = tuple(gemmi.cif.as_string(row[k]) if row.has(k) else "" for k in (5, 6, 7)) + (name,)
            if key in seen:
                continue
            seen.add(key)
        add(counts, el, gemmi.cif.as_number(row[3]) if row.has(3) else 1.0)
        add(whole, el, 1.0)
    return Judgement(counts, whole=whole, unnamed=unnamed) if counts else Judgement(refuse="no atoms")


def judge_block(block):
    if not any(block.find_values(tag) for tag in ("_atom_site_label", "_atom_site_fract_x", "_atom_site.id",
                                                   "_atom_site.Cartn_x", "_atom_site_Cartn_x")):
        return Judgement(refuse="no atoms")
    if block.find_values("_atom_site.id") or block.find_values("_atom_site.Cartn_x"):
        if all(gemmi.cif.is_null(v) for v in block.find_values("_atom_site.Cartn_x")):
            return Judgement(refuse="no atoms")
        try:
            return judge_molecule(gemmi.make_structure_from_block(with_auth_columns(block)))
        except RuntimeError:
            return plain_molecule(block)
    return judge_small_cif(block)


def judge_cif(path):
    text = lines(path)
    try:
        doc = read_cif(text)
    except (RuntimeError, ValueError):
        doc = None
    if doc is None:
        # The file as a whole is no CIF to gemmi: each data block is judged
        # on its own (the program reads them one at a time).
        sets = {}
        for n, part in enumerate(cif_blocks(text), 1):
            try:
                sets[n] = judge_block(read_cif(part)[0])
            except (RuntimeError, ValueError, IndexError) as e:
                # A loop the program reads whose values are no whole number
                # of rows: refused, as gemmi refuses it.
                if brokenloop(part, str(e)):
                    sets[n] = Judgement(refuse="gemmi: " + str(e).split(":", 3)[-1].strip())
                else:
                    # Not CIF: what the program makes of it has no judge.
                    sets[n] = Judgement(nojudge="gemmi refuses the block: " + str(e).split(":", 1)[-1].strip())
        return sets
    return {n: judge_block(block) for n, block in enumerate(doc, 1)}


def numbered_models(text):
    """The lines of a PDB file whose models gemmi refuses to tell apart (a
    number given twice or missing, an ENDMDL missing): each MODEL record
    given the next number (1, 2, ...) in the columns gemmi reads, and an
    ENDMDL put before a MODEL record that follows a model still open; gemmi
    then reads the models as the file gives them."""
    out, n, open_ = [], 0, False
    for ln in text:
        if ln.startswith("MODEL"):
            if open_:
                out.append("ENDMDL")
            n += 1
            out.append("MODEL     %4d" % n)
            open_ = True
            continue
        if ln.startswith("ENDMDL"):
            open_ = False
        out.append(ln)
    return out


def judge_pdb(path):
    try:
        st = gemmi.read_structure(path)
    except RuntimeError as e:
        if "MODEL" in str(e):
            text = "\n".join(numbered_models(lines(path)))
        else:
            # Files of the old layout number their lines in columns 73-80,
            # where gemmi looks for the element and charge: it reads the
            # lines without them (the element then comes from the atom name).
            text = "\n".join(ln[:72] for ln in lines(path))
        st = gemmi.read_pdb_string(text)
    return {1: judge_molecule(st)}


# ------------------------------------------------------------------- SHELX

# Instructions that cctbx's SHELX parser stumbles on and that do not change
# the atoms: left out of what it reads (symmetry codes for bonds and hydrogen
# bonds, residues, the structure-solution commands, XNPD and ABIN which it
# takes for atoms, the crystal's size).
CCTBX_SKIPS = ("EQIV", "BIND", "HTAB", "RTAB", "CONN", "FREE", "RESI", "PATS", "FIND", "MIND", "NTRY", "XNPD",
               "SIZE", "TREF", "ABIN")


ATOM_LINE = re.compile(r"^([A-Za-z][^\s=!]{0,7})(\s+\d+\s+[-+.\d])")


def unique_labels(text, original=None):
    """The lines with a repeated atom label renamed (first letter kept, at most
    four characters, as cctbx reads labels): with the residue lines left out,
    cctbx refuses the labels that residues repeat. Atom lines are a label, an
    SFAC number and a coordinate. original, when given, receives each new
    label's original."""
    def base36(k):
        digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        return base36(k // 36) + digits[k % 36] if k >= 36 else digits[k]

    seen, out, count = set(), [], 0
    for ln in text:
        m = ATOM_LINE.match(ln)
        if m and m.group(1).upper()[:4] not in SHELX_COMMANDS:
            label = m.group(1).upper()
            if label in seen:
                fresh = label
                while fresh in seen:
                    fresh = "%s%s" % (label[0], base36(count))
                    count += 1
                ln = fresh + ln[len(m.group(1)):]
                if original is not None:
                    original[fresh] = label
                label = fresh
            seen.add(label)
        out.append(ln)
    return out


# SHELX instructions whose line looks like an atom line (a name, an integer,
# a number).
SHELX_COMMANDS = {"AFIX", "PART", "HFIX", "FVAR", "SFAC", "UNIT", "ZERR", "LATT", "SYMM", "CELL", "TITL",
                  "REM", "L.S.", "CGLS", "BOND", "FMAP", "PLAN", "LIST", "WGHT", "ACTA", "TEMP", "SIZE",
                  "OMIT", "SHEL", "BASF", "TWIN", "EXTI", "SWAT", "HOPE", "MOVE", "ANIS", "MERG", "SPEC",
                  "WPDB", "CONF", "MORE", "BLOC", "DAMP", "STIR", "HKLF", "DISP", "LAUE", "REM", "END", "SUMP",
                  "FLAT", "DFIX", "DANG", "SADI", "SAME", "SIMU", "DELU", "RIGU", "ISOR", "CHIV", "EADP",
                  "EXYZ", "FRAG", "FEND", "GRID", "NCSY", "BUMP", "SHEL", "STIR", "TIME", "ABIN", "ANSC",
                  "ANSR", "XNPD", "WIGL", "NEUT", "DEFS", "CHIV", "PRIG", "BLOC", "SYMM", "ESEL", "EGEN",
                  "LONE", "HTAB", "MPLA", "RTAB", "CONN", "BIND", "FREE", "DISP", "INIT", "PSEE", "TREF",
                  "DIRE", "WPDB", "FMAP"}


def shelx_lines(path, original=None):
    """The lines cctbx is given: without the instructions of CCTBX_SKIPS,
    the fragments between FRAG and FEND (coordinates of a model fragment, no
    atoms of the structure) and the indented lines that continue no line
    (free text); the long form of SFAC (a name and its coefficients, which
    cctbx does not read) as the names in the short form, in their order."""
    out, frag, cont, longsfac, dropping = [], False, False, None, False
    for ln in lines(path):
        word = ln[:4].upper()
        follows, cont = cont, ln.rstrip().endswith("=")
        if word == "FRAG":
            frag = True
        if frag:
            frag = word != "FEND"
            continue
        if dropping and follows:
            continue  # the coefficients of a long SFAC line, continued
        dropping = False
        w = ln.split()
        if word == "SFAC" and len(w) > 2 and isnumber(w[2]):
            if longsfac is None:
                longsfac = len(out)
                out.append("SFAC")
            out[longsfac] += " " + w[1]
            dropping = True
            continue
        if word in CCTBX_SKIPS or (ln[:1] in (" ", "\t") and ln.strip() and not follows):
            continue
        out.append(ln)
    return unique_labels(out, original)


def judge_shelx(path):
    original = {}
    kept = shelx_lines(path, original)
    xs = xray.structure.from_shelx(file=io.StringIO("\n".join(kept) + "\n"), strictly_shelxl=False)
    if xs.scatterers().size() == 0:
        return {1: Judgement(refuse="no atoms")}
    # The rows: each scatterer's images in P 1 keep its label.
    positions = [(gemmi.Element(sc.scattering_type.rstrip("+-0123456789")).name, sc.site, sc.occupancy,
                  original.get(sc.label.upper(), sc.label.upper()), 0.0)
                 for sc in xs.expand_to_p1().scatterers()]
    uc = xs.unit_cell().parameters()
    return {1: Judgement(content(positions, orthogonaliser(*uc)))}


# ------------------------------------------- formats no library reads

def lines(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1").replace("\r\n", "\n").replace("\r", "\n").split("\n")


def add(counts, el, n):
    counts[el] = counts.get(el, 0) + n


def judge_gsas(path):
    """GSAS records each atom's site multiplicity beside its fraction: the
    cell holds fraction times multiplicity."""
    phases = {}
    for ln in lines(path):
        m = re.match(r"CRS(\d+)\s+AT\s*\d+A", ln)
        if m:
            counts = phases.setdefault(int(m.group(1)), {})
            add(counts, gemmi.Element(ln[14:22].strip().rstrip("+-0123456789")).name,
                float(ln[52:62]) * int(ln[70:75]))
    return {n: Judgement(c) for n, c in sorted(phases.items())}


def fullprof_element(typ):
    """The element of a FULLPROF scattering type: an ion (FE+3) by its
    element, a magnetic form factor (MFE3, MNI2, JHO3) by the element after
    its letter M or J."""
    m = re.match(r"^[MJ]([A-Z][A-Z]?)\d+$", typ.upper())
    if m and gemmi.Element(m.group(1)).name != "X":
        return gemmi.Element(m.group(1)).name
    return gemmi.Element(re.sub(r"[+-].*$", "", typ)).name


CENTRINGS = {"P": 1, "A": 2, "B": 2, "C": 2, "I": 2, "R": 3, "F": 4}


def judge_fullprof(path):
    """A FULLPROF occupancy is the site occupancy times the site multiplicity
    over the general multiplicity M: the cell holds occupancy times M. M is
    the order of the group of the symbol (columns 1-20 of the symbol line),
    or, where the phase lists its operators (Isy not 0), their number (Nsym)
    doubled for a centric list (Cen 2) and times the centring of the
    symbol's lattice. Phases are found by their control lines (the line
    after '!Nat'); a magnetic phase (Jbt not 0) writes two more fields (Mag,
    Vek) before the coordinates. Vek is the number of the propagation vector
    the atom contributes to (the manual's atom parameters): a phase of several
    vectors (|Nvk| above 1) gives an atom a line for each, and the lines of
    one label at one place with other vectors' numbers are one atom."""
    text = lines(path)
    sets, n = {}, 0
    for i, ln in enumerate(text):
        if not ln.startswith("!Nat"):
            continue
        n += 1
        j = i + 1
        while text[j].startswith("!"):
            j += 1
        f = text[j].split()
        nat, jbt, isy = int(f[0]), int(f[6]), int(f[8])
        nvk = int(f[12]) if len(f) > 12 and re.fullmatch(r"[-+]?\d+", f[12]) else 0
        pervector = jbt != 0 and abs(nvk) > 1
        # The phase's cell: the six numbers after its "a b c alpha beta gamma"
        # comment line (an R symbol on a rhombohedral cell names those axes).
        angles = (0.0, 0.0)
        for c in range(j, len(text) - 1):
            if text[c].startswith("!Nat") and c > j:
                break
            if text[c].startswith("!") and "alpha" in text[c] and "gamma" in text[c]:
                v = text[c + 1].split()
                if len(v) >= 6 and all(isnumber(x) for x in v[:6]):
                    angles = (float(v[3]), float(v[5]))
                break
        k, g = j + 1, None
        while k < len(text) and not text[k].startswith("!Nat"):
            t = text[k]
            k += 1
            if t.startswith("!") or not t.strip() or isnumber(t.split()[0]):
                continue
            g = group(t.split("<--")[0][:20], *angles)
            if g:
                break
        if g is None:
            sets[n] = Judgement(refuse="no space-group symbol that gemmi knows")
            continue
        if isy == 0:
            M = len(g.operations())
        else:
            while text[k].startswith("!"):
                k += 1
            nsym, cen = [int(v) for v in text[k].split()[:2]]
            M = nsym * (2 if cen == 2 else 1) * CENTRINGS[g.hm[0]]
        occ = 4 if jbt == 0 else 6  # the occupancy's place among the numbers
        counts, left, listed = {}, nat, []
        while left > 0 and k < len(text):
            # A comment begins with '#' after a blank ("# conn"); a label may
            # hold one ("O1#", the writers' second O1).
            t = re.split(r"\s#", text[k])[0].split(None, 2)
            k += 1
            # An atom line: a label (any text), a type and the numbers up to
            # the occupancy (numbers may run together: -0.50000-0.25028).
            if len(t) < 3 or t[0].startswith("!") or isnumber(t[1]) or t[0].upper() in (
                    "SYMM", "MSYM", "BASR", "BASI"):
                continue
            values = re.findall(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?", t[2])
            if len(values) <= occ:
                continue
            left -= 1
            if pervector:
                here = (t[0], tuple(float(v) for v in values[2:5]))
                if any(h == here and vek != values[1] for h, vek in listed):
                    continue
                listed.append((here, values[1]))
            add(counts, fullprof_element(t[1]), float(values[occ]) * M)
        sets[n] = Judgement(counts)
    return sets


def judge_amc(path):
    """American Mineralogist files: a cell line ending in the symbol ('*' and
    an origin line: coordinates from that origin), a column line starting
    with 'atom', the atoms up to an empty line or one starting with '<'. The
    values stand under their column names (an occupancy may be left out); an
    occupancy left out means a whole atom, one of 0 an empty site."""
    text = [ln.rstrip() for ln in lines(path)]
    sets, n, i = {}, 0, 0
    cellline = re.compile(r"^\s*(\S+\s+){6}\*?\S+$")
    while i < len(text):
        ln = text[i]
        i += 1
        if not cellline.match(ln) or not all(isnumber(v) for v in ln.split()[:6]):
            continue
        cell = [float(v) for v in ln.split()[:6]]
        n += 1
        symbol = ln.split()[6]
        shift = np.zeros(3)
        if symbol.startswith("*"):
            symbol = symbol[1:]
            shift = np.array([number(v) for v in text[i].split()[:3]])
            i += 1
        header = [(m.end(), m.group(0).lower()) for m in re.finditer(r"\S+", text[i])]
        i += 1
        g = group(symbol, cell[3], cell[5])
        atoms, bad = [], None
        while i < len(text) and text[i].strip() and not text[i].strip().startswith("<"):
            row = list(re.finditer(r"\S+", text[i]))
            i += 1
            fields = {}
            for m in row[1:]:
                fields[min(header[1:], key=lambda h: abs(h[0] - m.end()))[1]] = m.group(0)
            try:
                xyz = np.array([number(fields[c]) for c in "xyz"]) + shift
                occ = number(fields["occ"]) if "occ" in fields else 1.0
            except (KeyError, ValueError):
                bad = text[i - 1].strip()
                break
            atoms.append((row[0].group(0), xyz, occ))
        if bad:
            sets[n] = Judgement(refuse="a value that is no number: " + bad)
        elif g is None:
            sets[n] = Judgement(refuse="space group '%s' unknown to gemmi" % symbol)
        else:
            unnamed = []
            atoms = labelled(atoms, unnamed)
            sets[n] = Judgement(expand(atoms, list(g.operations()), orthogonaliser(*cell)), unnamed=unnamed)
    return sets


# Schoenflies symbols that the Ravel ATOMS files of the tests use: gemmi's
# tables hold none.
SCHOENFLIES = {"C_3I^2": 148}


def atoms_keywords(path):
    """Ravel ATOMS input: keywords 'space' (the rest of its line, a
    Hermann-Mauguin or Schoenflies symbol), the cell ('a', 'b', 'c', 'alpha',
    'beta', 'gamma' anywhere on a line), 'shift' (an origin shift added to the
    coordinates) and the atom list after 'atom(s)': element, x, y, z
    (fractions allowed). Returns the symbol (None when not given), the cell
    values given by name, the shift and the atoms as (element, xyz, 1.0)."""
    cell = {}
    symbol, shift, atoms, inatoms = None, np.zeros(3), [], False
    for ln in lines(path):
        ln = re.split(r"[!#%]", ln)[0]
        words = ln.replace("=", " ").replace(",", " ").split()
        if not words:
            continue
        key = words[0].lower()
        if inatoms:
            if ln.strip().startswith("-"):
                break
            atoms.append((gemmi.Element(words[0]).name, [number(v) for v in words[1:4]], 1.0))
            continue
        if key == "title":
            continue
        if key in ("atom", "atoms"):
            inatoms = True
            continue
        if key == "space":
            symbol = " ".join(words[1:])
            continue
        if key == "shift":
            shift = np.array([number(v) for v in words[1:4]])
        for k in range(len(words) - 1):
            if words[k].lower() in ("a", "b", "c", "alpha", "beta", "gamma"):
                cell[words[k].lower()] = float(words[k + 1])
    return symbol, cell, shift, atoms


def atoms_group(symbol):
    """The gemmi group of an ATOMS 'space' symbol (Hermann-Mauguin or
    Schoenflies); None for one gemmi does not know."""
    if symbol.upper() in SCHOENFLIES:
        return gemmi.find_spacegroup_by_number(SCHOENFLIES[symbol.upper()])
    return group(symbol)


def atoms_cell(g, cell):
    """The edges and angles of an ATOMS cell in group g (None for no group):
    b and c default to a, the angles to 90, or gamma 120 in a hexagonal or
    trigonal group; an R group with alpha other than 90 is on rhombohedral
    axes (then the third value is True)."""
    a = cell["a"]
    hexagonal = g is not None and 143 <= g.number <= 194
    alpha = cell.get("alpha", 90.0)
    rhombohedral = g is not None and g.hm.startswith("R") and abs(alpha - 90) > 0.01
    abc = [a, a, a] if rhombohedral else [a, cell.get("b", a), cell.get("c", a)]
    angles = [alpha, alpha, alpha] if rhombohedral else [
        alpha, cell.get("beta", 90.0), cell.get("gamma", 120.0 if hexagonal else 90.0)]
    return abc, angles, rhombohedral


def judge_atoms(path):
    """Ravel ATOMS input (atoms_keywords, atoms_cell)."""
    symbol, cell, shift, atoms = atoms_keywords(path)
    g = atoms_group(symbol)
    abc, angles, rhombohedral = atoms_cell(g, cell)
    if g is None:
        return {1: Judgement(refuse="space group '%s' unknown to gemmi" % symbol)}
    if g.hm.startswith("R"):
        g = gemmi.find_spacegroup_by_name(g.hm + (":R" if rhombohedral else ":H"))
    # ATOMS takes the origin at the centre of symmetry (origin choice 2) in
    # the groups with two origins.
    g = gemmi.find_spacegroup_by_name(g.hm + ":2") or g
    atoms = [(el, np.array(xyz) + shift, occ) for el, xyz, occ in atoms]
    return {1: Judgement(expand(atoms, list(g.operations()), orthogonaliser(*abc, *angles)))}


def judge_wien2k(path):
    """A WIEN2K structure file lists every position of each atom (MULT
    lines) in the primitive cell of its lattice: the conventional cell holds
    them once per centring (F 4, B and C 2, R on hexagonal axes 3); the
    element is the nuclear charge 'Z:'."""
    text = lines(path)
    lattice = text[1][:4].strip()
    centring = {"F": 4, "B": 2, "CXY": 2, "CYZ": 2, "CXZ": 2}.get(lattice, 1)
    counts, mult = {}, 0
    for ln in text:
        m = re.search(r"MULT=\s*(\d+)", ln)
        if m:
            mult = int(m.group(1))
        m = re.search(r"Z:\s*([\d.]+)", ln)
        if m:
            add(counts, gemmi.Element(int(round(float(m.group(1))))).name, mult * centring)
    return {1: Judgement(counts)}


# FDAT entries: the operators as the file's symmetry record codes them and
# the line the atom records start on (0-based); atoms are records of 27
# characters: a label of 5 characters and three coordinates of 7 digits in
# units of 1e-5.
FDAT = {
    "ActaC57-1405_PtCl2As2_P21c.fdt": (["x,y,z", "1/2-x,1/2+y,1/2-z", "-x,-y,-z", "1/2+x,1/2-y,1/2+z"], 5),
    "ActaC57-1454_IIa_P21c.fdt": (["x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z", "x,1/2-y,1/2+z"], 5),
}


def judge_fdat(path):
    ops, first = FDAT[os.path.basename(path)]
    text = lines(path)
    cell = [int(text[1][k:k + 6]) / (10000 if k < 18 else 1000) for k in range(0, 36, 6)]
    atoms = []
    for ln in text[first:]:
        for k in range(0, len(ln.rstrip()), 27):
            rec = ln[k:k + 27]
            if len(rec) < 26 or not rec[:5].strip():
                continue
            xyz = [int(rec[5 + 7 * c:12 + 7 * c]) / 1e5 for c in range(3)]
            atoms.append((rec[:5].strip(), xyz, 1.0))
    unnamed = []
    atoms = labelled(atoms, unnamed)
    return {1: Judgement(expand(atoms, [op_of(o) for o in ops], orthogonaliser(*cell)), unnamed=unnamed)}


def ortep_cards(path, translation):
    """ORTEP instructions: the cell on line 2 (angles given as cosines when
    below 1.5), symmetry cards of three rows (a translation in columns 2-15
    and a matrix row in 16-24, repeated), the last marked by '1' in column 1;
    then atom card pairs: the label in columns 1-9, x, y, z in columns 28-54,
    the last pair marked by '1' in column 1 of its second card. Returns the
    cell (angles in degrees), the operators (each card's translations written
    by translation(t) into its text) and the atoms as (label, xyz, 1.0)."""
    text = lines(path)
    cell = [float(v) for v in text[1].split()[:6]]
    for k in range(3, 6):
        if abs(cell[k]) <= 1.5:
            cell[k] = math.degrees(math.acos(cell[k]))
    ops, i = [], 2
    while True:
        card = text[i].ljust(72)
        i += 1
        rows = []
        for r in range(3):
            f = card[24 * r:24 * r + 24]
            t = f[1 if r == 0 else 0:15].strip()
            rows.append((float(t) if t else 0.0, [int(f[15 + 3 * c:18 + 3 * c]) for c in range(3)]))
        terms = []
        for t, m in rows:
            term = "".join("%s%s" % ("+" if v > 0 else "-", "xyz"[c]) for c, v in enumerate(m) if v)
            if t:
                term += translation(t)
            terms.append(term)
        ops.append(op_of(",".join(terms)))
        if card[0] == "1":
            break
    atoms = []
    while i + 1 < len(text):
        first, second = text[i].ljust(54), text[i + 1]
        i += 2
        atoms.append((first[:9].replace(" ", ""), [float(first[27 + 9 * c:36 + 9 * c]) for c in range(3)], 1.0))
        if second[:1] == "1":
            break
    return cell, ops, atoms


def judge_ortep(path):
    """ORTEP instructions (ortep_cards), each translation as the nearest
    fraction of denominator up to 48. The element is the one the label names
    (label_elements)."""
    cell, ops, atoms = ortep_cards(path, lambda t: ("+" if t > 0 else "-") + str(Fraction(abs(t)).limit_denominator(48)))
    unnamed = []
    atoms = labelled(atoms, unnamed)
    return {1: Judgement(expand(atoms, ops, orthogonaliser(*cell)), unnamed=unnamed)}


# Small fixtures of our own in the formats no library reads: the group (a
# symbol or operator texts) and the atoms, as the file writes them.
ZINCITE = ("P 63 m c", [("Zn", (1 / 3, 2 / 3, 0)), ("O", (1 / 3, 2 / 3, 0.3819))], (3.2495, 3.2495, 5.2069, 90, 90, 120))
RUTILE = ("P 42/m n m", [("Ti", (0, 0, 0)), ("O", (0.3048, 0.3048, 0))], (4.5937, 4.5937, 2.9587, 90, 90, 90))
ROCKSALT = ("F m -3 m", [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))], (5.6402, 5.6402, 5.6402, 90, 90, 90))
HAND = {
    "icsd/zincite.ret": {1: ZINCITE},
    "icsd/zincite_dated.ret": {1: ZINCITE},
    "icsd/zincite.org": {1: ZINCITE},
    "icsd/zincite.can": {1: ZINCITE},
    "icsd/zincite.fnd": {1: ZINCITE},
    "icsd/two.ret": {1: ZINCITE, 2: RUTILE},
    "zincite.onx": {1: ZINCITE},
    "rocksalt_keywords.str": {1: ROCKSALT},
    "own/R-3m_rhombohedral_free.inp": {1: ("R -3 m:R", [("Bi", (0, 0, 0)), ("O", (0.1, 0.2, 0.3))],
                                           (5, 5, 5, 50, 50, 50))},
    "rocksalt_v44.str": {1: ROCKSALT},
    "rocksalt_v46.str": {1: ROCKSALT},
    "two_entries.fdt": {1: (["x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z", "x,1/2-y,1/2+z"], [("C", (0.1, 0.2, 0.3))],
                            (5, 6, 7, 90, 100, 90))},
    "three_sets.xtl": {
        1: (["x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z+1/2", "-x+1/2,-y+1/2,-z+1/2"], [("C", (0.1, 0.2, 0.3))],
            (5, 6, 7, 90, 90, 90)),
        2: ("P -1", [("O", (0.9, 0.5, 0.5)), ("O", (0.1, 0.2, 0.3))], (5.1, 6.1, 7.1, 80, 85, 95)),
        3: ("P 1 21/c 1", [("Fe", (0.1, 0.2, 0.3))], (5.2, 6.2, 7.2, 90, 100, 90))},
}


def judge_hand(rel):
    sets = {}
    for n, (grp, atoms, cell) in HAND[rel].items():
        ops = list(gemmi.find_spacegroup_by_name(grp).operations()) if isinstance(grp, str) else [
            op_of(o) for o in grp]
        sets[n] = Judgement(expand([(el, xyz, 1.0) for el, xyz in atoms], ops, orthogonaliser(*cell)))
    return sets


JUDGES = {"cif": judge_cif, "mcif": judge_cif, "pdb": judge_pdb, "ent": judge_pdb, "res": judge_shelx, "ins": judge_shelx,
          "exp": judge_gsas, "pcr": judge_fullprof, "amc": judge_amc, "inp": judge_atoms,
          "struct": judge_wien2k, "fdt": judge_fdat, "dat": judge_ortep}


def judge(name, path):
    """The judgement of each data set of a file (1 for the first)."""
    if name in HAND:
        return judge_hand(name)
    if name in FORMAT_OF:
        ext = next(e for e, c in CODES.items() if c == FORMAT_OF[name] and e in JUDGES)
        return JUDGES[ext](path)
    return JUDGES[path.rsplit(".", 1)[-1].lower()](path)


# ------------------------------------------------------------ the lists

WHOLE = "whole atoms"    # the judge's counts with each atom whole

# Differences on purpose and limits of the judges: file (":n" for data set n)
# -> (reason, what the program gives instead: element -> count, "refused"
# or WHOLE).
ON_PURPOSE = {
    "cif/codtools_8103382_Pna21_no_identity.cif": (
        "the file lists three operators of P n a 21 and leaves x,y,z out: the program reads the group they "
        "generate (four operators, as gemmi's GroupOps.add_missing_elements completes them and the file's "
        "symbol names) and says so; the judge expands with the three as listed",
        {"Al": 4, "H": 8, "Li": 4, "O": 20, "Si": 4}),
    "peers/cif/codtools_8103382.cif": (
        "the same file as cif/codtools_8103382_Pna21_no_identity.cif: three operators of P n a 21 without x,y,z, "
        "completed by the program to the group they generate and said; the judge expands with the three",
        {"Al": 4, "H": 8, "Li": 4, "O": 20, "Si": 4}),
    "peers/cif/codtools_adp_information.cif:6": (
        "the anisotropic loop has no U_13 and U_23 columns: the tensor of H is given in part, no tensor, and the "
        "atom is left out naming the field (a missing value is never read as 0); it is the block's only atom, so "
        "the block is refused; the judge reads the position alone", "refused"),
    "peers/cif/diffpy_customsg.cif": (
        "six of the twelve operators of P 63 m c under a name of the file's own: their products give six more, "
        "no group of the file's, and the program refuses the file naming them; the judge expands with the six",
        "refused"),
    "peers/cif/parsnip_example_file.cif": (
        "four operators listed for F m -3 m: their products give four more, no group of the file's, and the "
        "program refuses the file naming them; the judge expands with the four", "refused"),
    "peers/pdb/mda_conect_parsing.pdb": (
        "the same ATOM record of CE LYS B 39 given ten times, each of occupancy 1 (gemmi reads ten atoms at one "
        "point): ten whole atoms cannot stand at one place, and the program reads the record once and says that "
        "nine repeats were left out, as a row repeated in a CIF", {"C": 1}),
    "peers/pdb/mdtraj_blank_indexing.pdb": (
        "charges in the occupancy columns: OW's negative occupancy (-0.83) leaves it out, as the message says; "
        "gemmi reads it as a negative occupancy", {"H": 1.26}),
    "peers/pdb/mdtraj_chimera_indexing.pdb": (
        "as mdtraj_blank_indexing.pdb: OW's negative occupancy leaves it out", {"H": 2.52}),
    "peers/pdb/mdtraj_chimera_indexing_skip.pdb": (
        "as mdtraj_blank_indexing.pdb: OW's negative occupancy leaves it out", {"H": 1.68}),
    "peers/pdb/mdtraj_overflow_indexing.pdb": (
        "as mdtraj_blank_indexing.pdb: OW's negative occupancy leaves it out; the two waters whose residue number "
        "overflowed (****) repeat each other record for record, name, coordinates and occupancy 0.42: one atom "
        "listed again, as a CIF row given twice (said)", {"H": 1.68}),
    "peers/pdb/mdtraj_vmd_indexing.pdb": (
        "as mdtraj_blank_indexing.pdb: OW's negative occupancy leaves it out", {"H": 1.26}),
    "wide/fullprof/ybacud1a_Pmmm.pcr": (
        "CaB beside Ba is refined to occupancy -0.00283: a negative occupancy is none, and the reader leaves the "
        "atom out and says so; the judge counts it", {"Ba": 2.023, "Ca": 0.113, "Cu": 2.991, "O": 6.985, "Y": 0.887}),
    "peers/cif/crysfml08_testfile.cif:2": (
        "the judge cannot read the block (the atom loop names _atom_site_type_symbol twice); superspace "
        "operators (x,y,z,t,u,1) that the program does not parse",
        "refused"),
    "peers/pdb/pymol_helix_amber.pdb": (
        "no element columns and every name left-justified from column 13 (CA, HB1, CH3): the PDB alignment makes "
        "columns 13-14 the element (CA calcium, CD1 cadmium, NH1 nihonium), as gemmi reads them; names whose "
        "two letters name none (HB1, CB, CH3) give neither gemmi nor the program an element, and the program says "
        "so", {"?": 151, "C": 25, "Ca": 23, "Cd": 17, "Ce": 11, "H": 67, "He": 17, "Hg": 15, "N": 25, "Nd": 4,
               "Ne": 6, "Nh": 2, "O": 25, "Og": 2, "Sg": 2}),
    "peers/pdb/chemfiles_model.pdb": (
        "as pymol_helix_amber.pdb: names left-justified from column 13 without element columns; gemmi and the "
        "program read columns 13-14 alike (CA calcium) and give the names of no element (CB, CG) none; the first "
        "of its two models", {"?": 702, "C": 277, "Ca": 277, "Cd": 218, "Ce": 87, "N": 277, "Nd": 13, "Ne": 35,
                              "Nh": 28, "O": 277, "Og": 26, "Sg": 6}),
    "peers/pdb/mdtraj_bpti.pdb": (
        "old hydrogen names shifted one column right (' 1HB': the digit in column 14) and no element columns: by "
        "the PDB alignment they name no element, for gemmi as for the program, which says so",
        {"?": 115, "C": 284, "H": 323, "N": 84, "O": 79, "S": 7}),
    "peers/pdb/mdtraj_GG-tip4pew.pdb": (
        "the massless sites of TIP4P water (MW, element column M) are no element: imported without one, as the "
        "message says", {"?": 740, "C": 6, "H": 1491, "N": 3, "O": 743}),
    "peers/pdb/mdtraj_imatinib.pdb": (
        "element columns that name no element (Xx): gemmi gives those atoms none; the program reads their names "
        "by the PDB alignment (N, C1 carbon); the columns that do name one (Ca, Nb) stand",
        {"C": 10, "Ca": 19, "H": 31, "N": 4, "Nb": 3, "O": 1}),
    "peers/pdb/mdtraj_pdb_repeatbond.pdb": (
        "as mdtraj_imatinib.pdb: the element column Xx names none, the name N gives nitrogen", {"N": 1, "O": 1}),
    "peers/pdb/chemfiles_end-endmdl.pdb": (
        "atoms named and typed A, B, C, D, F (a reader's test of records): A is no element for any reader and is "
        "imported without one, as the message says; the first of its two models", {"?": 1, "B": 1, "C": 1, "D": 1}),
    "peers/pdb/chemfiles_insertion-code.pdb": (
        "as chemfiles_end-endmdl.pdb: the atom typed A has no element", {"?": 1, "B": 1, "C": 1, "D": 1}),
    "peers/mmcif/pymmcif_ADH041.cif": (
        "no type symbols: neither gemmi nor the program reads an element from the atom names (label_atom_id): "
        "the 164 atoms are imported without one, as the message says", {"?": 164}),
    "Tuzlaite_P21c.amc": (
        "hydroxyl oxygens labelled OH7 to OH13: gemmi reads no element from OH and pymatgen's rule takes it for "
        "a group; the program reads the label's first letter, oxygen",
        {"B": 20, "Ca": 4, "H": 32, "Na": 4, "O": 52}),
    "hcp_P63mmc_24ops.dat": (
        "markers of a packing drawing, no atoms (c2Peak, a2 Pit, g6Pass): a2Pit and g6Pass begin with no "
        "element symbol, no reference reader gives them one and the program imports them without one and says "
        "so; the others read as the element of their first letter", {"?": 8, "B": 2, "C": 2, "D": 2, "F": 4,
                                                                      "H": 6, "K": 12}),
    "xenate_K4XeO6_Pbc21.dat": (
        "an atom card without a label (the drawing's origin) names no element: imported without one; the water "
        "oxygens labelled W1 to W9 read as tungsten for every reader", {"?": 4, "K": 16, "O": 28, "W": 36,
                                                                          "Xe": 4}),
    "peers/cif/codtools_1000002-test-symop.cif": (
        "the rows labelled max and min (no type symbols) name no element for any reader: imported without one, "
        "as the message says", {"?": 8, "C": 12, "D": 12, "O": 28, "Sr": 4}),
    "peers/shelx/mofchecker_paddlewheel_cn5.res": (
        "no SHELX file (one line naming another project's test file and three numbers): neither the judge nor "
        "the program reads it", "refused"),
    "peers/shelx/spotlight_bt1demo.ins": (
        "no SHELX file (a GSAS instrument parameter file, INS records): neither the judge nor the program reads "
        "it", "refused"),
    "peers/fullprof/cfml_tmpl_one_bank.pcr": (
        "a control file of five patterns (NPATT): the reader reads files of one pattern and refuses this one by "
        "name", "refused"),
    "peers/wien2k/w2kpy_PrAlGe_test.struct": (
        "another program's layout (no ATOM lines): refused, the message names the missing ATOM line", "refused"),
    "peers/wien2k/w2kpy_Si_test.struct": (
        "another program's layout (no ATOM lines): refused, the message names the missing ATOM line", "refused"),
    "peers/wien2k/wien2kgen_Cu.struct": (
        "written by a generator off the format's columns (lattice 'H' for an F-centred cell, free-format "
        "numbers): refused at the line the reader cannot read", "refused"),
    "peers/wien2k/wien2kgen_Fe.struct": (
        "written by a generator off the format's columns: refused at the line the reader cannot read", "refused"),
    "peers/wien2k/wien2kgen_Si.struct": (
        "written by a generator off the format's columns: the cell is not in its columns, refused naming it",
        "refused"),
    "peers/wien2k/wien2kgen_case_minimal.struct": (
        "a generator's minimal fixture in no WIEN2K layout: refused at the line the reader cannot read", "refused"),
    "peers/shelx/gsas2_205c-tof.res": (
        "no SHELX file (a report template of '#' lines): neither the judge nor the program reads it", "refused"),
    "peers/cif/diffpy_LiCl-bad.cif": (
        "the judge cannot read the file (an unterminated quoted string that the program reads as a word)",
        {"Cl": 4, "Li": 4}),
    "peers/cif/fcif_twin4.cif": (
        "the judge cannot read the file (an unterminated quoted string that the program reads as a word)",
        {"C": 46, "H": 42, "N": 2, "O": 2}),
    "peers/cif/jsmol_k04041.cif": (
        "the judge cannot read the file (an unterminated quoted string that the program reads as a word)",
        {"C": 192, "H": 256, "O": 32, "Si": 8}),
    "peers/cif/jsmol_troilite.cif": (
        "the judge cannot read the file (an unterminated quoted string that the program reads as a word)",
        {"Fe": 12, "S": 12}),
    "peers/cif/parsnip_INTENTIONALLY_BAD_CIF.cif": (
        "a broken file on purpose: gemmi refuses it, and so does the program", "refused"),
    "peers/mmcif/pymmcif_1bna-errors.cif": (
        "a broken file on purpose (a loop of the wrong number of values): gemmi refuses it, and so does the "
        "program", "refused"),
    "IB3_H3OSbF6_Ib3_aniso.EXP": (
        "the old symbol 'I b 3' (the judge reads it as I a -3) is not in the program's symbol table and "
        "the phase lists no operators: the import is refused with a message naming the symbol",
        "refused"),
    "own/unknown_symbol_tabs.pcr": (
        "tabs in the symbol 'P<tab>n<tab>m<tab>a' expand to column stops that push its last letter "
        "out of the 20-column symbol field: the reader refuses the phase and names what it read",
        "refused"),
    "wide/ortep/norbornanone_P21n_cosines.dat": (
        "an ORTEP card has no element field: the label HO2 reads as holmium by its first two letters (gemmi "
        "the same), but HO2 lies 0.96 A from O2, where no holmium can stand (gemmi's covalent radii, 1.92 + "
        "0.66 A); the program takes the hydrogen of the first letter and says so",
        {"?": 2, "C": 52, "H": 56, "O": 8}),
    "hyox3h_Y_oxalate_aniso_beta.dat": (
        "a drawing of a disordered D5O2+ ion: both orientations (H1-H3, O5 and their starred copies) on ORTEP "
        "cards, which carry no occupancy, so each whole (the physical judge lists them as the file's own); the "
        "program keeps the file's atoms but H1*, 0.22 A from an image of H1, which it takes for its repeat",
        {"C": 16, "H": 44, "O": 56, "Y": 4}),
    "peers/cif/codtools_1000002-unknown-atom-type.cif": (
        "as codtools_1000002-test-symop.cif: the rows labelled max and min (no type symbols) name no element for "
        "any reader: imported without one, as the message says", {"?": 8, "C": 12, "D": 12, "O": 28, "Sr": 4}),
    "peers/cif/codtools_2100831-incomplete-unit-cell-info.cif": (
        "a test of a file without all of its cell: N(4) and O(2) given at one place, O(3) 0.04 A from its own "
        "image and O(1) 0.05 A from an image of N(5), each whole (gemmi the same; the physical judge lists them "
        "as the file's own): the program keeps the file's rows, a place the judge lets hold one atom",
        {"Cl": 8, "Co": 4, "H": 72, "N": 32, "O": 20}),
    "peers/cif/codtools_2201319-numeric_field_w_non-numeric-value.cif": (
        "a test of a numeric item holding text: _cell_length_a '1/4' is no number, the import is refused naming "
        "it (the judge's reading takes the fraction)", "refused"),
    "peers/cif/codtools_7106028-temerature-not-important.cif": (
        "the note on the disorder groups left out names the first ten and ends with '...': the judge cannot "
        "make the file without the rest (assembly 5, groups 2 and 4: 20 atoms of the 59 said)",
        {"B": 16, "C": 994.736, "F": 294.048, "H": 803.04, "Ir": 16, "N": 32}),
    "peers/cif/codtools_9002547.cif": (
        "rows labelled Dw, Dwa, Dd, Dda without type symbols (the deuterium of a neutron study): gemmi and "
        "pymatgen name no element, the program reads the label's D", {"Al": 7.76, "Ca": 4, "D": 16, "Fe": 0.24,
                                                                       "O": 40, "Si": 8}),
    "peers/cif/codtools_9002551.cif": (
        "as codtools_9002547.cif: the labels Dw and Dd read as deuterium by the program alone",
        {"Al": 7.76, "Ca": 4, "D": 16, "Fe": 0.24, "O": 40, "Si": 8}),
    "peers/cif/codtools_amcsd_01791.cif": (
        "the water hydrogens HwL and HwR, both whole, 0.27 A apart (gemmi the same; the physical judge lists "
        "them as the file's own): the program keeps the file's rows", {"H": 32, "Mn": 8, "O": 40, "Si": 8,
                                                                        "Sr": 4}),
    "peers/cif/codtools_sgb_2102163.cif": (
        "a twelve-fold disordered molecule in R -3 m written at full occupancy: C103 0.40 A from its mirror "
        "image, C105, C119, C120 and others 0.4-0.8 A apart, all whole (gemmi the same; the physical judge lists "
        "them as the file's own); the program takes the images of C112 (0.027 A) and C115 (0.17 A) as one "
        "position each and keeps the other rows", {"C": 558, "H": 72, "O": 18}),
    "peers/cif/codtools_sgb_2102164.cif": (
        "as codtools_sgb_2102163.cif (C103 0.41 A from its image)", {"C": 558, "H": 72, "O": 18}),
    "peers/cif/codtools_sgb_2102165.cif": (
        "as codtools_sgb_2102163.cif (C103 0.44 A from its image)", {"C": 558, "H": 72, "O": 18}),
    "peers/cif/codtools_sgb_2102166.cif": (
        "as codtools_sgb_2102163.cif (C103 0.45 A from its image)", {"C": 558, "H": 72, "O": 18}),
    "peers/cif/mofchecker_PADHIM_clean.cif": (
        "a checker's fixture of overlapping linkers: C 0.69 A from C, whole (gemmi the same; the physical judge "
        "lists them as the file's own)", {"Ba": 8, "C": 160, "H": 160}),
    "peers/cif/mofchecker_RUYGEZ_clean.cif": (
        "a checker's fixture of overlapping atoms: H 0.29 A apart, C, O, whole (gemmi the same; the physical "
        "judge lists them as the file's own)", {"C": 92, "H": 48, "O": 36, "Zn": 12}),
    "peers/cif/mofchecker_ZUSNOS_clean.cif": (
        "a checker's fixture: C 0.61 A from C, whole (gemmi the same; the physical judge lists them as the "
        "file's own)", {"C": 560, "Cu": 48, "H": 264, "O": 208}),
    "peers/cif/parsnip_B-IncStrDb_Ccmm.cif": (
        "the average structure of a modulated crystal: O(1) 0.65 A from its own image, whole (gemmi the same; "
        "the physical judge lists it as the file's own); the images of Mo, 0.16 A apart, are one position",
        {"K": 12, "Mo": 4, "O": 32}),
    "peers/mmcif/pymol_1hbb_pdbx_seq_one_letter_code-ins.cif": (
        "an atom loop of Cartesian coordinates without the record column (group_PDB) or a model number: gemmi "
        "builds no model from it, the program reads every row as an atom of a molecule",
        {"C": 128, "N": 34, "O": 42, "S": 1}),
    "peers/mmcif/pymol_sia-alt-id.cif": (
        "as pymol_1hbb_pdbx_seq_one_letter_code-ins.cif: a loop of 20 rows of Cartesian atoms without chain, "
        "model or occupancy columns that gemmi builds no model from", {"C": 11, "N": 1, "O": 8}),
    "peers/pdb/mda_RANDOM_WALK_TOPO.pdb": (
        "one hundred markers named X (no element for any reader): imported without one, as the message says",
        {"?": 100}),
    "peers/pdb/mda_adk_closed.pdb": (
        "as pymol_helix_amber.pdb: names left-justified from column 13 without element columns; gemmi and the "
        "program read columns 13-14 alike (CA calcium) and give the names of no element (CB, HA) none",
        {"?": 1559, "C": 214, "Ca": 214, "Cd": 140, "Ce": 51, "H": 389, "He": 94, "Hg": 179, "N": 214,
         "Nd": 7, "Ne": 24, "Nh": 26, "O": 213, "Og": 16, "Sg": 1}),
    "peers/pdb/mda_adk_open.pdb": (
        "as mda_adk_closed.pdb", {"?": 1559, "C": 214, "Ca": 214, "Cd": 140, "Ce": 51, "H": 389, "He": 94,
                                  "Hg": 179, "N": 214, "Nd": 7, "Ne": 24, "Nh": 26, "O": 213, "Og": 16, "Sg": 1}),
    "peers/pdb/mda_nucl_res.pdb": (
        "a fixture of residue names: the CA atoms of 35 residues all at one point (gemmi reads 39 Ca): a site "
        "holds at most ten occupants, the 25 beyond them are left out and said", {"Ca": 14}),
    "peers/pdb/mda_varying_occ_tmp.pdb": (
        "the second atom of model 1 has no occupancy columns (the line ends before column 55): gemmi reads "
        "occupancy 0, the program a whole atom, as a file without occupancies means", {"N": 2}),
    "peers/pdb/ngl_AIP-build-2-Nr3-Charge-renum.pdb": (
        "as mdtraj_bpti.pdb: old hydrogen names shifted one column right (1HD, 2HB) and no element columns: by "
        "the PDB alignment they name no element, for gemmi as for the program, which says so",
        {"?": 34, "C": 43, "H": 29, "N": 12, "O": 12}),
    "peers/pdb/parmed_ace-ALA-nme.pdb": (
        "no occupancy columns (the lines end at column 54): gemmi reads occupancy 0, the program whole atoms, as "
        "a file without occupancies means", {"C": 6, "H": 12, "N": 2, "O": 2}),
    "peers/pdb/parmed_ace-ASP-nme.pdb": (
        "as parmed_ace-ALA-nme.pdb: no occupancy columns", {"C": 7, "H": 11, "N": 2, "O": 4}),
    "peers/pdb/pymol_odd01.pdb": (
        "a fixture of odd atom names (ABCD, LMN, XYZ, OA22): gemmi names no element for them; the program reads "
        "the PDB alignment's columns 13-14 (AC actinium, CA calcium) and says the ones of none",
        {"Ac": 1, "C": 2, "Ca": 1, "H": 5, "N": 2, "O": 6, "P": 1}),
    "peers/shelx/dsr_tests_p21c.res": (
        "the judge cannot read the file (cctbx stops at an atom whose SFAC number lies beyond the SFAC list)",
        {"Al": 4, "C": 128.895, "F": 128.013, "Ga": 4, "H": 96, "O": 14.224}),
    "peers/shelx/shelxfile_test-sdm1.res": (
        "riding hydrogens of neighbouring groups 0.52 A apart, whole (cctbx the same; the physical judge lists "
        "them as the file's own)", {"C": 56, "Cl": 2, "H": 111, "N": 6.333, "P": 6}),
    "wide/own/cif_coordinates_outside_cell.cif": (
        "a fixture of a reader: made-up C1 0.46 A from C2 and C4 0.63 A from C5, whole (gemmi the same; the "
        "physical judge lists them as the fixture's own)", {"C": 20}),
    "avogadro/zeolites/VSV.cif": (
        "the file's 32 operators put T2 0.43 A from its own image, whole (gemmi the same; the physical judge "
        "lists it as the file's own)", {"O": 104, "Si": 64}),
}

# Data sets the program offers that no judge reads: file:n -> why.
UNJUDGED_SETS = {
    "two_entries.fdt:2": "the second entry, of the FDAT record layouts the reader's own tests check, has no "
                         "judge",
}

# Known faults of the program, to be mended: file -> (diagnosis, what the
# program gives today: element -> count or "refused", what the mended
# program gives: "judge", or "judge or refused" where a refusal that names the
# problem is as sound). An entry the program has mended is reported (remove
# it); any other result fails the test.
KNOWN_FAULTS = {
    "peers/shelx/dsr_p21c_step2.ins": (
        "C3 and C4 of PART 2 -21 (site factor 0.5 each, relative to the general position) stand at the origin, a "
        "centre of symmetry of two positions over the general position's four: each fills the site (1.0), the "
        "two together overfill it, and the judge keeps one C there (2 per cell); the program adds their site "
        "factors (0.5 + 0.5, no more than one) before the cell is expanded, keeps both as parts of one site "
        "(the 'Occupancy above one' note names them) and gives 4: C 136 where the file gives 134. (O1 and C1 "
        "of PART 1 and PART 2 at one place, 0.5 each, are now both kept: O 16 as the file gives)",
        {"Al": 4, "C": 136, "F": 128, "Ga": 4, "H": 96, "O": 16}, "judge"),
}


# ------------------------------------------------------------- the run

def structure_files():
    """(name, path, format code): every structure file (by its extension) of
    the formats tests' data folder and of the other tests' data folders, then
    every CIF of the crystal library."""
    files = []
    for top, dirs, _ in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d != "fuzz"]
        if os.path.basename(top) != "data" or os.path.basename(os.path.dirname(top)) != "tests":
            continue
        for folder, _, names in os.walk(top):
            for f in names:
                ext = f.rsplit(".", 1)[-1].lower()
                path = os.path.join(folder, f)
                base = DATA if path.startswith(DATA + os.sep) else ROOT
                rel = os.path.relpath(path, base)
                if ext in CODES or rel in FORMAT_OF:
                    files.append((rel, path, FORMAT_OF.get(rel, CODES.get(ext))))
    files.sort()
    if not os.path.isdir(LIBRARY):
        sys.exit("The crystal library of libavogadro-data is missing (%s): install it (scripts/deps.sh)" % LIBRARY)
    lib = []
    for folder, _, names in os.walk(LIBRARY):
        for f in names:
            if f.endswith(".cif"):
                path = os.path.join(folder, f)
                lib.append(("avogadro/" + os.path.relpath(path, LIBRARY), path, 3))
    return files + sorted(lib)


def parse_counts(text):
    counts = {}
    for item in filter(None, text.split(",")):
        el, n = item.split("=")
        counts[el] = float(n)
    return counts


def same(a, b):
    """Whether the program's counts a are the judge's b: within TOL of the
    least and the most b allows (Counts), or of b's count."""
    hi = getattr(b, "hi", b)
    return all(b.get(e, 0) - TOL <= a.get(e, 0) <= hi.get(e, 0) + TOL for e in set(a) | set(b))


def show(counts):
    if counts == "refused":
        return "refused"
    hi = getattr(counts, "hi", counts)

    def one(e):
        if abs(hi.get(e, 0) - counts[e]) > 1e-9:
            return "%s %.3f-%.3f" % (e, counts[e], hi.get(e, 0))
        return "%s %.3f" % (e, counts[e])
    return " ".join(one(e) for e in sorted(counts) if abs(counts[e]) > 1e-9 or abs(hi.get(e, 0)) > 1e-9) \
        or "nothing"


def gives(result, counts):
    """Whether the program's result (element -> count, or "refused") is what
    counts says."""
    if counts == "refused" or result == "refused":
        return counts == result
    return same(result, counts)


def cores():
    """The cores this process may run on."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


def judgeone(item):
    """The judgements of one file; a judge that cannot read the file gives a
    judgement without counts that names its error."""
    name, path, code = item
    try:
        return name, path, code, judge(name, path)
    except Exception as e:  # noqa: BLE001 -- any failure of a judge is reported per file
        return name, path, code, {1: Judgement(nojudge="%s: %s" % (type(e).__name__, e), judgefails=True)}


def importall(program, args, options=()):
    """The program's line for each argument, the arguments shared out among
    one process per core (round robin, so that the large files spread)."""
    workers = max(1, min(len(args), cores()))
    runs = [subprocess.Popen([program] + list(options) + args[k::workers], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, errors="replace") for k in range(workers)]
    out = [None] * len(args)
    for k, run in enumerate(runs):
        stdout, stderr = run.communicate()
        # One line per argument, ended by a line feed alone: the fields may
        # hold the separators 0x1e and 0x1f, which splitlines would split at.
        lines_k = stdout.split("\n")[:-1]
        mine = args[k::workers]
        if run.returncode != 0 or len(lines_k) != len(mine):
            crashed = mine[len(lines_k)] if len(lines_k) < len(mine) else "?"
            sys.exit("%s ended with status %d on %s after %d of its %d imports: %s"
                     % (program, run.returncode, crashed, len(lines_k), len(mine), stderr[-400:]))
        out[k::workers] = lines_k
    return out


# The settings of "Atom type numbers from:" the table runs under: the
# program's default (Label) and Type, each with the program's other defaults.
SETTINGS = (("label", ()), ("type", ("--type",)))


def listed(key, setting, table):
    """The entry of table for key under setting: "key@setting" where the two
    settings differ, else "key"."""
    return table.get("%s@%s" % (key, setting), table.get(key))


def main():
    table = tableruns.Table(sys.argv[1:], "cell content")
    program = table.argv[0]
    files = structure_files()
    if table.replaying:
        table.replay([f[1] for f in files], lambda _, options, args: (importall(program, args, options), {}))
    started = time.time()
    cases = []  # (key, file name, path, code, data set, judgement)
    with concurrent.futures.ProcessPoolExecutor(max_workers=cores()) as pool:
        for name, path, code, sets in pool.map(judgeone, files, chunksize=4):
            for n, j in sorted(sets.items()):
                cases.append((name if n == 1 else "%s:%d" % (name, n), name, path, code, n, j))
    judging = time.time()
    args = ["%d:%d:%s" % (code, n, path) for _, _, path, code, n, _ in cases]
    outs = {setting: table.ran("import", options, args, importall(program, args, options))
            for setting, options in SETTINGS}
    table.keep([f[1] for f in files])
    failures, agree, nojudge, knownfaults, mended = [], 0, [], 0, []
    offered_unjudged, used = set(), set()
    judged_sets = {}
    for (key, name, path, code, n, j) in cases:
        judged_sets.setdefault(name, set()).add(n)
    for setting, _ in SETTINGS:
        for (key, name, path, code, n, j), line in zip(cases, outs[setting]):
            f = line.split("\t")
            result = parse_counts(f[6]) if f[2] == "1" else "refused"
            offered, dataset, said = int(f[3]), f[7], f[8]
            tag = "%s [%s]" % (key, setting)
            purpose = listed(key, setting, ON_PURPOSE)
            if purpose is not None:
                used.add("%s@%s" % (key, setting) if "%s@%s" % (key, setting) in ON_PURPOSE else key)
            # Data sets the program offers that no judge reads: listed, or a
            # fault (the chooser would offer data sets the file does not hold).
            if n == 1:
                for extra in range(1, offered + 1):
                    if extra in judged_sets[name]:
                        continue
                    unjudged = "%s:%d" % (name, extra)
                    if unjudged in UNJUDGED_SETS:
                        offered_unjudged.add(unjudged)
                        nojudge.append("%s: %s" % (unjudged, UNJUDGED_SETS[unjudged]))
                    else:
                        failures.append("%s: the program offers data set %d of %d, which no judge reads"
                                        % (tag, extra, offered))
            if j.judgefails or (j.nojudge and purpose is not None):
                if purpose is None:
                    failures.append("%s: the judge cannot read the file (%s); the program gives %s"
                                    % (tag, j.nojudge[:300], show(result)))
                elif not gives(result, purpose[1]):
                    failures.append("%s: listed as unreadable to the judge (%s), the program gives %s now"
                                    % (tag, purpose[0], show(result)))
                else:
                    nojudge.append("%s: %s (the program: %s)" % (tag, purpose[0], show(result)))
                continue
            if j.nojudge:
                nojudge.append("%s: %s (the program: %s)" % (tag, j.nojudge, show(result)))
                continue
            expected, why = ("refused" if j.refuse else j.counts), j.refuse or ""
            left = groups_left_out(said) if j.rows and not j.refuse else set()
            if left:
                # The groups the program says it left out: the file without them.
                expected = without_groups(j, left)
                why = "without the disorder groups the program names: %s" % ", ".join(
                    "%s%d" % (a + ":" if a else "", g) for a, g in sorted(left))
            if purpose is not None:
                if not j.nojudge and not j.unnamed and gives(result, expected) and \
                        (purpose[1] != WHOLE or not gives(result, j.whole)):
                    failures.append("%s: listed in ON_PURPOSE (%s), the judge agrees with the program (%s): remove it"
                                    % (tag, purpose[0][:120], show(result)))
                why, expected = purpose
                expected = {WHOLE: j.whole}.get(expected, expected) \
                    if isinstance(expected, str) else expected
            elif j.unnamed:
                # No reference reader gives these atoms an element: what the
                # program makes of them has no judge, and the file is listed.
                failures.append("%s: no reference reader gives an element for %s; list the file in ON_PURPOSE "
                                "with what the program gives: %s" % (tag, ", ".join(j.unnamed[:12]), show(result)))
                continue
            fault = listed(key, setting, KNOWN_FAULTS)
            if fault is not None:
                knownfaults += 1
                diagnosis, today, mend = fault
                if gives(result, expected) or ("refused" in mend and result == "refused"):
                    mended.append(tag)
                elif not gives(result, today):
                    failures.append("%s: listed as a known fault (%s), the program gives %s now\n    judge   %s"
                                    % (tag, diagnosis, show(result), show(expected)))
            elif gives(result, expected):
                agree += 1
            else:
                failures.append("%s:\n    program %s\n    judge   %s%s\n    data set: %s\n    messages: %s"
                                % (tag, show(result), show(expected), " (%s)" % why if why else "", dataset,
                                   said[:400]))
    print("%d imports of %d files under %d settings: %d agree with the judge, %d listed as known faults, "
          "%d without a judge" % (len(cases), len(judged_sets), len(SETTINGS), agree, knownfaults, len(nojudge)))
    print("judges %.1f s, imports %.1f s" % (judging - started, time.time() - judging))
    for line in nojudge:
        print("no judge: " + line)
    for key in mended:
        print("MENDED (remove it from KNOWN_FAULTS): " + key)
    for line in failures:
        print("DIFFERS: " + line)
    keys = {c[0] for c in cases}
    stale = [k for k in list(ON_PURPOSE) + list(KNOWN_FAULTS) if k.split("@")[0] not in keys]
    stale += [k for k in ON_PURPOSE if k.split("@")[0] in keys and k not in used]
    stale += [k for k in UNJUDGED_SETS if k not in offered_unjudged]
    for key in stale:
        print("LISTED BUT NOT FOUND: " + key)
    sys.exit(1 if failures or stale else 0)


if __name__ == "__main__":
    main()
