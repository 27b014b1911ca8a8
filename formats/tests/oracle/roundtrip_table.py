#!/usr/bin/python3
"""Every structure file of the cell-content net (cell_content.py) that the
program imports, written by every writer and read back.

formats_roundtrip (the path named as the first argument) imports each file
as the command line imports it, writes data set 0 with every writer under the
default export options and reads each export back with the program's own
reader; it prints what the unit cell holds before and after. This script
compares the two and reads the exports with outside readers where they read
the format:

- CIF: gemmi (the cell, the operator loop and the atom sites, expanded
  here), cctbx (iotbx.cif: its cell, its space group and its expansion to
  P 1) and pymatgen (CifParser: the cell and the sites of its structure);
- SHELX: cctbx (iotbx.shelx, expanded to P 1);
- free-form input, DBWS, LHPM, ICSD RETRIEVE, CAN/SND and Original, RIETAN,
  GSAS, FULLPROF, ORTEP and Ravel ATOMS: the readers of export_judges.py,
  each built from the format's definition and the documented behaviour of
  its own programs (GSAS's space-group routine ported from GSAS-II's
  sources for GSAS and, with the setting code after ':' passed over, for
  DBWS and LHPM; ICSD's setting letters; the column order ORFFE reads of a
  RIETAN file; CrysFML's names for FULLPROF), never from the program's
  readers: the cell, the group with its axes and origin, and each element's
  places with their occupancies, as for CIF (the occupancy relative to the
  general position of DBWS, LHPM, RIETAN and FULLPROF, the site occupancy of
  GSAS, RETRIEVE and Original, whole atoms in free-form, CAN/SND, ORTEP and
  ATOMS files).

A FULLPROF export is a phase block, which no reader reads alone: the program
puts it into a whole control file (the ceria control file of the readers'
tests, its phase and cell line replaced by the block's, and FULLPROF's column
heading before the phase flags), and the program's reader and the FULLPROF
judge read that file.

Every import, the first and each read-back, takes the program's default
settings, as a new user has them, under each setting of "Atom type numbers
from:": Label (the default) and Type. Under Type a file is written and judged
again only where its import or a read-back differs from the one under Label.
The export options are the defaults.

What is compared: the cell (edges within 1e-4 of their value, angles within
1e-3 degree), the group with its origin (the operators, translations modulo
one), and the unit cell's content: each element's places with their
occupancies. Positions of one element closer than SAME angstroms (or a chain
of such) are one place, whose occupancy is their sum when they are parts of
one site, as the net counts them, in what the program held and in what is
read back alike; two places match when a position of each lies within
POSTOL angstroms of the other, two occupancies within OCCTOL. The Cartesian
atoms of a molecule, which the program holds in a cell of 1 angstrom in P 1,
are compared atom by atom to 0.001 angstrom (and not by the judges that
count, for which atoms whole angstroms apart are one). cctbx and pymatgen
take positions within TOLERANCE of the longest edge for one.

A writer may write no file when the format cannot name the set's group or
cannot number its atoms (its one message names the format); it may write a
file that changes the crystal only where its one message before the file
says what the format cannot hold and what was changed: occupancies written
as whole atoms (the message says "written as fully occupied"), further
occupants of a site left out ("first element only"), the atoms moved to
origin choice 2 or to a program's own origin ("the atoms are moved by": the
read-back is then compared with the original moved by the shift that takes
its group to the one read back), a molecule's atoms that coincide in the cell
of 1 angstrom, and a layer's or chain's atoms repeated along the axis it has
no repeat along. A written export says nothing else: no second message and no
report of the program's own (questions aside). Any other difference fails the test
unless LISTED gives its reason or KNOWN_FAULTS names it as a fault of a
writer still to be mended; an entry of either that no longer differs fails
too (remove it). The judges run in a pool of
processes and the program in one process per core. "--shard K/N" after the
program's path takes the K-th of N parts of the files (ctest runs the parts
side by side); a further argument keeps only the data sets whose key holds
it. With --record FOLDER (the normal build) the program's lines and a digest of
every export are kept there; with --replay FOLDER (the sanitizer build) no
judge runs, and the program must print the same lines and write the same
files, byte for byte (tableruns.py).
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components
from scipy.spatial import cKDTree

import gemmi
from cctbx import xray
from pymatgen.io.cif import CifParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cell_content as net  # noqa: E402  (the net's files, judges and helpers)
import export_judges as ej  # noqa: E402  (the judges of the formats the net does not read)
import tableruns  # noqa: E402  (the normal build's record, the sanitizer build's replay)

SAME = net.SAME     # angstroms: positions of one element this close are one
POSTOL = 0.01       # angstroms between a position and its read-back
OCCTOL = 0.0025     # occupancy per position (5 decimals of a value per general position)
# pymatgen's reading of a CIF grows with the square of its positions: it
# reads the exports of the sets of up to this many positions.
PYMATGEN_MOST = 2000

CIF, SHELX, ORTEP, GSAS, FULLPROF, RAVEL = 3, 2, 9, 12, 14, 20
FREE, DBWS, LHPM, RETRIEVE, CANSND, ORIGINAL, RIETAN = 0, 4, 5, 6, 7, 8, 11

# (file key, format code) -> why the export differs; the file key as the net
# names a data set ("name" or "name:n").
NO_ELEMENT = ("atoms of no known element (markers of a drawing program, atoms whose names and element columns "
              "name none) are written with the scattering type X, which cctbx does not know")
CELL_SHAPE = ("the library's cell does not have the shape its group needs: cctbx refuses the pair, as it refuses "
              "the library's own file")
NOT_EQUAL = ("a rhombohedral cell whose angles differ by up to 0.1 degree (the program takes R groups on such a "
             "cell): cctbx makes the angles equal before it expands the atoms; the file holds the program's cell")
HALF_NEAR = ("atoms of a half or less a few hundredths of an angstrom from their images across a symmetry element "
             "(parts of a disorder about it) are written whole, as the writer says (the format holds no "
             "occupancy); read back, their whole images cannot both stand and are one position")
LISTED = {
    **{(f, c): NOT_EQUAL for f in ("own/R-3m_angles_0.1_apart.amc", "own/R-3m_angles_0.1_apart.cif",
                                   "own/R-3m_angles_apart_rhombohedral.cif") for c in (SHELX, CIF)},
    **{(f, RAVEL): ("a rhombohedral cell whose angles differ by up to 0.1 degree (the program takes R groups on "
                    "such a cell): ATOMS takes alpha for all three angles of a rhombohedral cell; the file holds "
                    "the program's cell")
       for f in ("own/R-3m_angles_0.1_apart.amc", "own/R-3m_angles_0.1_apart.cif",
                 "own/R-3m_angles_apart_rhombohedral.cif")},
    **{(f, c): CELL_SHAPE for f in ("avogadro/carbides/W2C.cif", "avogadro/elements/In-Indium.cif",
                                    "avogadro/oxides/WO2.cif") for c in (SHELX, CIF)},
    **{(f, SHELX): NO_ELEMENT for f in ("hcp_P63mmc_24ops.dat", "wide/ortep/norbornanone_P21n_cosines.dat",
                                        "peers/cif/codtools_1000002-test-symop.cif", "xenate_K4XeO6_Pbc21.dat",
                                        "peers/cif/codtools_1000002-unknown-atom-type.cif",
                                        "peers/pdb/mda_RANDOM_WALK_TOPO.pdb", "peers/pdb/mda_adk_closed.pdb",
                                        "peers/pdb/mda_adk_open.pdb", "peers/pdb/ngl_AIP-build-2-Nr3-Charge-renum.pdb",
                                        "peers/pdb/mdtraj_GG-tip4pew.pdb", "peers/pdb/chemfiles_model.pdb",
                                        "peers/pdb/mdtraj_bpti.pdb", "peers/pdb/pymol_helix_amber.pdb",
                                        "peers/pdb/chemfiles_end-endmdl.pdb", "peers/pdb/chemfiles_insertion-code.pdb",
                                        "peers/mmcif/pymmcif_ADH041.cif")},
    **{("peers/cif/spotlight_alumina.cif", c): (
        "a hexagonal cell whose edges a and b differ by 0.001 angstrom (4.766, 4.765) as the file gives them: cctbx "
        "makes them equal (4.7655) before it expands the atoms; the file holds the cell as read") for c in (SHELX, CIF)},
    ("peers/cif/dansdiff_MnO.mcif", FULLPROF): (
        "the positional parts of magnetic operators, with translations of a quarter, which make no space group "
        "(the import says 'Add2ListSeitzMx failed'): the phase gives them as operators under the lattice letter F, "
        "from which the reader expands other positions (43 for 64), and no symbol names them for the FULLPROF "
        "judge"),
    **{("peers/shelx/shelxfile_I-43d.res", c): (
        "a disordered carbon 0.008 angstrom from its image across a twofold axis: gemmi (and the ICSD and GSAS "
        "judges, which expand the site with their group) take the two images for one position of a quarter, the "
        "program for two")
       for c in (CIF, RETRIEVE, ORIGINAL, GSAS)},
    **{(f, c): HALF_NEAR for f in ("avogadro/clays/Fe2.25Cl0.5H2.75-Fougerite.cif",
                                   "avogadro/oxides/La2O3-LanthanumOxide-A.cif",
                                   "peers/cif/codtools_sgb_2016949.cif", "peers/cif/codtools_sgb_2213608.cif",
                                   "peers/cif/fcif_1514866.cif", "peers/cif/fcif_1979688_small.cif",
                                   "peers/shelx/shelxfile_I-43d.res", "peers/shelx/shelxfile_sad-final.res",
                                   "shelx/shelxfile_p-31c.res", "wide/shelx/shelxfile_p-31c.res",
                                   "wide/cif/gdis_burkeite_Pmnm.cif") for c in (FREE, CANSND, ORTEP, RAVEL)},
    ("peers/cif/codtools_cm903170t_si_001-filtered-and-broken.cif", ORTEP): HALF_NEAR,
}

# Known faults, to be mended: (file key, format code) -> diagnosis.
KNOWN_FAULTS = {
    ("peers/shelx/dsr_p21c_step2.ins", FULLPROF): (
        "the FULLPROF writer gives every occupant of a site the site's label, where the DBWS and GSAS writers give "
        "each its own: C1 and C1_5 (two halves of one site in two residues, 0.5 each) come back as one label "
        "twice at one place with one occupancy, a row given twice, and one half is left out (C 0.5 where the "
        "import holds 1.0); the writer's label belongs to fullprof.cpp, which another change reworks"),
}


# ---------------------------------------------------------------- content

def orthogonaliser(cell):
    return net.orthogonaliser(*cell)


def element(name):
    """An element symbol as the judges name it; '?' for none."""
    e = gemmi.Element(name).name if name not in ("?", "") else "X"
    return "?" if e == "X" else e


def program_sites(sites):
    """The program's occupants as (element, xyz, occupancy, label, the
    occupancy's esd)."""
    return [(s[0], s[1:4], s[4], "", s[5] if len(s) > 5 else 0.0) for s in sites]


