#!/usr/bin/python3
"""Readers of the exports in the formats that no outside library reads, each
built from the format's definition and the documented behaviour of its own
programs (never from the program's readers), as the judges of the round-trip
table: the free-form input file, the DBWS and LHPM control files, the three
ICSD text forms (RETRIEVE, CAN/SND, Original), the RIETAN file for ORFFE, the
GSAS experiment file, the FULLPROF phase, ORTEP instructions and the Ravel
ATOMS input. Each gives what the format's programs read from a file
(a Reading): the cell, every operation of the group (with its axes and
origin) and every position of the cell with the element and occupancy there;
or it refuses the file (Refused) as those programs would.

The group a symbol names, by each format's programs:
- GSAS: its space-group routine, ported line by line (gsas_symbol.py): the
  symbol's fields parted by blanks, no ':' (the routine refuses the
  character), a last field R for rhombohedral axes (else hexagonal ones),
  origin choice 2 where the tables have two, and the routine's own origin in
  a few settings (P 21 n m);
- DBWS and LHPM: the same routine of GSAS's lineage, which passes over a
  setting code after ':' (as GSAS-II's wrapper of the routine does);
- ICSD: its setting letters after the symbol (S and Z the origin choice, H
  and R the axes of an R group); a bare R symbol is on hexagonal axes, as in
  ICSD's own names; a RETRIEVE SGR line's bracket may give the setting
  ('(227:2)'); SYM lines list the operators;
- FULLPROF (CrysFML's names): a bare symbol of a group of two origin choices
  is choice 2, ':1' names choice 1; a bare R symbol is on hexagonal axes,
  ':R' (or the word R) names rhombohedral ones; a phase that lists its
  operators (Isy not 0) has those, with the centring of the symbol's lattice
  letter and, for Cen 2, the inversion;
- the free-form file (the program's own format): its SYMM lines, else its
  Hall symbol, else its symbol, a bare one of two origin choices in choice 2,
  a bare R symbol on the axes the cell's angles show;
- Ravel ATOMS: the symbol (Hermann-Mauguin or Schoenflies), origin choice 2,
  a bare R symbol on rhombohedral axes where alpha is not 90;
- ORTEP and RIETAN: the operators the file lists (RIETAN's with the identity;
  the group they generate).
gemmi's space-group tables give the operations of a symbol.

What each format says about the occupancy:
- DBWS, LHPM, RIETAN and FULLPROF: the occupancy relative to the general
  position (the site's occupancy times its multiplicity over the general
  one): each of an atom's positions holds occupancy times the order of the
  group over the number of its positions;
- GSAS, ICSD RETRIEVE and Original: the site occupancy (fraction, SOF);
- free-form, ICSD CAN/SND, ORTEP and Ravel ATOMS: nothing; every atom is
  whole.

The element of an atom: the free-form file's type number (the atomic number;
0 or less: the label names it), the type column of DBWS, LHPM, GSAS and
FULLPROF, the element column of RETRIEVE and Original, columns 12-13 of a
CAN/SND atom line (the element symbol that starts its label), the element
column of Ravel ATOMS, and for RIETAN and ORTEP the label
(cell_content.label_elements).

The RIETAN file (*.xyz, which RIETAN writes for ORFFE) is read in the column
order ORFFE reads: the title, lines up to 'ENDCON1', ten times the atom count,
the atom lines (label in columns 1-9, then the occupancy relative to the
general position, x, y, z and the temperature factors), a line, the count of
the refined parameters' lines and those lines, the cell (a, b, c and the
cosines of the angles), the cell's six standard uncertainties (read as
Fortran's list-directed read takes them: over as many lines as they take),
and one operator a line up to 'ENDSYM'.
"""
import math
import re

import numpy as np

import gemmi
import cell_content as net
import gsas_symbol

