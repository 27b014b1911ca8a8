// The PCX (run-length) and TIFF (PackBits or uncompressed, in strips) encoders
// of the raster writer: headers, rows of each band, and what follows the last band.
#include <algorithm>
#include <cstring>

#include "core/helpers.h"  // iround
#include "core/output_state.h"
#include "core/ui.h"
#include "output/outfile.h"
#include "output/outjob.h"  // epshead
#include "output/rasterstate.h"

namespace {

// PCX bytes per line and plane.
int pcxbpl(const RasterState& s) {
    return s.bits == 1 ? (s.width + 7) / 8 : s.bits == 8 ? s.width : s.stride / 3;
}

void entry(unsigned char* p, int tag, int type, std::uint32_t count, std::uint32_t value) {
    put16(p, unsigned(tag));
    put16(p + 2, unsigned(type));
    put32(p + 4, count);
    if (type == 3 && count == 1) {
        put16(p + 8, value);
        put16(p + 10, 0);
    } else {
        put32(p + 8, value);
    }
}

// Turns the picture rows of the band into the order and polarity of a TIFF:
// 24-bit blue, green, red into red, green, blue; 1-bit bytes inverted (1 black).
void tiffrows(RasterState& s, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        unsigned char* p = s.rowptr(y);
        if (s.bits == 24) {
            for (int x = 0; x < s.width; ++x) std::swap(p[3 * x], p[3 * x + 2]);
        } else if (s.bits == 1) {
            for (int i = 0; i < s.rowbytes; ++i) p[i] = (unsigned char)~p[i];
        }
    }
}

// Encodes picture rows y0..y1 as one strip and writes it.
bool tifstrip(OutputJob& job, int y0, int y1, std::uint32_t* bytes) {
    RasterState& s = job.raster;
    tiffrows(s, y0, y1);
    s.encbuf.clear();
    bool pack = job.out.compress != 0;
    std::uint32_t count = 0;
    for (int y = y0; y <= y1; ++y) {
        if (pack) {
            s.encbuf.clear();
            packbits(s.rowptr(y), s.rowbytes, s.encbuf);
            if (!writeout(job, s.encbuf.data(), s.encbuf.size(), "WriteFile error - packbits")) return false;
            count += std::uint32_t(s.encbuf.size());
        } else {
            s.encbuf.insert(s.encbuf.end(), s.rowptr(y), s.rowptr(y) + s.rowbytes);
        }
    }
    if (!pack) {
        if (!writeout(job, s.encbuf.data(), s.encbuf.size(), "WriteFile error - nopack")) return false;
        count = std::uint32_t(s.encbuf.size());
    }
    *bytes = count;
    s.tiffpos += count;
    return true;
}

}  // namespace

bool writeout(OutputJob& job, const void* p, std::size_t n, const char* failure) {
    if (job.file && job.file->write(p, n)) return true;
    msgbox(outfailed(failure), "Error");
    return false;
}

void pcxencode(const unsigned char* p, int n, std::vector<unsigned char>& out) {
    if (n <= 0) return;
    auto hold = [](unsigned char d) { return (d & 0xC0) ? 1 : 0; };
    unsigned char held = p[0];
    int count = hold(held);
    for (int i = 1; i < n; ++i) {
        unsigned char d = p[i];
        if (count == 0) {
            if (d == held) {
                count = 2;
            } else {
                out.push_back(held);
                held = d;
                count = hold(d);
            }
        } else if (count < 63 && d == held) {
            ++count;
        } else {
            out.push_back((unsigned char)(0xC0 + count));
            out.push_back(held);
            held = d;
            count = hold(d);
        }
    }
    if (count) out.push_back((unsigned char)(0xC0 + count));
    out.push_back(held);
}

void packbits(const unsigned char* p, int n, std::vector<unsigned char>& out) {
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
        if (run >= 2) {
            out.push_back((unsigned char)(257 - run));  // -(run - 1)
            out.push_back(p[i]);
            i += run;
            continue;
        }
        int j = i + 1;
        while (j < n && j - i < 63 && !(j + 1 < n && p[j + 1] == p[j])) ++j;
        out.push_back((unsigned char)(j - i - 1));
        out.insert(out.end(), p + i, p + j);
        i = j;
    }
}

bool pcxhead(OutputJob& job) {
    RasterState& s = job.raster;
    unsigned char* h = s.pcxheader;
    std::memset(h, 0, sizeof s.pcxheader);
    int dpi = iround(job.out.rasterdpi);
    h[0] = 0x0A;
    h[1] = s.bits == 1 ? 3 : 5;
    h[2] = 1;
    h[3] = s.bits == 1 ? 1 : 8;
    put16(h + 8, unsigned(s.width - 1));
    put16(h + 10, unsigned(s.rows - 1));
    put16(h + 12, unsigned(dpi));
    put16(h + 14, unsigned(dpi));
    h[65] = s.bits == 24 ? 3 : 1;
    put16(h + 66, unsigned(pcxbpl(s)));
    put16(h + 68, 1);
    return writeout(job, h, sizeof s.pcxheader, "WriteFile error - .PCX header");
}

bool pcxline(OutputJob& job) {
    RasterState& s = job.raster;
    std::vector<unsigned char>& pcxbuf = s.pcxbuf;
    int bpl = pcxbpl(s);
    std::vector<unsigned char> planes;
    for (int y = s.first; y <= s.last; ++y) {
        const unsigned char* p = s.rowptr(y);
        pcxbuf.clear();
        if (s.bits == 24) {
            planes.resize(std::size_t(3) * bpl);
            for (int c = 0; c < 3; ++c)
                for (int x = 0; x < bpl; ++x) planes[std::size_t(c) * bpl + x] = p[3 * x + 2 - c];
            pcxencode(planes.data(), 3 * bpl, pcxbuf);
        } else {
            pcxencode(p, bpl, pcxbuf);
        }
        if (!writeout(job, pcxbuf.data(), pcxbuf.size(), "WriteFile error - .PCX lines")) return false;
    }
    return true;
}

