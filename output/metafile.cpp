#include "output/metafile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

void put16(std::vector<unsigned char>& v, int x) {
    v.push_back((unsigned char)(x & 0xff));
    v.push_back((unsigned char)((x >> 8) & 0xff));
}
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back((unsigned char)(x >> (8 * i)));
}
void putfloat(std::vector<unsigned char>& v, float f) {
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    put32(v, u);
}

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<std::uint32_t> codepoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t cp = n ? c & (0x3F >> n) : c;
        bool ok = i + std::size_t(n) < s.size() + (n ? 0 : 1);
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char d = (unsigned char)s[i + std::size_t(k)];
            if ((d & 0xC0) != 0x80) ok = false;
            else cp = cp << 6 | (d & 0x3F);
        }
        if (!ok || (n && c < 0xC2)) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += std::size_t(n) + 1;
        }
    }
    return out;
}

std::vector<unsigned char> utf16(const std::string& s) {
    std::vector<unsigned char> out;
    for (std::uint32_t cp : codepoints(s)) {
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            put16(out, int(0xD800 + (cp >> 10)));
            put16(out, int(0xDC00 + (cp & 0x3FF)));
        } else {
            put16(out, int(cp));
        }
    }
    return out;
}

int clamp16(int v) { return std::clamp(v, -32768, 32767); }

void rectl(std::vector<unsigned char>& v, int l, int t, int r, int b) {
    put32(v, std::uint32_t(l));
    put32(v, std::uint32_t(t));
    put32(v, std::uint32_t(r));
    put32(v, std::uint32_t(b));
}

// Bounds of points: left, top, right, bottom.
void pointbounds(std::vector<unsigned char>& v, const std::vector<MetaPoint>& pts) {
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (const MetaPoint& p : pts) {
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    if (pts.empty()) l = t = r = b = 0;
    rectl(v, l, t, r, b);
}

}  // namespace

MetaRecorder::MetaRecorder(Kind kind) : kind_(kind) {}

void MetaRecorder::emfframe(int boundsRight, int boundsBottom, int frameRight, int frameBottom,
                            const std::string& description) {
    boundsr_ = boundsRight;
    boundsb_ = boundsBottom;
    framer_ = frameRight;
    frameb_ = frameBottom;
    description_ = description;
}

void MetaRecorder::wmfrecord(int function, const std::vector<unsigned char>& params) {
    std::uint32_t words = std::uint32_t(3 + (params.size() + 1) / 2);
    put32(body_, words);
    put16(body_, function);
    body_.insert(body_.end(), params.begin(), params.end());
    if (params.size() & 1) body_.push_back(0);
    maxrecord_ = std::max(maxrecord_, words);
    ++nrecords_;
}

void MetaRecorder::wmfrecord(int function, std::initializer_list<int> words) {
    std::vector<unsigned char> p;
    for (int w : words) put16(p, clamp16(w));
    wmfrecord(function, p);
}

void MetaRecorder::emfrecord(int type, const std::vector<unsigned char>& params) {
    put32(body_, std::uint32_t(type));
    put32(body_, std::uint32_t(8 + (params.size() + 3) / 4 * 4));
    body_.insert(body_.end(), params.begin(), params.end());
    while (body_.size() % 4) body_.push_back(0);
    ++nrecords_;
}

int MetaRecorder::newhandle() {
    // WMF objects take the lowest free slot from 0; EMF handles count from 1.
    std::size_t first = kind_ == Wmf ? 0 : 1;
    if (slots_.size() < first) slots_.resize(first, true);
    for (std::size_t i = first; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = true;
            return int(i);
        }
    slots_.push_back(true);
    return int(slots_.size() - 1);
}

int MetaRecorder::pen(int style, int width, MetaColour colour) {
    int h = newhandle();
    std::vector<unsigned char> p;
    if (kind_ == Wmf) {
        put16(p, style);
        put16(p, clamp16(width));
        put16(p, 0);
        put32(p, colour);
        wmfrecord(0x02FA, p);
    } else {
        put32(p, std::uint32_t(h));
        put32(p, std::uint32_t(style));
        put32(p, std::uint32_t(width));
        put32(p, 0);
        put32(p, colour);
        emfrecord(38, p);
    }
    return h;
}

int MetaRecorder::brush(int style, MetaColour colour) {
    int h = newhandle();
    std::vector<unsigned char> p;
    if (kind_ == Wmf) {
        put16(p, style);
        put32(p, colour);
        put16(p, 0);
        wmfrecord(0x02FC, p);
    } else {
        put32(p, std::uint32_t(h));
        put32(p, std::uint32_t(style));
        put32(p, colour);
        put32(p, 0);
        emfrecord(39, p);
    }
    return h;
}