# Centring translations of the lattice letters.
CENTRING = {"P": [], "A": [(0, .5, .5)], "B": [(.5, 0, .5)], "C": [(.5, .5, 0)], "I": [(.5, .5, .5)],
            "F": [(0, .5, .5), (.5, 0, .5), (.5, .5, 0)], "R": [(2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)]}


class Refused(Exception):
    """The format's programs refuse the file (the text says why)."""


class Reading:
    """What a format's programs read from a file: the cell (a, b, c, alpha,
    beta, gamma in degrees), every operation of the group (gemmi operators)
    and every position of the cell as (element, xyz, occupancy)."""

    def __init__(self, cell, ops, sites):
        self.cell, self.ops, self.sites = cell, ops, sites


def element_of(text):
    """The element of a type or element text (SI, Fe+3, Fe3+, O2-): its
    leading letters, else '?'."""
    m = re.match(r"\s*([A-Za-z]+)", text)
    e = gemmi.Element(m.group(1)).name if m else "X"
    return net.NOELEMENT if e == "X" else e


def group_ops(g):
    return list(g.operations())


def symbol_group(symbol, alpha, gamma, setting=""):
    """gemmi's group of a Hermann-Mauguin symbol with a setting word after it
    (Z origin choice 2, S choice 1, H or R the axes of an R group), or a
    setting text beside it ('227:2', '166:R', '59:2bca': the part after the
    colon, else its first character); alpha and gamma (0: none) choose the
    axes of an R symbol that names none."""
    s = symbol.strip()
    words = s.split()
    if len(words) > 1 and words[-1] in ("Z", "S", "H", "R") and not (len(words) == 2 and words[0] == "R"):
        s = " ".join(words[:-1]) + {"Z": ":2", "S": ":1", "H": ":H", "R": ":R"}[words[-1]]
    if ":" in setting and ":" not in s:
        suffix = setting.split(":", 1)[1].strip()
        for t in (suffix, suffix[:1]):
            if t and not t.lower().startswith(("b", "c", "a")):
                g = net.group(s + ":" + t, alpha, gamma)
                if g:
                    return g
    return net.group(s, alpha, gamma)


def origin_two(g):
    """The group of origin choice 2 where g's group has two, else g."""
    return gemmi.find_spacegroup_by_name(g.hm + ":2") or g if g is not None else None


def positions(atoms, ops, orth, relative=False):
    """Every position of the atoms (element, xyz, occupancy) under ops as
    (element, xyz, occupancy): each atom's distinct images; with relative,
    the occupancy is relative to the general position and each image holds
    occupancy times the group's order over the number of images."""
    rot, tran = net.arrays(ops)
    out = []
    for el, xyz, occ in atoms:
        img = net.images(rot, tran, xyz, orth)
        share = occ * len(ops) / len(img) if relative else occ
        out += [(el, p, share) for p in img]
    return out


def reading(cell, ops, atoms, relative=False):
    return Reading(cell, ops, positions(atoms, ops, net.orthogonaliser(*cell), relative))


def shift(t):
    """The pure translation t as an operator."""
    return net.op_of(",".join("%s%s" % (a, "%+.6f" % v if v else "") for a, v in zip("xyz", t)))


def distinct(ops):
    """The distinct operators (translations modulo one) of a list."""
    seen = {}
    for o in ops:
        w = o.wrap()
        seen.setdefault(w.triplet(), w)
    return list(seen.values())


def closure(ops, most=1536):
    """The group the operators generate (translations modulo one); None when
    it grows beyond most operators (they make no space group)."""
    group = {o.triplet(): o for o in distinct(ops)}
    todo = list(group.values())
    while todo:
        a = todo.pop()
        for b in list(group.values()):
            for c in (a * b, b * a):
                c = c.wrap()
                if c.triplet() not in group:
                    group[c.triplet()] = c
                    todo.append(c)
                    if len(group) > most:
                        return None
    return list(group.values())


