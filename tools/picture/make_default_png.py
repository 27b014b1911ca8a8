#!/usr/bin/env python3
"""Draws the start-up picture data/DEFAULT.PNG.

Left: the cubic perovskite cell (SrTiO3: Sr at the corners, Ti at the centre, O at
the face centres, with the TiO6 octahedron), projected in perspective and shaded.
Right: its X-ray powder pattern for Cu K-alpha, calculated from the same cell.

Uses only the Python standard library; the output depends on nothing but this
script. Run from anywhere:  python3 tools/picture/make_default_png.py [output]
"""
import math
import os
import struct
import sys
import zlib

W, H = 460, 200          # picture size in pixels
SS = 3                   # supersampling factor (anti-aliasing)
BG_TOP = (236, 241, 248)
BG_BOTTOM = (206, 216, 232)

# --- the structure ---------------------------------------------------------------
A = 3.905                # SrTiO3 cell edge, angstroms
ATOMS = []               # (fractional xyz, radius in cell units, colour)
for x in (0, 1):
    for y in (0, 1):
        for z in (0, 1):
            ATOMS.append(((x, y, z), 0.17, (60, 170, 90)))          # Sr
ATOMS.append(((0.5, 0.5, 0.5), 0.12, (120, 130, 150)))              # Ti
for f in ((0.5, 0.5, 0), (0.5, 0.5, 1), (0.5, 0, 0.5), (0.5, 1, 0.5),
          (0, 0.5, 0.5), (1, 0.5, 0.5)):
    ATOMS.append((f, 0.11, (210, 50, 40)))                          # O

EDGES = []
corners = [(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1)]
for i, p in enumerate(corners):
    for q in corners[i + 1:]:
        if sum(abs(a - b) for a, b in zip(p, q)) == 1:
            EDGES.append((p, q))
BONDS = [((0.5, 0.5, 0.5), a[0]) for a in ATOMS if a[2] == (210, 50, 40)]


def rotate(p):
    """Cell coordinates to view coordinates (x right, y down, z away)."""
    x, y, z = (c - 0.5 for c in p)
    yaw, pitch = math.radians(28), math.radians(-22)
    x, z = x * math.cos(yaw) + z * math.sin(yaw), -x * math.sin(yaw) + z * math.cos(yaw)
    y, z = y * math.cos(pitch) - z * math.sin(pitch), y * math.sin(pitch) + z * math.cos(pitch)
    return x, -y, z


def project(p):
    """View coordinates to supersampled pixels; returns (px, py, depth, scale)."""
    x, y, z = p
    persp = 3.2 / (3.2 + z)
    size = 92 * SS
    cx, cy = 108 * SS, 97 * SS
    return cx + x * size * persp, cy + y * size * persp, z, size * persp


# --- the powder pattern ----------------------------------------------------------
LAMBDA = 1.5406          # Cu K-alpha1, angstroms


def scattering(z, s):
    """A rough atomic scattering factor: Z falling off with sin(theta)/lambda."""
    return z * math.exp(-(2.2 * s) ** 2 * (1 + 10.0 / z)) + 0.15 * z


def pattern():
    """Peak list (two-theta, intensity) up to 80 degrees."""
    groups = {}
    for h in range(-5, 6):
        for k in range(-5, 6):
            for l in range(-5, 6):
                n = h * h + k * k + l * l
                if n == 0:
                    continue
                d = A / math.sqrt(n)
                if LAMBDA / (2 * d) >= 1:
                    continue
                s = 1 / (2 * d)
                fsr, fti, fo = scattering(38, s), scattering(22, s), scattering(8, s)
                f = (fsr + fti * (-1) ** (h + k + l)
                     + fo * ((-1) ** (h + k) + (-1) ** (h + l) + (-1) ** (k + l)))
                groups[n] = groups.get(n, 0.0) + f * f
    peaks = []
    for n, f2 in groups.items():
        theta = math.asin(LAMBDA * math.sqrt(n) / (2 * A))
        tth = 2 * math.degrees(theta)
        if tth > 80:
            continue
        lp = (1 + math.cos(2 * theta) ** 2) / (math.sin(theta) ** 2 * math.cos(theta))
        peaks.append((tth, f2 * lp))
    top = max(i for _, i in peaks)
    return [(t, i / top) for t, i in sorted(peaks)]