class Space:
    """The cell of a comparison: its orthogonalisation matrix and which axes
    repeat (a set the program marks without lattice translations along an
    axis keeps its coordinates there)."""

    def __init__(self, cell, periodic, orth=None):
        self.orth = orthogonaliser(cell) if orth is None else np.asarray(orth, float)
        self.periodic = np.array(periodic, bool)
        # A fractional step of length f is at least f * shortest angstroms long.
        self.shortest = np.linalg.svd(self.orth, compute_uv=False).min()

    def wrap(self, f):
        f = np.array(f, float).reshape(-1, 3)
        return np.where(self.periodic, f - np.floor(f), f)

    def pairs(self, fa, fb, r):
        """(i, j, distance) of the points of fa and fb closer than r
        angstroms, images by lattice translations included."""
        if len(fa) == 0 or len(fb) == 0 or r <= 0:
            return np.zeros(0, int), np.zeros(0, int), np.zeros(0)
        fa, fb = self.wrap(fa), self.wrap(fb)
        both = np.vstack([fa, fb])
        low = both.min(axis=0)
        rf = r / self.shortest
        box = np.where(self.periodic, 1.0, both.max(axis=0) - low + 2 * rf + 1)
        shift = np.where(self.periodic, 0.0, low - rf)
        a = np.clip(fa - shift, 0, np.nextafter(box, 0))
        b = np.clip(fb - shift, 0, np.nextafter(box, 0))
        tree = cKDTree(b, boxsize=box)
        hits = tree.query_ball_point(a, min(rf, 0.4999), return_sorted=False)
        lens = np.array([len(h) for h in hits])
        i = np.repeat(np.arange(len(a)), lens)
        j = np.concatenate([np.asarray(h, int) for h in hits]) if lens.sum() else np.zeros(0, int)
        d = fb[j] - fa[i]
        d = np.where(self.periodic, d - np.round(d), d)
        dist = np.linalg.norm(d @ self.orth.T, axis=1)
        keep = dist < r
        return i[keep], j[keep], dist[keep]