def lettered(ops, letter, centric):
    """ops completed by the centring of a lattice letter and, when centric,
    the inversion at the origin: the group they generate."""
    ops = list(ops) or [gemmi.Op("x,y,z")]
    if centric:
        ops += [gemmi.Op("-x,-y,-z") * o for o in ops]
    ops += [shift(t) * o for t in CENTRING.get(letter, []) for o in list(ops)]
    group = closure(ops)
    if group is None:
        raise Refused("the operators make no space group")
    return group


def routine_group(symbol):
    """The operations of the group the GSAS routine makes of symbol."""
    ops, err = gsas_symbol.group_ops(symbol)
    if ops is None:
        raise Refused(err)
    return ops


# ----------------------------------------------------------- free-form

FREE_KEYS = [("FACTOR", 6), ("TITL", 4), ("CELL", 4), ("SPGP", 4), ("HALL", 4), ("SYMM", 4), ("LATT", 4),
             ("FORM", 4)]
FREE_COLUMNS = {"DUM": 1, "LAB": 1, "COO": 3, "TYP": 1, "RAD": 1, "RMC": 3, "FLC": 3, "RMP": 1, "FLP": 1, "PEN": 1}


def fields(line):
    return [f for f in re.split(r"[ ,\t]+", line) if f]


def first_number(text, integer=False):
    """A field read up to its '(' ; text that is no number reads 0."""
    t = text.split("(")[0]
    try:
        return int(float(t)) if integer else float(t)
    except ValueError:
        return 0


def read_free(path):
    """Free-form input: keyword lines (FACTOR, TITL, CELL, SPGP with the
    symbol in columns 6-29, HALL with '_' for blanks, SYMM operators, LATT
    lattice letter and centrosymmetry flag: 0 adds the inversion, FORM), then
    atom records: a FIELDS line sets the columns (LAB, COO three, TYP, RAD,
    RMC and FLC three, RMP, FLP, PEN, DUM; TFB/TFU a temperature-factor line
    after each atom, VEC a vector line), a DEFAULT line TYP= sets every
    following atom's type; each atom is whole. Lines are read in upper case,
    fields part at blanks, commas and tabs."""
    text = [ln.upper() for ln in net.lines(path) if ln.strip()]
    factor, cell, symbol, hall, symm, latt = 1.0, None, "", "", [], None
    i = 0
    while i < len(text):
        f = fields(text[i])
        if not f:
            break
        key = next((k for k, n in FREE_KEYS if f[0].startswith(k[:n])), None)
        if key is None:
            break
        ln = text[i]
        i += 1
        if key == "FACTOR" and len(f) > 1:
            factor = first_number(f[1])
        elif key == "CELL":
            v = ln.split()[1:7]
            if len(v) == 6 and all(net.isnumber(x) for x in v):
                cell = [float(x) for x in v]
        elif key == "SPGP":
            symbol = ln[5:29].strip()
        elif key == "HALL" and len(f) > 1:
            # Read in upper case: a Hall symbol's letters after its lattice
            # letter are lower case.
            h = f[1].replace("_", " ")
            m = re.match(r"(-?[A-Z])(.*)$", h)
            hall = m.group(1) + m.group(2).lower() if m else h
        elif key == "SYMM":
            symm.append(ln[5:].replace(" ", ""))
        elif key == "LATT":
            v = ln.split()
            if len(v) >= 3:
                latt = (v[1][:1], int(first_number(v[2], True)))
    if cell is None:
        raise Refused("no CELL line")
    if symm:
        letter, flag = latt if latt else ((symbol[:1] or "P"), 1)
        ops = lettered([net.op_of(s) for s in symm], letter, flag == 0)
    elif hall:
        ops = list(gemmi.symops_from_hall(hall))
    else:
        g = symbol_group(symbol, cell[3], cell[5])
        if g is None:
            raise Refused("space group '%s' unknown to gemmi" % symbol)
        # A symbol that names no origin names origin choice 2 in the groups
        # with two.
        if ":" not in symbol:
            g = origin_two(g)
        ops = group_ops(g)
    layout, follow, deftyp = ["LAB", "COO"], None, None
    atoms = []
    while i < len(text):
        f = fields(text[i])
        i += 1
        if f and f[0].startswith("FIELDS"):
            layout = []
            for k, e in enumerate(f[1:]):
                if e == "TFB" and k == len(f) - 2 or e[:3] == "TFU":
                    follow = e[:3]
                elif e[:3] == "VEC":
                    follow = "VEC"
                elif e[:3] in FREE_COLUMNS:
                    layout.append(e[:3])
                else:
                    layout.append("DUM")
                    follow = None
            if "LAB" not in layout or "COO" not in layout:
                layout = ["LAB", "COO"]
            continue
        if f and f[0].startswith("DEFAULT"):
            deftyp = None
            for e in f[1:]:
                if e.startswith("TYP="):
                    deftyp = first_number(e[4:], True)
            continue
        label, xyz, typ, k = "", [0.0, 0.0, 0.0], 0, 0
        for col in layout:
            n = FREE_COLUMNS[col]
            v = f[k:k + n]
            k += n
            if col == "LAB" and v:
                label = v[0][:6]
            elif col == "COO":
                xyz = [first_number(x) * factor for x in v] + [0.0] * (3 - len(v))
            elif col == "TYP" and v:
                typ = first_number(v[0], True)
        if deftyp is not None:
            typ = deftyp
        if follow:
            i += 1
        atoms.append((label, xyz, typ))
    named = net.labelled([(lab, xyz, 1.0) for lab, xyz, _ in atoms], [])
    listed = []
    for (lab, xyz, typ), (el, _, occ) in zip(atoms, named):
        if 1 <= typ <= 118:
            el = gemmi.Element(typ).name
        listed.append((el, np.array(xyz), occ))
    return reading(cell, ops, listed)