# --- drawing ---------------------------------------------------------------------
class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = [0.0] * (w * h * 3)
        self.depth = [1e9] * (w * h)
        for y in range(h):
            t = y / (h - 1)
            c = [BG_TOP[i] + (BG_BOTTOM[i] - BG_TOP[i]) * t for i in range(3)]
            for x in range(w):
                k = 3 * (y * w + x)
                self.rgb[k:k + 3] = c

    def put(self, x, y, z, c, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = y * self.w + x
            if z <= self.depth[i]:
                if alpha >= 1.0:
                    self.depth[i] = z
                k = 3 * i
                for j in range(3):
                    self.rgb[k + j] = self.rgb[k + j] * (1 - alpha) + c[j] * alpha

    def sphere(self, cx, cy, cz, r, colour):
        light = (-0.5, -0.6, -0.62)
        ln = math.sqrt(sum(v * v for v in light))
        light = tuple(v / ln for v in light)
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
                d2 = dx * dx + dy * dy
                if d2 > 1:
                    continue
                dz = -math.sqrt(1 - d2)
                diff = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
                rx, ry, rz = (2 * diff * n - l for n, l in zip((dx, dy, dz), light))
                specular = max(0.0, -rz) ** 24
                shade = 0.28 + 0.72 * diff
                c = [min(255.0, v * shade + 255 * 0.55 * specular) for v in colour]
                edge = 0.6 if d2 > 0.93 else 1.0
                c = [v * edge for v in c]
                self.put(x, y, cz + dz * r / 1000.0, c)

    def line(self, p, q, width, colour, alpha=1.0):
        (x0, y0, z0), (x1, y1, z1) = p, q
        lx, ly = x1 - x0, y1 - y0
        l2 = lx * lx + ly * ly or 1.0
        for y in range(int(min(y0, y1) - width) - 1, int(max(y0, y1) + width) + 2):
            for x in range(int(min(x0, x1) - width) - 1, int(max(x0, x1) + width) + 2):
                t = max(0.0, min(1.0, ((x + 0.5 - x0) * lx + (y + 0.5 - y0) * ly) / l2))
                ex, ey = x + 0.5 - (x0 + t * lx), y + 0.5 - (y0 + t * ly)
                if ex * ex + ey * ey <= width * width:
                    self.put(x, y, z0 + t * (z1 - z0), colour, alpha)

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, -1e9, colour, alpha)

    def downsample(self, f):
        w, h = self.w // f, self.h // f
        out = bytearray()
        for y in range(h):
            out.append(0)  # PNG filter type: none
            for x in range(w):
                acc = [0.0, 0.0, 0.0]
                for sy in range(f):
                    row = (y * f + sy) * self.w
                    for sx in range(f):
                        k = 3 * (row + x * f + sx)
                        acc[0] += self.rgb[k]
                        acc[1] += self.rgb[k + 1]
                        acc[2] += self.rgb[k + 2]
                out.extend(int(round(v / (f * f))) for v in acc)
        return w, h, bytes(out)


def draw():
    cv = Canvas(W * SS, H * SS)

    # The cell: edges, the octahedron's bonds, then the atoms (depth-tested).
    for p, q in EDGES:
        a, b = project(rotate(p)), project(rotate(q))
        cv.line(a[:3], b[:3], 1.1 * SS, (40, 45, 60))
    for p, q in BONDS:
        a, b = project(rotate(p)), project(rotate(q))
        cv.line(a[:3], b[:3], 2.2 * SS, (150, 120, 120))
    for frac, radius, colour in ATOMS:
        x, y, z, scale = project(rotate(frac))
        cv.sphere(x, y, z, radius * scale, colour)

    # The powder pattern: frame, then the calculated curve.
    left, right, top, bottom = 225 * SS, 445 * SS, 28 * SS, 172 * SS
    cv.rect(left, top, right, bottom, (255, 255, 255), 0.55)
    axis = (60, 65, 80)
    flat = lambda x, y: (x, y, -1e9)
    cv.line(flat(left, bottom), flat(right, bottom), 0.9 * SS, axis)
    cv.line(flat(left, top), flat(left, bottom), 0.9 * SS, axis)
    lo, hi = 15.0, 80.0
    for t in range(20, 81, 10):
        x = left + (t - lo) / (hi - lo) * (right - left)
        cv.line(flat(x, bottom), flat(x, bottom + 4 * SS), 0.8 * SS, axis)
    peaks = pattern()
    fwhm = 0.8
    sigma = fwhm / (2 * math.sqrt(2 * math.log(2)))
    prev = None
    steps = (right - left) // 2
    for i in range(int(steps) + 1):
        t = lo + (hi - lo) * i / steps
        v = sum(h * math.exp(-0.5 * ((t - p) / sigma) ** 2) for p, h in peaks)
        x = left + (t - lo) / (hi - lo) * (right - left)
        y = bottom - 2 * SS - v * (bottom - top - 10 * SS)
        cv.line(flat(x, y), flat(x, bottom - 1), 0.6 * SS, (30, 80, 170), 0.35)
        if prev:
            cv.line(flat(*prev), flat(x, y), 1.0 * SS, (20, 60, 150))
        prev = (x, y)
    return cv.downsample(SS)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "DEFAULT.PNG")
    w, h, raw = draw()
    with open(out, "wb") as f:
        f.write(png(w, h, raw))
    print("wrote %s (%d x %d)" % (os.path.normpath(out), w, h))


if __name__ == "__main__":
    main()
