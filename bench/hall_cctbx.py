#!/usr/bin/env python3
"""The reference figure for BM_BuildAll530FromHall (bench_sg.cpp): cctbx building
the groups of the 530 table settings from their Hall symbols, best of 20 passes,
wall-clock and processor time. The Hall symbols are read from core/sgtable.cpp.

    /usr/bin/python3 bench/hall_cctbx.py
"""
import os
import re
import time

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def hall_symbols():
    with open(os.path.join(ROOT, "core", "sgtable.cpp"), encoding="ascii") as f:
        text = f.read()
    text = text[text.index("TabSgName[]"):]
    rows = re.findall(r'^\s*\{"((?:[^"\\]|\\.)*)", \d+,', text, re.M)
    halls = [r.replace('\\"', '"').replace("\\\\", "\\") for r in rows if r]
    assert len(halls) == 530, len(halls)
    return halls


def main():
    halls = hall_symbols()
    wall = cpu = float("inf")
    for _ in range(20):
        t, c = time.perf_counter(), time.process_time()
        for h in halls:
            sgtbx.space_group(h)
        wall = min(wall, time.perf_counter() - t)
        cpu = min(cpu, time.process_time() - c)
    print(f"cctbx sgtbx.space_group(hall), 530 settings, best of 20 passes: "
          f"{wall * 1000:.2f} ms wall, {cpu * 1000:.2f} ms CPU")


if __name__ == "__main__":
    main()