# ------------------------------------------------------- DBWS and LHPM

def fixed(record, widths):
    """Fortran fields of the given widths; a blank field reads 0."""
    out, k = [], 0
    for w in widths:
        t = record[k:k + w].strip()
        k += w
        out.append(float(t) if t else 0.0)
    return out


def read_control(path, dbws):
    """The first phase of a DBWS or LHPM control file, its lines in the
    programs' order: 1 the title; 2.1 JOB, NPROF, NPHASE, NBCKGD, NEXCRG,
    NSCAT (6I4); 3, 4, 5; the background (NBCKGD of 2 or more lines) and
    excluded regions (NEXCRG); per scattering factor a name line and, for JOB
    0 or 2, its table up to a line whose third value is not 0 or whose first
    is -100; 9; 10.1 (DBWS: two lines when columns 17-32 of the first are not
    all blank, a shorter line counting as not blank); two lines 10.2 when
    NBCKGD is 0. Then the phase: its name, the atom count (I4), the symbol
    (A20, read by the symbol routine of GSAS's lineage, which passes over a
    setting code after ':'), per atom the atom line (label, type in columns
    5-8 or 11-14, x, y, z, B and the occupancy relative to the general
    position in F8 fields from column 17) and one line of betas, DBWS with one
    more line after each; then the phase's lines 11.5 and 11.6 (two each in
    DBWS) and the cell (6F8)."""
    t = [ln.rstrip("\n") for ln in net.lines(path)]
    at = [0]

    def take():
        k = at[0]
        at[0] += 1
        return t[k] if k < len(t) else ""

    take()
    job, nprof, nphase, nbckgd, nexcrg, nscat = [int(v) for v in fixed(take().ljust(24), [4] * 6)]
    if nphase < 1:
        raise Refused("no phase")
    if nbckgd == -1:
        take()
    for _ in range(3):
        take()
    if nbckgd >= 2:
        for _ in range(nbckgd):
            take()
    for _ in range(max(nexcrg, 0)):
        take()
    for _ in range(max(nscat, 0)):
        take()
        if job in (0, 2):
            while at[0] < len(t):
                v = fixed(take().ljust(24), [8] * 3)
                if v[2] != 0 or v[0] == -100:
                    break
    take()
    first = take()
    if dbws and (len(first) < 32 or first[16:32].strip()):
        take()
    if nbckgd == 0:
        take()
        take()
    take()
    count = int(fixed(take().ljust(4), [4])[0])
    symbol = take()[:20].split(":")[0].strip()
    atoms = []
    for _ in range(count):
        rec = take().ljust(80)
        if rec[8] == " " and not rec[10:14].strip():
            typ = rec[4:8]
        else:
            typ = rec[10:14]
        x, y, z, _, occ = fixed(rec[16:56], [8] * 5)
        atoms.append((element_of(typ.strip()), np.array([x, y, z]), occ))
        for _ in range(3 if dbws else 1):
            take()
    for _ in range(4 if dbws else 2):
        take()
    cell = fixed(take().ljust(48), [8] * 6)
    return reading(cell, routine_group(symbol), atoms, relative=True)


