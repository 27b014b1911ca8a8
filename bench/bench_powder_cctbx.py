#!/usr/bin/python3
# cctbx's direct summation over the structure of bench_powder.cpp (4,000 C/N/O
# atoms in a 40 A P 1 cell, B 2), timed for the same two reflection sets: Cu K-alpha
# average to 2-theta 17.1 and every reflection with d >= 3.5 A. Best and median of
# five runs, in processor time (the benchmark reports both wall and processor time).
#   /usr/bin/python3 bench/bench_powder_cctbx.py
import math
import time

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

LAMBDA = (2 * 1.54051 + 1.54433) / 3
NATOMS = 4000
ELEMENTS = ("C", "N", "O")


def frac(x):
    return x - math.floor(x)


def structure():
    cs = crystal.symmetry(unit_cell=(40, 40, 40, 90, 90, 90), space_group_symbol="P 1")
    scs = flex.xray_scatterer()
    for i in range(NATOMS):
        # The same positions as the C++ benchmark.
        xyz = (frac(i * 0.6180339887), frac(i * 0.4142135623), frac(i * 0.7320508075))
        e = ELEMENTS[i % 3]
        scs.append(xray.scatterer(label="%s%d" % (e, i), site=xyz, u=adptbx.b_as_u(2.0),
                                  scattering_type=e))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scs)
    xs.scattering_type_registry(table="it1992")
    return xs


def times(xs, ms, runs=5):
    out = []
    for _ in range(runs):
        t = time.process_time()
        ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        out.append(time.process_time() - t)
    return sorted(out)


xs = structure()
dmin_tth = LAMBDA / (2 * math.sin(math.radians(17.1 / 2)))
for name, dmin in (("2-theta 17.1", dmin_tth), ("d >= 3.5", 3.5)):
    ms = miller.build_set(xs.crystal_symmetry(), False, d_min=dmin)
    t = times(xs, ms)
    print("cctbx direct, %-12s %5d reflections: best %.3f s, median %.3f s"
          % (name, ms.size(), t[0], t[len(t) // 2]))