class Content:
    """What one element holds in a cell: its positions (fractional), their
    occupancies, and the places they make: positions closer than `same`
    (a chain of them) are one place, whose occupancy is what one place holds
    by the net's judge (net.place_total: their sum up to one atom, else the
    fullest); the places do not depend on the order of the positions.
    place[k] is the place of position k (0 .. count-1), total and first per
    place its occupancy and its first position."""

    def __init__(self, pos, occ, space, same, esd=None):
        esd = np.zeros(len(pos)) if esd is None else esd
        if same <= 0 and len(pos):
            # Atom by atom (a molecule's atoms): atoms on one position, as
            # the atoms of a molecule whole angstroms apart are in its cell
            # of 1 angstrom, are one entry of their summed occupancy, so
            # that thousands of them make one entry, not millions of pairs.
            _, first, inverse = np.unique(np.round(pos, 6), axis=0, return_index=True, return_inverse=True)
            inverse = inverse.reshape(-1)
            pos, occ = pos[first], np.bincount(inverse, weights=occ)
            esd = np.bincount(inverse, weights=esd)
        self.pos, self.occ = pos, occ
        n = len(pos)
        if n == 0:
            self.place, self.count = np.zeros(0, int), 0
            self.total, self.first = np.zeros(0), np.zeros(0, int)
            return
        i, j, _ = space.pairs(pos, pos, same)
        if (i == j).all():
            # No two positions together (most contents): each its own place.
            self.count, self.place = n, np.arange(n)
            self.first, self.total = np.arange(n), np.asarray(occ, float)
            return
        graph = coo_matrix((np.ones(len(i)), (i, j)), shape=(n, n))
        self.count, self.place = connected_components(graph, directed=False)
        _, self.first = np.unique(self.place, return_index=True)
        size = np.bincount(self.place, minlength=self.count)
        self.total = np.bincount(self.place, weights=occ, minlength=self.count)
        several = np.nonzero(size > 1)[0]
        if len(several):
            order = np.argsort(self.place, kind="stable")
            start = np.concatenate([[0], np.cumsum(size)])
            for p in several.tolist():
                m = order[start[p]:start[p + 1]]
                self.total[p] = net.place_total(occ[m])