def read_dbws(path):
    return read_control(path, True)


def read_lhpm(path):
    return read_control(path, False)


# ---------------------------------------------------------------- GSAS

def read_gsas(path):
    """A GSAS experiment file's first phase: records of 80 columns keyed in
    columns 1-12 ('CRS1  ABC   ', ...), the data from column 13: the cell
    edges (ABC) and angles (ANGLES) in 10-column fields, the symbol (SG SYM,
    the 15 columns after the key, read by GSAS's routine), and per atom its
    A record: the type in columns 13-22, x, y, z and the fraction (the site
    occupancy) in 10-column fields from column 23."""
    phase, abc, angles, symbol, atoms = None, None, None, None, []
    for ln in net.lines(path):
        m = re.match(r"CRS(\d)", ln)
        if not m:
            continue
        if phase is None:
            phase = m.group(1)
        if m.group(1) != phase:
            continue
        key, data = ln[:12], ln[12:]
        if key[6:12] == "ABC   ":
            abc = fixed(data.ljust(30), [10] * 3)
        elif key[6:12] == "ANGLES":
            angles = fixed(data.ljust(30), [10] * 3)
        elif key[6:12] == "SG SYM":
            symbol = data[:15].strip()
        elif key[6:8] == "AT" and key[11:12] == "A":
            x, y, z, frac = fixed(data[10:50], [10] * 4)
            atoms.append((element_of(data[:10].strip()), np.array([x, y, z]), frac))
    if abc is None or angles is None or symbol is None:
        raise Refused("no cell or no space group")
    return reading(abc + angles, routine_group(symbol), atoms)


# ---------------------------------------------------------------- ICSD

def icsd_coordinate(text):
    return net.number(text.split("(")[0])


def icsd_reading(rows, cell, symbol, setting, syms):
    """Atoms (element, xyz, site occupancy) expanded with the entry's
    operators (SYM lines) or its symbol (a bare R symbol on hexagonal axes)."""
    if cell is None:
        raise Refused("no cell")
    if syms:
        ops = distinct([net.op_of(s) for s in syms])
    else:
        g = symbol_group(symbol, 0.0, 0.0, setting)
        if g is None:
            raise Refused("space group '%s' unknown to gemmi" % symbol)
        ops = group_ops(g)
    return reading(cell, ops, rows)


def cell_values(items):
    """The six values of a CELL line, each behind its prefix ('a=', 'AL=')."""
    v = [net.number(re.sub(r"^[A-Za-z]+=", "", x)) for x in items[:6]]
    return v if len(v) == 6 else None