bool pcxpal(OutputJob& job) {
    unsigned char pal[769];
    pal[0] = 12;
    std::memcpy(pal + 1, job.raster.palette, 768);
    return writeout(job, pal, sizeof pal, "WriteFile error - .PCX big palette");
}

bool tifhead(OutputJob& job) {
    RasterState& s = job.raster;
    s.tiffstart = job.out.epspreview ? job.epshead.tiffoffset : 0;
    s.tiffpos = 220;
    s.stripcount = 0;
    s.stripoffsets.assign(std::size_t(std::max(1, s.strips)), 0);
    s.stripbytes.assign(std::size_t(std::max(1, s.strips)), 0);
    std::memset(s.tifheader, 0, sizeof s.tifheader);
    if (!job.file || !job.file->seek(s.tiffstart + 220)) {
        msgbox("SetFilePointer failure - imgset", "Error");
        return false;
    }
    return true;  // the header and the zeros up to 220 are written by tifend
}

bool tifrow(OutputJob& job) {
    RasterState& s = job.raster;
    if (s.strips == 1) return tifstrip(job, s.first, s.last, &s.onestripbytes);
    for (int y = s.first; y <= s.last; y += s.rps) {
        int y1 = std::min(s.last, y + s.rps - 1);
        if (s.stripcount >= int(s.stripoffsets.size())) {
            s.stripoffsets.push_back(0);
            s.stripbytes.push_back(0);
        }
        s.stripoffsets[std::size_t(s.stripcount)] = std::uint32_t(s.tiffpos);
        if (!tifstrip(job, y, y1, &s.stripbytes[std::size_t(s.stripcount)])) return false;
        ++s.stripcount;
    }
    return true;
}

bool tifend(OutputJob& job) {
    RasterState& s = job.raster;
    OutFile* f = job.file;
    unsigned char* h = s.tifheader;
    bool rgb = s.bits == 24;
    bool map = s.bits == 8;
    int n = map ? 13 : 12;
    h[0] = 'I';
    h[1] = 'I';
    put16(h + 2, 42);
    put32(h + 4, 10);
    put16(h + 10, unsigned(n));
    std::uint32_t mapat = 0;
    if (map) {
        unsigned char cm[1536];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) put16(cm + 2 * (c * 256 + i), unsigned(s.palette[i][c]) * 257);
        mapat = std::uint32_t(s.tiffpos);
        if (!writeout(job, cm, sizeof cm, "WriteFile error - end of .TIF")) return false;
        s.tiffpos += sizeof cm;
    }
    std::uint32_t offsets = 220, counts = s.onestripbytes;
    int strips = s.strips == 1 ? 1 : s.stripcount;
    if (strips > 1) {
        std::vector<unsigned char> table(std::size_t(4) * strips);
        for (int i = 0; i < strips; ++i) put32(&table[std::size_t(4) * i], s.stripoffsets[std::size_t(i)]);
        offsets = std::uint32_t(s.tiffpos);
        if (!writeout(job, table.data(), table.size(), "WriteFile error - .TIF offsets")) return false;
        s.tiffpos += (long long)table.size();
        for (int i = 0; i < strips; ++i) put32(&table[std::size_t(4) * i], s.stripbytes[std::size_t(i)]);
        counts = std::uint32_t(s.tiffpos);
        if (!writeout(job, table.data(), table.size(), "WriteFile error - .TIF strip counts")) return false;
        s.tiffpos += (long long)table.size();
    }
    unsigned char* e = h + 12;
    entry(e, 256, 4, 1, std::uint32_t(s.width)), e += 12;
    entry(e, 257, 4, 1, std::uint32_t(s.rows)), e += 12;
    entry(e, 258, 3, rgb ? 3 : 1, rgb ? 188 : unsigned(s.bits)), e += 12;
    entry(e, 259, 3, 1, job.out.compress ? 32773 : 1), e += 12;
    entry(e, 262, 3, 1, s.bits == 1 ? 0 : map ? 3 : 2), e += 12;
    entry(e, 273, 4, std::uint32_t(strips), offsets), e += 12;
    entry(e, 277, 3, 1, rgb ? 3 : 1), e += 12;
    entry(e, 278, 4, 1, std::uint32_t(s.strips == 1 ? s.rows : s.rps)), e += 12;
    entry(e, 279, 4, std::uint32_t(strips), counts), e += 12;
    entry(e, 282, 5, 1, 172), e += 12;
    entry(e, 283, 5, 1, 180), e += 12;
    entry(e, 296, 3, 1, 2), e += 12;
    if (map) entry(e, 320, 3, 768, mapat), e += 12;
    put32(e, 0);  // no next directory
    std::uint32_t dpi = std::uint32_t(iround(job.out.rasterdpi));
    put32(h + 172, dpi);
    put32(h + 176, 1);
    put32(h + 180, dpi);
    put32(h + 184, 1);
    put16(h + 188, 8);
    put16(h + 190, 8);
    put16(h + 192, 8);
    if (job.out.epspreview) {
        long long end = f ? f->tell() : -1;
        if (end < 0) {
            msgbox("SetFilePointer failure - tifend1", "Error");
            return false;
        }
        job.epshead.tifflength = std::uint32_t(end - s.tiffstart);
    }
    if (!f || !f->seek(s.tiffstart)) {
        msgbox("SetFilePointer failure - tifend2", "Error");
        return false;
    }
    return writeout(job, h, sizeof s.tifheader, "WriteFile error - end of .TIF file");
}
