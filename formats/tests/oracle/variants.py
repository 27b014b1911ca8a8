#!/usr/bin/python3
"""Variants of the net's real CIF files that a crystallographer knows to be
the same crystal: each must give what the file itself gives.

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
a moved atom wherever it numbers disorder groups. The variants are written and judged in a pool of
processes, the imports run in one process per core.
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
KINDS = ("shuffled", "repeated", "moved", "groups", "near")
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
    what: the label added or the permutation of groups)]."""
    name, path, folder = item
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
        out.append((name, kind, p, what))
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


# ---------------------------------------------------------------- judging

def sites(line):
    """(ok, counts, said, cell numbers, [(element, fractional xyz, occupancy,
    label)]) of one line of the program."""
    f = line.split("\t")
    if f[2] != "1":
        return False, {}, f[8] if len(f) > 8 else "", None, []
    counts = {el: float(v) for el, v in (x.split("=") for x in filter(None, f[6].split(",")))}
    cellnums, periodic, molecule, xyz, labels, occupants = parse_sites(f[-1])
    pos = [(el, xyz[k], v, labels[k]) for k in range(len(xyz)) for el, v in occupants[k]]
    return True, counts, f[8], cellnums, pos


def orth_of(cellnums):
    return np.array(gemmi.UnitCell(*cellnums).orth.mat.tolist())


def place_differences(a, b, orth):
    """Places where the occupancy of an element held within SAME of a
    position of a differs from b's: the first as (element, xyz, a's, b's),
    or None."""
    shifts = np.array([(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)], float)

    def rounded(ps):
        """Occupancy by element and position rounded to 1e-4 of the cell."""
        out = {}
        for el, xyz, occ, *_ in ps:
            key = (el,) + tuple(round(float(v) % 1.0, 4) % 1.0 for v in xyz)
            out[key] = out.get(key, 0.0) + occ
        return out
    ra, rb = rounded(a), rounded(b)
    # The same positions (the common case): no search of neighbours.
    if ra.keys() == rb.keys() and all(abs(ra[k] - rb[k]) <= OCC for k in ra):
        return None
    for el in sorted({p[0] for p in a} | {p[0] for p in b}):
        pa = np.array([p[1] for p in a if p[0] == el]).reshape(-1, 3) % 1.0
        oa = np.array([p[2] for p in a if p[0] == el])
        pb = np.array([p[1] for p in b if p[0] == el]).reshape(-1, 3) % 1.0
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


def judge(item):
    """The differences of one variant from its file: a list of texts."""
    name, kind, path, vpath, what, oline, vline = item
    ok, counts, said, cellnums, pos = sites(oline)
    vok, vcounts, vsaid, vcell, vpos = sites(vline)
    if not ok:
        return []
    if not vok:
        return ["the variant is refused: %s" % vsaid[:300]]
    problems = []
    orth = orth_of(cellnums)
    named = kind == "near" and what and what in vsaid
    left, vleft = groups_left_out(said), groups_left_out(vsaid)
    if kind == "groups" and left != set() and vleft:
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
    bad = counts_differ(vcounts, counts)
    if bad and not named:
        problems.append("content %s, the file's %s" % (
            " ".join("%s %.3f" % (e, vcounts.get(e, 0)) for e in bad),
            " ".join("%s %.3f" % (e, counts.get(e, 0)) for e in bad)))
    if not named:
        diff = place_differences(pos, vpos, orth) or place_differences(vpos, pos, orth)
        if diff:
            el, xyz, a, b = diff
            problems.append("%s at %s holds %.3f in one import, %.3f in the other" % (
                el, " ".join("%.4f" % v for v in xyz), a, b))
        if not problems:
            r = rfactor(factors(vcell, vpos), factors(cellnums, pos))
            if r > RTOL:
                problems.append("|F| R %.4f against the file's import" % r)
    if kind == "moved" and not problems:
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
    files = [(n, p) for n, p, code in structure_files() if code == 3 and p.lower().endswith((".cif", ".mcif"))]
    folder = tempfile.mkdtemp(prefix="variants")
    table.place(folder, "{variants}")
    try:
        with concurrent.futures.ProcessPoolExecutor(max_workers=cores()) as pool:
            made = [v for vs in pool.map(write_variants, [(n, p, folder) for n, p in files], chunksize=8)
                    for v in vs]
        if table.replaying:
            table.replay([p for _, p in files], lambda _, options, args: (importall(program, args, options), {}))
        written = time.time()
        paths = dict(files)
        originals = sorted({v[0] for v in made})
        args = ["3:1:%s" % paths[n] for n in originals] + ["3:1:%s" % v[2] for v in made]
        lines = table.ran("sites", ("--sites",), args, importall(program, args, ("--sites",)))
        table.keep([p for _, p in files])
        line_of = dict(zip(originals, lines[:len(originals)]))
        items = [(n, kind, paths[n], vpath, what, line_of[n], vline)
                 for (n, kind, vpath, what), vline in zip(made, lines[len(originals):])]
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