def read_retrieve(path):
    """ICSD RETRIEVE: CELL with a=, b=, c=, a=, b=, g=; SGR the symbol up to
    '(' and its number and setting in the brackets; SYM lines the operators;
    after PARM the atom lines (indented five blanks): element, number,
    oxidation state, Wyckoff symbol, x, y, z and the site occupancy SOF (1
    when missing)."""
    cell, symbol, setting, syms, rows, inatoms = None, "", "", [], [], False
    for ln in net.lines(path):
        body = ln[1:]
        key = body[:4].upper()
        if inatoms and ln.startswith("     ") and ln.strip():
            it = ln.split()
            if len(it) >= 7:
                rows.append((element_of(it[0]), np.array([icsd_coordinate(v) for v in it[4:7]]),
                             net.number(it[7]) if len(it) > 7 else 1.0))
            continue
        inatoms = False
        if key == "PARM":
            inatoms = True
        elif key == "CELL":
            cell = cell_values(body.split()[1:])
        elif key.startswith("SGR"):
            rest = body[5:]
            symbol = rest.split("(")[0]
            m = re.search(r"\(([^)]*)\)", rest)
            setting = m.group(1) if m else ""
        elif key.startswith("SYM"):
            syms.append(body[5:].replace(" ", ""))
    return icsd_reading(rows, cell, symbol, setting, syms)


def read_original(path):
    """ICSD Original: CELL with A=, B=, C=, AL=, BE=, GA=; SGR the symbol;
    after the 'At' heading (the word At and no atom number after it)
    the atom lines up to an empty line: element in columns 2-5, number in
    6-8, then oxidation state, Wyckoff symbol, x, y, z and the site
    occupancy (1 when missing)."""
    cell, symbol, syms, rows, inatoms = None, "", [], [], False
    for ln in net.lines(path):
        body = ln[1:]
        if inatoms:
            if not body.strip() or body.startswith(("REM", "RVAL")):
                inatoms = False
                continue
            it = ln[8:].split()
            if len(it) >= 5:
                rows.append((element_of(ln[1:5].replace(" ", "")),
                             np.array([icsd_coordinate(v) for v in it[2:5]]),
                             net.number(it[5]) if len(it) > 5 else 1.0))
            continue
        key = body[:4].upper()
        if body.startswith("At  ") and not (body[2:].split() or [""])[0].isdigit():
            inatoms = True
        elif key == "CELL":
            cell = cell_values(body.split()[1:])
        elif key.startswith("SGR"):
            symbol = body[5:18]
        elif key.startswith("SYM"):
            syms.append(body[5:].replace(" ", ""))
    return icsd_reading(rows, cell, symbol, "", syms)


def can_element(line):
    """The element symbol of a CAN/SND atom line: columns 12-13, the two
    letters when they name an element, else the first."""
    t = line[11:13]
    two = t if len(t) == 2 and t.isalpha() else ""
    if two and gemmi.Element(two).name != "X":
        return gemmi.Element(two).name
    return element_of(t[:1])


def read_cansnd(path):
    """ICSD CAN/SND: the CE: line and its continuation (a=, b=, c=, alpha=,
    beta=, gamma=, spgr= the symbol without blanks, a final R or H its axes,
    Z or S its origin choice (2 or 1); angles 90 unless given), after
    'AT COORDS:' the atom lines (five blanks first): the label in columns
    12-17 (its first two columns the element symbol), x, y, z; no occupancy:
    every atom is whole."""
    text = net.lines(path)
    cell = {"ALPHA": 90.0, "BETA": 90.0, "GAMMA": 90.0}
    symbol, rows, inatoms = "", [], False
    for k, ln in enumerate(text):
        if ln.startswith("---"):
            break
        if inatoms:
            if ln.startswith("     "):
                v = re.findall(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)", ln[16:78])
                if len(v) >= 3:
                    rows.append((can_element(ln), np.array([float(x) for x in v[:3]]), 1.0))
                continue
            inatoms = False
        if ln[:3].upper() == "CE:":
            joined = ln + (" " + text[k + 1] if k + 1 < len(text) and text[k + 1].startswith("   ") else "")
            for item in joined.split()[1:]:
                m = re.match(r"([A-Za-z]+)=(.*)$", item)
                if not m:
                    continue
                key, value = m.group(1).upper(), m.group(2).split("(")[0]
                if key in ("A", "B", "C", "ALPHA", "BETA", "GAMMA") and net.isnumber(value):
                    cell[key] = float(value)
                elif key == "SPGR":
                    symbol = value
        if ln[:10].upper() == "AT COORDS:":
            inatoms = True
    if not all(k in cell for k in "ABC"):
        raise Refused("no cell")
    abc = [cell["A"], cell["B"], cell["C"], cell["ALPHA"], cell["BETA"], cell["GAMMA"]]
    setting = ""
    if len(symbol) > 1 and symbol[-1] in "RHZS":
        symbol, setting = symbol[:-1], {"R": "R", "H": "H", "Z": "2", "S": "1"}[symbol[-1]]
    return icsd_reading(rows, abc, symbol + (":" + setting if setting else ""), "", [])