int MetaRecorder::font(int height, int weight, bool italic, int escapement, const std::string& face) {
    int h = newhandle();
    std::vector<unsigned char> p;
    if (kind_ == Emf) put32(p, std::uint32_t(h));
    auto num = [&](int v) { kind_ == Wmf ? put16(p, clamp16(v)) : put32(p, std::uint32_t(v)); };
    num(height);
    num(0);            // width: the font's own
    num(escapement);
    num(escapement);   // orientation
    num(weight);
    p.push_back(italic ? 1 : 0);
    p.push_back(0);    // underline
    p.push_back(0);    // strike-out
    p.push_back(0);    // ANSI character set
    p.push_back(0);    // default output precision
    p.push_back(0);    // default clip precision
    p.push_back(0);    // default quality
    p.push_back(0);    // default pitch and family
    std::string name = face.substr(0, 31);
    if (kind_ == Wmf) {
        p.insert(p.end(), name.begin(), name.end());
        p.resize(p.size() + 32 - name.size(), 0);
        wmfrecord(0x02FB, p);
    } else {
        std::vector<unsigned char> w = utf16(name);
        w.resize(64, 0);
        p.insert(p.end(), w.begin(), w.end());
        emfrecord(82, p);
    }
    return h;
}

void MetaRecorder::select(int handle) {
    if (kind_ == Wmf) {
        wmfrecord(0x012D, {handle});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(handle));
        emfrecord(37, p);
    }
}

void MetaRecorder::remove(int handle) {
    if (handle >= 0 && std::size_t(handle) < slots_.size()) slots_[std::size_t(handle)] = false;
    if (kind_ == Wmf) {
        wmfrecord(0x01F0, {handle});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(handle));
        emfrecord(40, p);
    }
}

void MetaRecorder::mapmode(int mode) {
    if (kind_ == Wmf) {
        wmfrecord(0x0103, {mode});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(mode));
        emfrecord(17, p);
    }
}

void MetaRecorder::windoworg(int x, int y) {
    if (kind_ == Wmf) {
        wmfrecord(0x020B, {y, x});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(x));
        put32(p, std::uint32_t(y));
        emfrecord(10, p);
    }
}

void MetaRecorder::windowext(int w, int h) {
    if (kind_ == Wmf) {
        wmfrecord(0x020C, {h, w});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(w));
        put32(p, std::uint32_t(h));
        emfrecord(9, p);
    }
}

void MetaRecorder::clipnone() {
    if (kind_ == Wmf) {
        wmfrecord(0x012C, {0});
    } else {
        std::vector<unsigned char> p;
        put32(p, 0);   // no region data
        put32(p, 5);   // RGN_COPY
        emfrecord(75, p);
    }
}

void MetaRecorder::clip(int left, int top, int right, int bottom) {
    if (kind_ == Wmf) {
        wmfrecord(0x0416, {bottom, right, top, left});
    } else {
        std::vector<unsigned char> p;
        rectl(p, left, top, right, bottom);
        emfrecord(30, p);
    }
}

void MetaRecorder::savedc() {
    if (kind_ == Wmf) wmfrecord(0x001E, std::vector<unsigned char>{});
    else emfrecord(33, {});
}

void MetaRecorder::restoredc() {
    if (kind_ == Wmf) {
        wmfrecord(0x0127, {-1});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(-1));
        emfrecord(34, p);
    }
}

void MetaRecorder::moveto(int x, int y) {
    if (kind_ == Wmf) {
        wmfrecord(0x0214, {y, x});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(x));
        put32(p, std::uint32_t(y));
        emfrecord(27, p);
    }
}

void MetaRecorder::lineto(int x, int y) {
    if (kind_ == Wmf) {
        wmfrecord(0x0213, {y, x});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(x));
        put32(p, std::uint32_t(y));
        emfrecord(54, p);
    }
}

void MetaRecorder::polyline(const std::vector<MetaPoint>& points) {
    std::vector<unsigned char> p;
    if (kind_ == Wmf) {
        put16(p, int(points.size()));
        for (const MetaPoint& q : points) put16(p, clamp16(q.x)), put16(p, clamp16(q.y));
        wmfrecord(0x0325, p);
    } else {
        pointbounds(p, points);
        put32(p, std::uint32_t(points.size()));
        for (const MetaPoint& q : points) put32(p, std::uint32_t(q.x)), put32(p, std::uint32_t(q.y));
        emfrecord(4, p);
    }
}

void MetaRecorder::polygon(const std::vector<MetaPoint>& points) {
    std::vector<unsigned char> p;
    if (kind_ == Wmf) {
        put16(p, int(points.size()));
        for (const MetaPoint& q : points) put16(p, clamp16(q.x)), put16(p, clamp16(q.y));
        wmfrecord(0x0324, p);
    } else {
        pointbounds(p, points);
        put32(p, std::uint32_t(points.size()));
        for (const MetaPoint& q : points) put32(p, std::uint32_t(q.x)), put32(p, std::uint32_t(q.y));
        emfrecord(3, p);
    }
}

void MetaRecorder::rectangle(int left, int top, int right, int bottom) {
    if (kind_ == Wmf) {
        wmfrecord(0x041B, {bottom, right, top, left});
    } else {
        std::vector<unsigned char> p;
        rectl(p, left, top, right, bottom);
        emfrecord(43, p);
    }
}

void MetaRecorder::ellipse(int left, int top, int right, int bottom) {
    if (kind_ == Wmf) {
        wmfrecord(0x0418, {bottom, right, top, left});
    } else {
        std::vector<unsigned char> p;
        rectl(p, left, top, right, bottom);
        emfrecord(42, p);
    }
}