def merged(sites, space, same):
    """sites: (element, fractional xyz, occupancy[, label[, esd of the
    occupancy]]): per element its Content."""
    per = {}
    for el, xyz, occ, *more in sites:
        esd = float(more[1]) if len(more) > 1 else 0.0
        per.setdefault(element(el), []).append((xyz, float(occ), esd))
    return {el: Content(space.wrap([p for p, _, _ in items]), np.array([o for _, o, _ in items]), space, same,
                        np.array([e for _, _, e in items]))
            for el, items in per.items()}


def counted(positions, orth):
    """The net's content (per element the sum of the occupancies, positions
    closer than SAME taken as one by the same rule) without its table of
    every pair of positions: the counting judges of the net take it."""
    return totals(merged(positions, Space(None, [True, True, True], orth), SAME))


net.content = counted


def compare_content(want, got, space, postol):
    """What differs between two contents: (kind, text) with kind occupancy
    (a place of the element is there with another occupancy), occupant (a
    place of the element is missing where another element stands), missing,
    or extra. A place matches a place read back when a position of the one
    lies within postol of a position of the other (the pairs taken in the
    order of the places, each place matched once)."""
    counts = {"occupancy": 0, "occupant": 0, "missing": 0, "extra": 0}
    examples = {}
    allgot = np.vstack([c.pos for c in got.values()]) if got else np.zeros((0, 3))
    empty = Content(np.zeros((0, 3)), np.zeros(0), space, 0)

    def at(c, p):
        return np.round(c.pos[c.first[p]], 4).tolist()

    for el in sorted(set(want) | set(got)):
        w, g = want.get(el, empty), got.get(el, empty)
        i, j, _ = space.pairs(w.pos, g.pos, postol)
        matched = np.full(w.count, -1)
        if len(i):
            pairs = np.unique(np.stack([w.place[i], g.place[j]], axis=1), axis=0)
            if len(np.unique(pairs[:, 0])) == len(pairs) and len(np.unique(pairs[:, 1])) == len(pairs):
                matched[pairs[:, 0]] = pairs[:, 1]
            else:
                used = set()
                for a, b in pairs.tolist():
                    if matched[a] < 0 and b not in used:
                        matched[a] = b
                        used.add(b)
        found = matched >= 0
        off = np.zeros(w.count, bool)
        off[found] = np.abs(g.total[matched[found]] - w.total[found]) > OCCTOL
        if off.any():
            counts["occupancy"] += int(off.sum())
            a = int(np.nonzero(off)[0][0])
            examples.setdefault("occupancy", "%s at %s: %.4f, was %.4f" % (el, at(w, a), g.total[matched[a]],
                                                                            w.total[a]))
        lost = np.nonzero(~found)[0]
        if len(lost):
            near = np.zeros(w.count, bool)
            if len(allgot):
                near[w.place[space.pairs(w.pos, allgot, postol)[0]]] = True
            for kind, which in (("occupant", lost[near[lost]]), ("missing", lost[~near[lost]])):
                if len(which):
                    counts[kind] += len(which)
                    examples.setdefault(kind, "%s %.4f at %s" % (el, w.total[which[0]], at(w, which[0])))
        extra = np.setdiff1d(np.arange(g.count), matched[found])
        if len(extra):
            counts["extra"] += len(extra)
            examples.setdefault("extra", "%s %.4f at %s" % (el, g.total[extra[0]], at(g, extra[0])))
    return [(kind, "%d places: %s (as %s)" % (n, kind, examples[kind])) for kind, n in counts.items() if n]


def totals(content):
    return {el: float(c.total.sum()) for el, c in content.items()}


def compare_cell(want, got):
    bad = [k for k in range(6) if abs(want[k] - got[k]) > (1e-4 * max(1.0, abs(want[k])) if k < 3 else 1e-3)]
    return [("cell", "cell %s, was %s" % (list(np.round(got, 5)), list(np.round(want, 5))))] if bad else []


def opset(ops):
    """Operators as (rotation, translation in 24ths modulo 24)."""
    return {(tuple(r), tuple(int(round(t)) % 24 for t in tr)) for r, tr in ops}


def program_ops(ops):
    return opset([(o[:9], [2 * t for t in o[9:]]) for o in ops]) if ops is not None else None


def compare_ops(want, got):
    if want is None or got is None:
        return []
    if want == got:
        return []
    return [("group", "group of %d operators (%d of them the original's), was %d" % (
        len(got), len(got & want), len(want)))]


# ------------------------------------------------------------ the judges