# -------------------------------------------------------------- RIETAN

def rietan_row(block):
    """One row of a RIETAN operator: translation (11 columns) and two axis
    codes (2 columns each: 1, 2, 3 for +x, +y, +z, negative for minus)."""
    t = float(block[:11])
    row = [0, 0, 0]
    for code in (block[11:13], block[13:15]):
        c = int(code) if code.strip() else 0
        if c:
            row[abs(c) - 1] = 1 if c > 0 else -1
    return row, t


def read_rietan(path):
    """The RIETAN file for ORFFE, in the order ORFFE reads it (see the
    module's text): the operators listed, one a line, and the identity make
    the group; its order is the general multiplicity."""
    text = net.lines(path)
    k = next(n for n, ln in enumerate(text) if ln.upper().startswith("ENDCON1")) + 1
    count = int(text[k].split()[0]) // 10
    k += 1
    atoms = []
    for ln in text[k:k + count]:
        v = [float(x) for x in ln[9:].split()]
        atoms.append((ln[:9].replace(" ", ""), np.array(v[1:4]), v[0]))
    k += count + 1
    m = int(text[k].split()[0])
    k += 1 + m
    a, b, c, ca, cb, cg = [float(x) for x in text[k].split()[:6]]
    cell = [a, b, c] + [math.degrees(math.acos(max(-1.0, min(1.0, x)))) for x in (ca, cb, cg)]
    k += 1
    values = 0
    while values < 6:
        values += len(text[k].replace(",", " ").split())
        k += 1
    ops = [gemmi.Op("x,y,z")]
    while not text[k].upper().startswith("ENDSYM"):
        rows = [rietan_row(text[k][15 * r:15 * r + 15]) for r in range(3)]
        terms = []
        for row, t in rows:
            term = "".join("%s%s" % ("+" if v > 0 else "-", "xyz"[c]) for c, v in enumerate(row) if v)
            terms.append(term + ("%+.6f" % t if t else ""))
        ops.append(net.op_of(",".join(terms)))
        k += 1
    group = closure(ops)
    if group is None:
        raise Refused("the operators make no space group")
    named = net.labelled(atoms, [])
    return reading(cell, group, named, relative=True)


# ------------------------------------------------------------ FULLPROF

def fullprof_group(symbol, angles):
    """The group a FULLPROF symbol names (CrysFML's names, see the module's
    text), or None."""
    s = symbol.strip()
    words = s.split()
    if len(words) > 2 and words[-1] in ("R", "H"):
        s = " ".join(words[:-1]) + ":" + words[-1]
    if ":" in s:
        return net.group(s)
    g = net.group(s, 0.0, 0.0)
    return origin_two(g)