void MetaRecorder::textcolour(MetaColour colour) {
    std::vector<unsigned char> p;
    put32(p, colour);
    if (kind_ == Wmf) wmfrecord(0x0209, p);
    else emfrecord(24, p);
}

void MetaRecorder::bkmode(int mode) {
    if (kind_ == Wmf) {
        wmfrecord(0x0102, {mode});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(mode));
        emfrecord(18, p);
    }
}

void MetaRecorder::textalign(int align) {
    if (kind_ == Wmf) {
        wmfrecord(0x012E, {align});
    } else {
        std::vector<unsigned char> p;
        put32(p, std::uint32_t(align));
        emfrecord(22, p);
    }
}

void MetaRecorder::text(int x, int y, const std::string& s, int charwidth) {
    std::vector<unsigned char> p;
    if (kind_ == Wmf) {
        // Latin-1 bytes; characters beyond it become "?".
        std::string bytes;
        for (std::uint32_t cp : codepoints(s)) bytes += cp < 256 ? char(cp) : '?';
        bytes = bytes.substr(0, 32000);
        put16(p, int(bytes.size()));
        p.insert(p.end(), bytes.begin(), bytes.end());
        if (bytes.size() & 1) p.push_back(0);
        put16(p, clamp16(y));
        put16(p, clamp16(x));
        wmfrecord(0x0521, p);
        return;
    }
    std::vector<unsigned char> w = utf16(s);
    std::uint32_t n = std::uint32_t(w.size() / 2);
    std::uint32_t offstring = 76;
    std::uint32_t offdx = offstring + std::uint32_t((w.size() + 3) / 4 * 4);
    int right = x + int(n) * charwidth;
    rectl(p, x, y, right, y + std::max(1, charwidth * 2));  // bounds (an estimate)
    put32(p, 1);          // GM_COMPATIBLE
    putfloat(p, 0.0f);
    putfloat(p, 0.0f);
    put32(p, std::uint32_t(x));
    put32(p, std::uint32_t(y));
    put32(p, n);
    put32(p, offstring);
    put32(p, 0);          // options
    rectl(p, 0, 0, -1, -1);  // no clipping rectangle
    put32(p, offdx);
    p.insert(p.end(), w.begin(), w.end());
    while ((p.size() + 8) % 4) p.push_back(0);
    for (std::uint32_t i = 0; i < n; ++i) put32(p, std::uint32_t(charwidth));
    emfrecord(84, p);
}

std::vector<unsigned char> MetaRecorder::finish() const {
    std::vector<unsigned char> out;
    if (kind_ == Wmf) {
        std::uint32_t words = std::uint32_t(9 + body_.size() / 2 + 3);
        put16(out, 1);       // in memory
        put16(out, 9);       // header words
        put16(out, 0x0300);  // version
        put32(out, words);
        put16(out, int(slots_.size()));
        put32(out, std::max<std::uint32_t>(maxrecord_, 3));
        put16(out, 0);
        out.insert(out.end(), body_.begin(), body_.end());
        put32(out, 3);       // end of file
        put16(out, 0);
        return out;
    }
    std::vector<unsigned char> desc = utf16(description_);
    put16(desc, 0);
    put16(desc, 0);
    std::uint32_t ndesc = std::uint32_t(desc.size() / 2);
    while (desc.size() % 4) desc.push_back(0);
    std::uint32_t headsize = std::uint32_t(88 + desc.size());
    std::uint32_t total = headsize + std::uint32_t(body_.size()) + 20;
    put32(out, 1);
    put32(out, headsize);
    rectl(out, 0, 0, boundsr_, boundsb_);
    rectl(out, 0, 0, framer_, frameb_);
    put32(out, 0x464D4520);  // " EMF"
    put32(out, 0x10000);
    put32(out, total);
    put32(out, std::uint32_t(nrecords_ + 2));
    put16(out, int(std::max<std::size_t>(slots_.size(), 1)));
    put16(out, 0);
    put32(out, ndesc);
    put32(out, 88);
    put32(out, 0);           // no palette
    // Reference device: 100000 x 100000 pixels on 1000 x 1000 mm, 2540 per inch.
    put32(out, 100000);
    put32(out, 100000);
    put32(out, 1000);
    put32(out, 1000);
    out.insert(out.end(), desc.begin(), desc.end());
    out.insert(out.end(), body_.begin(), body_.end());
    put32(out, 14);          // end of file
    put32(out, 20);
    put32(out, 0);
    put32(out, 16);
    put32(out, 20);
    return out;
}

std::vector<unsigned char> placeableheader(int right, int bottom, int unitsPerInch) {
    std::vector<unsigned char> h;
    put32(h, 0x9AC6CDD7u);
    put16(h, 0);
    put16(h, 0);
    put16(h, 0);
    put16(h, right);
    put16(h, bottom);
    put16(h, unitsPerInch);
    put32(h, 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= unsigned(h[i]) | unsigned(h[i + 1]) << 8;
    put16(h, int(sum & 0xFFFF));
    return h;
}