def gemmi_cif(path, snap):
    block = gemmi.cif.read_file(path).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    c = small.cell
    cell = [c.a, c.b, c.c, c.alpha, c.beta, c.gamma]
    texts = [gemmi.cif.as_string(v) for v in block.find_values("_symmetry_equiv_pos_as_xyz")]
    ops = [gemmi.Op(t) for t in texts] or [gemmi.Op("x,y,z")]
    rot, tran = net.arrays(ops)
    orth = orthogonaliser(cell)
    sites = []
    for s in small.sites:
        xyz = [s.fract.x, s.fract.y, s.fract.z]
        for p in net.images(rot, tran, xyz, orth):
            sites.append((s.element.name, p, s.occ))
    got_ops = opset([(np.array(o.rot).flatten() // gemmi.Op.DEN, [t * 24 // gemmi.Op.DEN for t in o.tran])
                     for o in ops])
    return cell, got_ops, sites


# cctbx moves an atom within min_distance_sym_equiv (0.5 angstrom by
# default) of a special position onto it, and pymatgen takes positions
# within site_tolerance (1e-4 of the edges) for one: the judges use the
# same tolerance for both, 5e-4 of the longest edge, which the positions
# the writers write keep to far better than that.
TOLERANCE = 5e-4


def cctbx_structure(xs):
    cell = list(xs.unit_cell().parameters())
    ops = []
    for op in xs.space_group().all_ops():
        r = op.r().num()
        den = op.r().den()
        t = op.t()
        ops.append(([v // den for v in r], [v * 24 // t.den() for v in t.num()]))
    sites = [(gemmi.Element(sc.scattering_type.rstrip("+-0123456789")).name, sc.site, sc.occupancy)
             for sc in xs.expand_to_p1(sites_mod_positive=True).scatterers()]
    return cell, opset(ops), sites


def cctbx_cif(path, snap):
    """cctbx's reading of a CIF (iotbx.cif: its crystal symmetry and atom
    sites, as its structure builder takes them)."""
    import iotbx.cif
    from cctbx import crystal
    from iotbx.cif.builders import crystal_symmetry_builder
    model = iotbx.cif.reader(file_path=path).model()
    if len(model) != 1:
        raise RuntimeError("%d blocks in the file" % len(model))
    block = model[list(model.keys())[0]]
    symmetry = crystal_symmetry_builder(block, strict=True).crystal_symmetry
    sites = [block["_atom_site_fract_%s" % a] for a in "xyz"]
    types = block.get("_atom_site_type_symbol")
    occupancies = block.get("_atom_site_occupancy")
    scatterers = xray.flex.xray_scatterer()
    for k in range(len(sites[0])):
        scatterers.append(xray.scatterer(
            label=str(block["_atom_site_label"][k]), scattering_type=str(types[k]),
            site=tuple(float(v[k].split("(")[0]) for v in sites),
            occupancy=float(occupancies[k]) if occupancies is not None else 1.0))
    xs = xray.structure(crystal.special_position_settings(symmetry, min_distance_sym_equiv=snap),
                        scatterers=scatterers)
    return cctbx_structure(xs)


def cctbx_shelx(path, snap):
    with open(path) as f:
        return cctbx_structure(xray.structure.from_shelx(file=f, strictly_shelxl=False,
                                                         min_distance_sym_equiv=snap))


def pymatgen_cif(path, snap):
    structure = CifParser(path, site_tolerance=TOLERANCE).get_structures(primitive=False)[0]
    lat = structure.lattice
    cell = [lat.a, lat.b, lat.c, lat.alpha, lat.beta, lat.gamma]
    sites = []
    for site in structure:
        for sp, occ in site.species.items():
            sites.append((sp.symbol, site.frac_coords, occ))
    return cell, None, sites


# The readers of each format: name -> reading of the file (cell, operators
# or None, sites).
DETAILED = {CIF: [("gemmi", gemmi_cif), ("cctbx", cctbx_cif), ("pymatgen", pymatgen_cif)],
            SHELX: [("cctbx", cctbx_shelx)]}
# The readers of export_judges.py, built from each format's definition and
# its own programs' behaviour: name -> reading (export_judges.Reading).
FORMAT_READERS = {ORTEP: ("the ORTEP judge", ej.read_ortep), RAVEL: ("the ATOMS judge", ej.read_atoms),
                  GSAS: ("the GSAS judge", ej.read_gsas), FULLPROF: ("the FULLPROF judge", ej.read_fullprof),
                  FREE: ("the free-form judge", ej.read_free), DBWS: ("the DBWS judge", ej.read_dbws),
                  LHPM: ("the LHPM judge", ej.read_lhpm), RETRIEVE: ("the RETRIEVE judge", ej.read_retrieve),
                  CANSND: ("the CAN/SND judge", ej.read_cansnd),
                  ORIGINAL: ("the ICSD Original judge", ej.read_original),
                  RIETAN: ("the RIETAN judge", ej.read_rietan)}


def format_reading(read, path):
    """A reader of export_judges.py on an export: (cell, operators, sites)."""
    r = read(path)
    ops = opset([(np.array(o.rot).flatten() // gemmi.Op.DEN, [t * 24 // gemmi.Op.DEN for t in o.tran])
                 for o in r.ops])
    return r.cell, ops, r.sites


def what_was_said(said):
    """What a written export said beyond the one message of what its format
    cannot hold (and the questions a writer asks): (who, kind, text) or
    None. An export says one true thing to the user, or nothing."""
    reports = [t for t in said if not t.startswith("? ")]
    notes = [t for t in reports if "files cannot hold all of this data set" in t]
    others = [t for t in reports if t not in notes]
    if others or len(notes) > 1:
        return ("the writer", "said", "the export said more than its one note: " + " | ".join(reports)[:300])
    return None


# ------------------------------------------------------------ one file

def accepted(kind, said, molecule):
    """Whether the writer's message before the file said this kind of change."""
    text = " ".join(said)
    if molecule and "whole angstroms" in text and kind in ("occupancy", "occupant", "missing", "extra"):
        return True
    if "no lattice repeat along" in text and kind in ("occupancy", "occupant", "missing", "extra"):
        return True
    if kind == "occupancy":
        return "written as fully occupied" in text
    if kind == "occupant":
        return "first element only" in text
    return False


def origin_shift(want_ops, got_ops):
    """The translation s (in 24ths) that takes the original's group to the
    one read back (R x + t + (I - R) s), or None."""
    if want_ops is None or got_ops is None or len(want_ops) != len(got_ops):
        return None
    allowed = {}
    for r, t in got_ops:
        allowed.setdefault(r, set()).add(t[0] * 576 + t[1] * 24 + t[2])
    grid = np.stack(np.meshgrid(np.arange(24), np.arange(24), np.arange(24), indexing="ij"), -1).reshape(-1, 3)
    ok = np.ones(len(grid), bool)
    for r, t in want_ops:
        if r not in allowed:
            return None
        moved = (np.array(t) + grid - grid @ np.array(r).reshape(3, 3).T) % 24
        code = moved[:, 0] * 576 + moved[:, 1] * 24 + moved[:, 2]
        ok &= np.isin(code, list(allowed[r]))
    found = np.nonzero(ok)[0]
    return grid[found[0]] if len(found) else None


def overfull(sites, space):
    """Whether some atom, or some position in all, holds an occupancy above
    one (pymatgen refuses such a file)."""
    pos = space.wrap([s[1] for s in sites])
    occ = np.array([s[2] for s in sites])
    i, j, _ = space.pairs(pos, pos, SAME)
    total = np.bincount(i, weights=occ[j], minlength=len(pos))
    return bool((total > 1 + 1e-6).any() or (occ > 1 + 1e-6).any())


def judge_file(line):
    """The problems of every export of one file: [(key, code, name, [(who,
    kind, text)], said, molecule)], and the refusals [(key, code, name,
    message)]."""
    r = json.loads(line)
    key = r["key"]
    original = r["original"]
    cell = original["cell"]
    space = Space(cell, [not n for n in original["nonperiodic"]])
    sites = program_sites(original["sites"])
    # Cartesian atoms of a molecule (PDB, mmCIF) on the cell of 1 angstrom
    # in P 1: every atom a position of its own, compared to 0.001 angstrom.
    molecule = (all(abs(c - 1) < 1e-6 for c in cell[:3]) and all(abs(c - 90) < 1e-3 for c in cell[3:])
                and original["ops"] is not None and len(original["ops"]) == 1)
    same, postol = (0.0, 0.001) if molecule else (SAME, POSTOL)
    want = merged(sites, space, same)
    want_ops = program_ops(original["ops"])

    # pymatgen leaves out the atoms of occupancy 0 (they hold nothing).
    held = [t for t in sites if float(t[2]) != 0]
    want_held = merged(held, space, same) if len(held) < len(sites) else want

    def against(gcell, gops, gsites, gspace, said, zeros=True):
        """What differs between the original and one reading of an export
        (one that leaves out the atoms of occupancy 0 unless zeros); a group
        read back in another origin, which the writer said it moved the atoms
        to, is compared in that origin."""
        problems = compare_cell(cell, gcell)
        target, ops = (want if zeros else want_held), want_ops
        if gops is not None and want_ops is not None and gops != want_ops and "the atoms are moved by" in " ".join(said):
            shift = origin_shift(want_ops, gops)
            if shift is not None:
                ops = gops
                target = merged([(el, np.array(p, float) + shift / 24.0) + tuple(more)
                                 for el, p, *more in (sites if zeros else held)], space, same)
        if gops is not None:
            problems += compare_ops(ops, gops)
        problems += compare_content(target, merged(gsites, gspace, same), space, postol)
        return problems

    out, refusals = [], []
    for e in r["exports"]:
        code, name = e["code"], e["name"]
        if not e["written"]:
            refusals.append((key, code, name, " | ".join(e["said"])))
            continue
        problems = []
        back = e.get("back")
        if back is None:
            problems.append(("program", "refused", "the reader refused it: " + " | ".join(e["backsaid"])[:300]))
        else:
            errors = [t for t in e["backsaid"] if t.startswith("Error:")]
            if errors:
                problems.append(("program", "reader", " | ".join(errors)[:300]))
            # (A crystal read back number for number as it was written needs
            # no comparison.)
            if any(back[k] != original[k] for k in ("cell", "nonperiodic", "ops", "sites")):
                problems += [("program",) + p for p in against(
                    back["cell"], program_ops(back["ops"]), program_sites(back["sites"]),
                    Space(back["cell"], [not n for n in back["nonperiodic"]]), e["said"])]
        for who, read in DETAILED.get(code, []):
            if who == "pymatgen" and len(original["sites"]) > PYMATGEN_MOST:
                continue
            try:
                gcell, gops, gsites = read(e["read"], TOLERANCE * max(cell[:3]))
            except Exception as x:  # noqa: BLE001 -- a reader that refuses the file is a difference
                if who == "pymatgen" and "no structures" in str(x) and (overfull(sites, space) or not held):
                    # pymatgen refuses a site of more than one atom, which the
                    # original holds, and a file of atoms of occupancy 0 only.
                    continue
                problems.append((who, "refused", "%s: %s" % (type(x).__name__, str(x)[:200])))
                continue
            problems += [(who,) + p for p in against(gcell, gops, gsites, Space(gcell, [True, True, True]),
                                                      e["said"], zeros=who != "pymatgen")]
        if code in FORMAT_READERS and not molecule:
            # (A molecule put into a cell of 1 angstrom is full of atoms
            # closer than the judges' SAME: they would take them for one.)
            who, read = FORMAT_READERS[code]
            try:
                gcell, gops, gsites = format_reading(read, e["read"])
                problems += [(who,) + p for p in against(gcell, gops, gsites, Space(gcell, [True, True, True]),
                                                          e["said"])]
            except ej.Refused as x:
                problems.append((who, "refused", str(x)[:300]))
            except Exception as x:  # noqa: BLE001 -- a judge that cannot read the file is a difference
                problems.append((who, "refused", "%s: %s" % (type(x).__name__, str(x)[:200])))
        said = what_was_said(e["said"])
        if said:
            problems.append(said)
        out.append((key, code, name, problems, e["said"], molecule))
    return out, refusals


# ------------------------------------------------------------ the run

# The key of an import under "Atom type numbers from: Type" is the data set's
# key with this ending; under Label (the default) the data set's key alone.
TYPE = " [type]"


def entry(table, key, code):
    """The key of table's entry for an export of key through code, or None:
    (key, code) itself, else, under Type, the data set's entry for both
    settings."""
    for k in (key, key[:-len(TYPE)] if key.endswith(TYPE) else None):
        if k is not None and (k, code) in table:
            return (k, code)
    return None


def shardof(files, shard):
    """The files of shard k of n (shard = (k, n), k from 1): the files taken
    in turn from the largest down, so that each shard has its share of the
    large ones."""
    if shard is None:
        return files
    k, n = shard
    return sorted(files, key=lambda f: (-os.path.getsize(f[1]), f[0]))[k - 1::n]


def cases(files):
    """(key, path, code, data set) of every data set of files: the sets the
    net's judges read of each file."""
    with concurrent.futures.ProcessPoolExecutor(max_workers=net.cores()) as pool:
        judged = list(pool.map(net.judgeone, files, chunksize=8))
    out = []
    for name, path, code, sets in judged:
        for n in sorted(sets):
            out.append((name if n == 1 else "%s:%d" % (name, n), path, code, n))
    return out


def program_args(items):
    """The program's argument for each item."""
    return ["%d:%d:%d:%s" % (k, code, n, path) for k, (_, path, code, n) in enumerate(items)]


def run_program(program, folder, args):
    """The program's two JSON lines of each argument, the arguments shared out
    among one process per core."""
    skeleton = os.path.join(net.DATA, "ce1_CeO2_Fm-3m.pcr")
    workers = max(1, min(len(args), net.cores()))
    # Each process writes into files of its own: through pipes read one after
    # the other, a process whose pipe is full would wait for the ones before.
    outs = [open(os.path.join(folder, "program%d.out" % k), "w+") for k in range(workers)]
    errs = [open(os.path.join(folder, "program%d.err" % k), "w+") for k in range(workers)]
    runs = [subprocess.Popen([program, folder, skeleton] + args[k::workers], stdout=outs[k], stderr=errs[k])
            for k in range(workers)]
    out = [None] * len(args)
    for k, run in enumerate(runs):
        run.wait()
        outs[k].seek(0)
        errs[k].seek(0)
        got, stderr = outs[k].read().splitlines(), errs[k].read()
        outs[k].close()
        errs[k].close()
        mine = args[k::workers]
        if run.returncode != 0 or len(got) != 2 * len(mine):
            crashed = mine[len(got) // 2] if len(got) < 2 * len(mine) else "?"
            sys.exit("%s ended with status %d on %s after %d of its %d files: %s"
                     % (program, run.returncode, crashed, len(got) // 2, len(mine), stderr[-400:]))
        out[k::workers] = [tuple(got[2 * m:2 * m + 2]) for m in range(len(mine))]
    return out


# The runner's own files in the folder of the exports.
def runner_files(folder):
    return {n for n in os.listdir(folder) if n.startswith("program") and n.endswith((".out", ".err"))}


def replay_run(table, program, args):
    """One run of the program over args into a fresh folder, as the normal
    build's record keeps it: its lines and a digest of every export."""
    folder = tempfile.mkdtemp(prefix="roundtrip_")
    try:
        table.place(folder, "{exports}")
        pairs = run_program(program, folder, args)
        return [line for pair in pairs for line in pair], tableruns.folder_digests(folder, runner_files(folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    table = tableruns.Table(sys.argv[1:], "round trip")
    args = table.argv
    shard = None
    if len(args) > 2 and args[1] == "--shard":
        # --shard K/N: the K-th of N parts of the files (ctest runs the parts
        # side by side).
        k, n = (int(v) for v in args[2].split("/"))
        shard = (k, n)
        del args[1:3]
    program = args[0]
    every = net.structure_files()
    if table.replaying:
        table.replay([f[1] for f in every], lambda _, options, args: replay_run(table, program, args))
    started = time.time()
    files = shardof(every, shard)
    names = {f[0] for f in files}
    items = cases(files)
    if len(args) > 1:
        # Only the data sets whose key holds the second argument.
        items = [i for i in items if args[1] in i[0]]
    # ROUNDTRIP_DIR keeps the exports and the program's lines in that folder
    # and reads them from there again (to look at them).
    keep = os.environ.get("ROUNDTRIP_DIR")
    folder = keep or tempfile.mkdtemp(prefix="roundtrip_")
    try:
        cache = os.path.join(folder, "lines.json")
        if keep and os.path.exists(cache):
            with open(cache) as f:
                got = f.read().splitlines()
            lines = [tuple(got[2 * m:2 * m + 2]) for m in range(len(got) // 2)]
        else:
            os.makedirs(folder, exist_ok=True)
            table.place(folder, "{exports}")
            pargs = program_args(items)
            lines = run_program(program, folder, pargs)
            table.ran("exports", [], pargs, [line for pair in lines for line in pair],
                      tableruns.folder_digests(folder, runner_files(folder)))
            if len(args) == 1:
                table.keep([f[1] for f in every])  # (a run of some data sets only is no record)
            if keep:
                with open(cache, "w") as f:
                    f.write("".join("%s\n%s\n" % pair for pair in lines))
        exported = time.time()
        todo = []
        skipped, alike = 0, 0
        for (key, _, _, _), pair in zip(items, lines):
            for line in pair:
                r = json.loads(line)
                if r.get("same"):
                    alike += 1  # under Type, the same import, exports and read-backs as under Label
                    continue
                if not r["ok"]:
                    skipped += 1
                    continue
                r["key"] = key if r["setting"] == "label" else key + TYPE
                todo.append(json.dumps(r))
        # The largest first, so that no large one is left to run alone at the end.
        todo.sort(key=len, reverse=True)
        with concurrent.futures.ProcessPoolExecutor(max_workers=net.cores()) as pool:
            results = list(pool.map(judge_file, todo))
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
    failures, listed, mended, refused, said = [], set(), [], {}, 0
    exports = 0
    for out, refusals in results:
        for key, code, name, message in refusals:
            refused.setdefault(name, []).append(key)
            if "file not written" not in message:
                failures.append("%s through %s: not written, and no message names the format's limit: %s"
                                % (key, name, message))
        for key, code, name, problems, wsaid, molecule in out:
            exports += 1
            left = [p for p in problems if not accepted(p[1], wsaid, molecule)]
            if len(left) < len(problems):
                said += 1
            fault = entry(KNOWN_FAULTS, key, code)
            if fault is not None:
                listed.add(fault)
                if not left:
                    mended.append("%s through %s (a known fault)" % (key, name))
                continue
            why = entry(LISTED, key, code)
            if left and why is not None:
                listed.add(why)
                continue
            if left:
                failures.append("%s through %s:\n    %s\n    the writer said: %s" % (
                    key, name, "\n    ".join("%s: %s" % (who, text) for who, _, text in left),
                    " | ".join(wsaid)[:300] or "nothing"))
    for key, code in sorted(set(LISTED) - listed, key=str):
        if key.split(":")[0] in names and (len(args) < 2 or args[1] in key):
            mended.append("%s through format %d (listed: %s)" % (key, code, LISTED[(key, code)]))
    print("%d imports of the net's data sets under the two atom-type settings (%d not imported, %d under Type "
          "as under Label), %d exports read back; %d differ as their writer said, %d listed"
          % (len(todo), skipped, alike, exports, said, len(listed)))
    print("program %.1f s, judges %.1f s" % (exported - started, time.time() - exported))
    for name, keys in sorted(refused.items()):
        print("not written by %s: %d data sets" % (name, len(keys)))
    for m in mended:
        print("MENDED (remove it from the list): " + m)
    for f in failures:
        print("DIFFERS: " + f)
    print("%d differences" % len(failures))
    sys.exit(1 if failures or mended else 0)


if __name__ == "__main__":
    main()