def read_fullprof(path):
    """The first phase of a FULLPROF control file (found by its column
    heading '!Nat'): its flags (Nat, Jbt, Isy), the symbol (columns 1-20 of
    the symbol line), for Isy not 0 the symmetry line (Nsym, Cen) and the
    SYMM lines, the atom lines (label, type, then x, y, z, B and the
    occupancy relative to the general position; a magnetic phase, Jbt not 0,
    writes two more fields before the coordinates) and the phase's cell (the
    six numbers after its 'a b c alpha beta gamma' comment line)."""
    text = net.lines(path)
    i = next((n for n, ln in enumerate(text) if ln.startswith("!Nat")), None)
    if i is None:
        raise Refused("no phase")
    j = i + 1
    while text[j].startswith("!"):
        j += 1
    f = text[j].split()
    nat, jbt, isy = int(f[0]), int(f[6]), int(f[8])
    cell = None
    for c in range(j, len(text) - 1):
        if text[c].startswith("!Nat") and c > j:
            break
        if text[c].startswith("!") and "alpha" in text[c] and "gamma" in text[c]:
            v = text[c + 1].split()
            if len(v) >= 6 and all(net.isnumber(x) for x in v[:6]):
                cell = [float(x) for x in v[:6]]
            break
    if cell is None:
        raise Refused("no cell")
    k, symbol = j + 1, None
    while k < len(text) and not text[k].startswith("!Nat"):
        t = text[k]
        k += 1
        if t.startswith("!") or not t.strip() or net.isnumber(t.split()[0]):
            continue
        symbol = t.split("<--")[0][:20].strip()
        break
    if symbol is None:
        raise Refused("no space-group symbol")
    if isy == 0:
        g = fullprof_group(symbol, cell[3:])
        if g is None:
            raise Refused("space group '%s' unknown to gemmi" % symbol)
        ops = group_ops(g)
    else:
        while text[k].startswith("!") or not text[k].strip():
            k += 1
        nsym, cen = [int(v) for v in text[k].split()[:2]]
        k += 1
        symm = []
        while len(symm) < nsym and k < len(text):
            t = text[k]
            k += 1
            if t.upper().startswith("SYMM"):
                symm.append(t[4:].replace(" ", ""))
        ops = lettered([net.op_of(s) for s in symm], symbol[:1].upper(), cen == 2)
    occ = 4 if jbt == 0 else 6  # the occupancy's place among the numbers
    atoms, left = [], nat
    while left > 0 and k < len(text):
        # A comment begins with '#' after a blank ("# conn"); a label may
        # hold one ("O1#", the writers' second O1).
        t = re.split(r"\s#", text[k])[0].split(None, 2)
        k += 1
        if len(t) < 3 or t[0].startswith("!") or net.isnumber(t[1]) or t[0].upper() in (
                "SYMM", "MSYM", "BASR", "BASI"):
            continue
        values = re.findall(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?", t[2])
        if len(values) <= occ:
            continue
        first = 2 if jbt != 0 else 0
        xyz = np.array([float(v) for v in values[first:first + 3]])
        atoms.append((net.fullprof_element(t[1]), xyz, float(values[occ])))
        left -= 1
    return reading(cell, ops, atoms, relative=True)


# --------------------------------------------------------------- ORTEP

def read_ortep(path):
    """ORTEP instructions as cell_content reads them (ortep_cards), each
    translation as written. The element is the one the label names; every
    atom is whole."""
    cell, ops, atoms = net.ortep_cards(path, lambda t: "%+.8f" % t)
    return reading(cell, distinct(ops), net.labelled(atoms, []))


# ---------------------------------------------------------- Ravel ATOMS

def read_atoms(path):
    """Ravel ATOMS input as cell_content reads it (atoms_keywords, atoms_cell);
    origin choice 2 in the groups of two; every atom whole."""
    symbol, cell, moved, atoms = net.atoms_keywords(path)
    if symbol is None or "a" not in cell:
        raise Refused("no space group or no cell")
    g = net.atoms_group(symbol)
    if g is None:
        raise Refused("space group '%s' unknown to gemmi" % symbol)
    abc, angles, rhombohedral = net.atoms_cell(g, cell)
    if g.hm.startswith("R"):
        g = gemmi.find_spacegroup_by_name(g.hm + (":R" if rhombohedral else ":H"))
    g = origin_two(g)
    atoms = [(el, np.array(xyz) + moved, occ) for el, xyz, occ in atoms]
    return reading(abc + angles, group_ops(g), atoms)
