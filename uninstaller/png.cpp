/*
 * Decodes PNG data into device-independent bitmap (DIB) pixel rows and passes them to a picture
 * box for drawing. OpenPNG walks the chunks and stores the header fields, palette, transparency,
 * background and the joined IDAT bytes in members, then calls decodeImage. decodeImage inflates
 * the image data with the built-in DEFLATE decoder and undoes the row filters. convert then turns
 * the samples into BGRA and flips them bottom-up, and either blend puts them over a background or
 * they are copied into padded 24- or 32-bit rows in image_. SetOwnBkgndColor and SetToBkgrnd must
 * be called before opening, because blending and drawing read their values during OpenPNG. Errors
 * are reported through ErrorNumber, not a return value.
 */
#include "uninstaller/png.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "uninstaller/platform.h"   // loadNamedResource, messageBox

namespace unin {

// Rounds width times bits up to whole 32-bit words. For example, width 3 at 24 bits gives
// (72+31)/32*4 = 12 bytes, three of them padding.
std::uint64_t DibRowBytes(std::uint64_t width, std::uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// ---- inflating ---------------------------------------------------------------

namespace {

// This is the longest code length DEFLATE allows. buildTable indexes perLength by each length, so
// every length must be at most this.
constexpr int MaxBits = 15;

// A decoding table for codes of at most maxLen bits: 2^maxLen entries indexed by
// the bit-reversed code, each with the code's length (0 unused) and symbol.
struct Table {
    // Only the slot at each code's own reversed bits is filled, not every slot sharing its prefix,
    // so a lookup must match the length as well as the index.
    std::vector<std::uint16_t> length, symbol;
    int minLen = 0, maxLen = 0;
};

// The canonical code of RFC 1951 from the lengths; false when the lengths
// over-subscribe the code space or leave codes unassigned.
bool buildTable(const std::uint8_t* lengths, int count, Table& t) {
    int perLength[MaxBits + 1] = {};
    for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    // left counts the codes still free at the current length: each step doubles it and takes away
    // the codes used. For lengths {2,1,3,3} it goes 1*2-1=1, 1*2-1=1, 1*2-2=0, so the code is
    // complete.
    int left = 1;
    for (int len = 1; len <= MaxBits; ++len) {
        left = left * 2 - perLength[len];
        if (left < 0) return false;
    }
    if (left != 0) return false;   // incomplete (also: no code at all)
    int next[MaxBits + 2] = {};
    int code = 0;
    t.minLen = 0;
    t.maxLen = 0;
    for (int len = 1; len <= MaxBits; ++len) {
        // This computes the first canonical code of each length. For the same example, next[1]=0,
        // next[2]=2 and next[3]=6, so symbol 1 gets 0, symbol 0 gets 10, and symbols 2 and 3 get
        // 110 and 111.
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
        if (perLength[len]) {
            if (!t.minLen) t.minLen = len;
            t.maxLen = len;
        }
    }
    // The table has 2^maxLen slots, which is 8 for the example; zero-length symbols take none.
    t.length.assign(std::size_t(1) << t.maxLen, 0);
    t.symbol.assign(std::size_t(1) << t.maxLen, 0);
    for (int sym = 0; sym < count; ++sym) {
        int len = lengths[sym];
        if (!len) continue;
        int c = next[len]++;
        int rev = 0;
        // Codes are defined most significant bit first but the input is read least significant bit
        // first, so each code is reversed: 110 becomes 011 and is stored in slot 3.
        for (int b = 0; b < len; ++b) rev |= ((c >> b) & 1) << (len - 1 - b);
        t.length[std::size_t(rev)] = std::uint16_t(len);
        t.symbol[std::size_t(rev)] = std::uint16_t(sym);
    }
    return true;
}

// These are the RFC 1951 base values and extra-bit counts for length symbols 257 to 285 and for
// the distance symbols.
constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint32_t DistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t DistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block header sends the lengths of the code-length alphabet.
constexpr std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Inflater {
public:
    // The input is only read and out_ is only appended to, and the caller keeps both alive. limit
    // caps the total size of out_, including anything it already held.
    Inflater(const std::uint8_t* data, std::size_t size, std::size_t limit, std::vector<std::uint8_t>& out)
        : in_(data), size_(size), limit_(limit), out_(out) {}

    // Returns true only after the final block ends. treeError is set only when a code table cannot
    // be built; truncation, bad symbols or reaching the limit return false with it clear. Bytes
    // written before a failure stay in out_.
    bool run(bool& treeError) {
        treeError = false;
        bool last = false;
        while (!last) {
            if (!need(3)) return false;
            last = bits(1) != 0;
            int type = int(bits(2));
            bool ok = false;
            if (type == 0) ok = stored();
            else if (type == 1) ok = fixedBlock(treeError);
            else if (type == 2) ok = dynamicBlock(treeError);
            if (!ok) return false;   // block type 3 included
        }
        return true;
    }

private:
    // Bits are taken from the input LSB first; pos_ counts bits.
    bool need(int n) const { return pos_ + std::size_t(n) <= size_ * 8; }
    // Does no bounds check itself, so each caller first confirms the bits exist with need.
    std::uint32_t bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++pos_) v |= std::uint32_t((in_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
        return v;
    }
    // The next k bits without taking them (missing bits past the end read as 0).
    std::uint32_t peek(int k) const {
        std::uint32_t v = 0;
        for (int i = 0; i < k; ++i) {
            std::size_t p = pos_ + std::size_t(i);
            if (p >= size_ * 8) break;
            v |= std::uint32_t((in_[p >> 3] >> (p & 7)) & 1) << i;
        }
        return v;
    }
    // A symbol: the code lengths are tried from the shortest up.
    int decode(const Table& t) {
        // Each code sits in the slot given by its reversed bits, so peek(k) at the right k finds
        // it. With the example table, input bits 1,1,0 give peek(1)=1 (length 2, no match),
        // peek(2)=3 (length 3, no match), then peek(3)=3, which matches and yields symbol 2.
        for (int k = t.minLen; k <= t.maxLen; ++k) {
            std::uint32_t idx = peek(k);
            if (t.length[idx] == k) {
                // peek fills missing bits with zeros, so a match near the end may depend on bits
                // that are not there; need rejects that case.
                if (!need(k)) return -1;
                pos_ += std::size_t(k);
                return t.symbol[idx];
            }
        }
        return -1;
    }

    bool stored() {
        // A stored block starts on a byte boundary, so the rest of the current byte after the 3
        // header bits is skipped.
        pos_ = (pos_ + 7) & ~std::size_t(7);
        if (!need(32)) return false;
        std::uint32_t len = bits(16), nlen = bits(16);
        bool ok = (len ^ 0xFFFFu) == nlen;   // a mismatch marks an error; the block is still copied
        std::size_t at = pos_ >> 3;
        // Both the input bounds and the output limit are checked before anything is copied.
        if (at + len > size_ || out_.size() + len > limit_) return false;
        out_.insert(out_.end(), in_ + at, in_ + at + len);
        pos_ += std::size_t(len) * 8;
        return ok;
    }

    bool fixedBlock(bool& treeError) {
        if (!fixedBuilt_) {
            std::uint8_t l[288], d[32];
            // These are the fixed code lengths of RFC 1951: symbols 0-143 use 8 bits, 144-255 use
            // 9, 256-279 use 7 and 280-287 use 8, and all distances use 5. The tables are built
            // once per Inflater and reused by later fixed blocks.
            for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            for (int i = 0; i < 32; ++i) d[i] = 5;
            if (!buildTable(l, 288, fixedLit_) || !buildTable(d, 32, fixedDist_)) {
                treeError = true;
                return false;
            }
            fixedBuilt_ = true;
        }
        return codes(fixedLit_, fixedDist_);
    }

    bool dynamicBlock(bool& treeError) {
        if (!need(14)) return false;
        // The three counts take 14 bits together, so a single need covers them.
        int hlit = int(bits(5)) + 257, hdist = int(bits(5)) + 1, hclen = int(bits(4)) + 4;
        std::uint8_t cl[19] = {};
        // Code-length lengths are 3 bits each, sent in CodeLengthOrder; entries that are not sent
        // stay 0.
        for (int i = 0; i < hclen; ++i) {
            if (!need(3)) return false;
            cl[CodeLengthOrder[i]] = std::uint8_t(bits(3));
        }
        Table clTable;
        if (!buildTable(cl, 19, clTable)) {
            treeError = true;
            return false;
        }
        // One array holds both the literal/length and distance lengths because a repeat run may
        // cross from one into the other. 320 entries cover the largest hlit of 288 plus hdist of
        // 32.
        std::uint8_t lengths[288 + 32] = {};
        int total = hlit + hdist, n = 0;
        while (n < total) {
            int sym = decode(clTable);
            if (sym < 0) return false;
            if (sym < 16) {
                lengths[n++] = std::uint8_t(sym);
                continue;
            }
            // Symbol 16 repeats the previous length 3 to 6 times. Symbols 17 and 18 repeat zero 3
            // to 10 and 11 to 138 times, which is why value stays 0 for them.
            int repeat = 0;
            std::uint8_t value = 0;
            if (sym == 16) {
                if (n == 0 || !need(2)) return false;   // nothing to repeat
                value = lengths[n - 1];
                repeat = 3 + int(bits(2));
            } else if (sym == 17) {
                if (!need(3)) return false;
                repeat = 3 + int(bits(3));
            } else {
                if (!need(7)) return false;
                repeat = 11 + int(bits(7));
            }
            if (n + repeat > total) return false;
            while (repeat--) lengths[n++] = value;
        }
        Table lit, dist;
        // The distance lengths start right after the hlit literal/length entries.
        if (!buildTable(lengths, hlit, lit) || !buildTable(lengths + hlit, hdist, dist)) {
            treeError = true;
            return false;
        }
        return codes(lit, dist);
    }

    bool codes(const Table& lit, const Table& dist) {
        for (;;) {
            int sym = decode(lit);
            if (sym < 0) return false;
            if (sym < 256) {
                // A literal is refused once out_ has reached the limit.
                if (out_.size() >= limit_) return false;
                out_.push_back(std::uint8_t(sym));
                continue;
            }
            if (sym == 256) return true;
            sym -= 257;
            // For example, symbol 265 becomes index 8, with base 11 and one extra bit, giving a
            // length of 11 or 12.
            if (sym >= 29 || !need(LengthExtra[sym])) return false;
            std::size_t len = LengthBase[sym] + bits(LengthExtra[sym]);
            int ds = decode(dist);
            if (ds < 0 || ds >= 32 || !need(DistExtra[ds])) return false;
            // For example, distance symbol 4 has base 5 plus one extra bit, giving a distance of 5
            // or 6.
            std::size_t distance = DistBase[ds] + bits(DistExtra[ds]);
            if (distance > out_.size()) return false;   // before the start of the output
            if (out_.size() + len > limit_) return false;
            std::size_t from = out_.size() - distance;
            // Copying one byte at a time lets a copy overlap what it produces: distance 1 and
            // length 4 after "a" gives "aaaa". Indices are used rather than pointers, so
            // reallocation during push_back does no harm.
            for (std::size_t i = 0; i < len; ++i) out_.push_back(out_[from + i]);
        }
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t limit_;
    std::vector<std::uint8_t>& out_;
    bool fixedBuilt_ = false;
    Table fixedLit_, fixedDist_;
};

// Reads a big-endian value; at+3 must lie inside b.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
// Reads past the end as zero, so short chunks give zero fields.
unsigned byteAt(const std::string& b, std::size_t at) { return at < b.size() ? std::uint8_t(b[at]) : 0; }

// Packs red into the low byte, giving 0x00BBGGRR; blend unpacks this order.
std::uint32_t rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

// The Paeth predictor of the PNG standard.
std::uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to a, then to b, in the order the PNG standard gives.
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    if (pb <= pc) return std::uint8_t(b);
    return std::uint8_t(c);
}

}  // namespace

// Each call makes its own Inflater, so the fixed tables are built again for every stream.
bool Inflate(const std::uint8_t* data, std::size_t size, std::size_t limit, std::vector<std::uint8_t>& out,
             bool& treeError) {
    Inflater inf(data, size, limit, out);
    return inf.run(treeError);
}

// ---- chunks ------------------------------------------------------------------

void LoadPNG::OpenPNGfromRes(int id, const std::string& resType) {
    std::string bytes;
    // The resource's bytes go through the same parsing as bytes from any other source.
    platform().loadNamedResource(resType, id, bytes);
    OpenPNG(bytes);
}

void LoadPNG::SetOwnBkgndColor(bool ownBkgndOn, std::uint32_t backColor) {
    // blend uses this colour only when there is no BackgroundPicture, and a colour of 0 counts as
    // not set.
    ownBackgroundOn_ = ownBkgndOn;
    ownBackground_ = backColor;
}

void LoadPNG::SetToBkgrnd(bool setToBG, int x, int y) {
    // x and y are where blend captures the background and where PicBox draws the image.
    setToBackground_ = setToBG;
    x_ = x;
    y_ = y;
}

void LoadPNG::OpenPNG(const std::string& b) {
    // Each open resets the chunk state and image_, so nothing from an earlier image carries over;
    // ErrorNumber 0 means no error was found.
    HasBKGDChunk = false;
    HaveTransparence = false;
    ErrorNumber = 0;
    idat_.clear();
    palette_.clear();
    trns_.clear();
    bkgd_.clear();
    image_ = DibImage{};
    static const char signature[8] = {char(137), 'P', 'N', 'G', 13, 10, 26, 10};
    if (b.size() < 8 || b.compare(0, 8, std::string(signature, 8)) != 0) {
        // Error 1 means the data lacks the PNG signature.
        ErrorNumber = 1;
        return;
    }
    std::size_t pos = 8;
    for (;;) {
        if (pos + 8 > b.size()) {
            // Error 3 means a chunk header or its data runs past the end. A missing CRC after the
            // last chunk is caught only by the next header check.
            ErrorNumber = 3;
            return;
        }
        // The length is held in 64 bits so pos + 8 + len cannot wrap around.
        std::uint64_t len = be32(b, pos);
        std::string type = b.substr(pos + 4, 4);
        if (pos + 8 + len > b.size()) {
            ErrorNumber = 3;
            return;
        }
        std::string data = b.substr(pos + 8, std::size_t(len));
        // pos may now pass b.size(); the header check at the top of the loop catches that.
        pos += 8 + std::size_t(len) + 4;   // the CRC is not examined
        if (type == "IHDR") {
            std::string h = data;
            // A short IHDR is padded so that its missing fields read as zero.
            h.resize(13, '\0');
            Width = std::int32_t(be32(h, 0));
            Height = std::int32_t(be32(h, 4));
            Bitdepht = std::uint8_t(h[8]);
            ColorType = std::uint8_t(h[9]);
            Compression = std::uint8_t(h[10]);
            Filter = std::uint8_t(h[11]);
            Interlacing = std::uint8_t(h[12]);
        } else if (type == "PLTE") {
            palette_ = data;
        } else if (type == "IDAT") {
            // IDAT chunks are joined into one zlib stream.
            idat_.insert(idat_.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            break;
        } else if (type == "bKGD") {
            bkgd_ = data;
            BkgdColor = 0;
            // This reads ColorType, Bitdepht and palette_ from chunks already seen, so it relies
            // on IHDR and PLTE coming before bKGD.
            if ((ColorType == 2 || ColorType == 6) && data.size() == 6) {
                // Samples are scaled from the bit depth's range to 0..255. At depth 16, 0x8000
                // gives 32768/65535*255 = 127.5, which rounds to 128; at depth 8 values stay as
                // they are.
                double maxv = Bitdepht > 0 && Bitdepht < 32 ? double((1u << Bitdepht) - 1) : 0;
                auto scale = [&](std::size_t at) {
                    if (maxv <= 0) return 0u;
                    double v = (byteAt(data, at) << 8 | byteAt(data, at + 1)) / maxv * 255;
                    return v > 255 ? 255u : unsigned(v + 0.5);
                };
                BkgdColor = rgb(scale(0), scale(2), scale(4));
            } else if (ColorType == 3 && data.size() == 1) {
                std::size_t i = std::uint8_t(data[0]);
                // An index outside the palette leaves BkgdColor at 0.
                if (i * 3 + 2 < palette_.size())
                    BkgdColor = rgb(byteAt(palette_, i * 3), byteAt(palette_, i * 3 + 1), byteAt(palette_, i * 3 + 2));
            }
            HasBKGDChunk = true;
        } else if (type == "gAMA") {
            if (data.size() >= 4) {
                gamaValue_ = be32(data, 0);
                // gAMA holds gamma times 100000, so 45455 becomes 0.45455.
                gama = gamaValue_ / 100000.0;
            }
        } else if (type == "tEXt") {
            // The chunk already holds keyword, NUL and text; a further NUL separates chunks in
            // Text.
            Text += data;
            Text += '\0';
        } else if (type == "tIME") {
            if (data.size() >= 7) {
                char t[64];
                // The chunk holds a two-byte year, then month, day, hour, minute and second; these
                // are printed as day.month.year hh:mm:ss.
                std::snprintf(t, sizeof t, "%02u.%02u.%04u %02u:%02u:%02u", byteAt(data, 3), byteAt(data, 2),
                              byteAt(data, 0) << 8 | byteAt(data, 1), byteAt(data, 4), byteAt(data, 5),
                              byteAt(data, 6));
                ModiTime = t;
            }
        } else if (type == "tRNS") {
            // The raw tRNS bytes are kept; what they mean depends on the colour type and is read
            // in convert.
            trns_ = data;
            HaveTransparence = true;
        }
    }
    if (idat_.empty()) {
        // Error 4 means there is no image data, or, in decodeImage, a size the loader cannot hold.
        ErrorNumber = 4;
        return;
    }
    decodeImage();
}

// ---- decoding ----------------------------------------------------------------

std::uint32_t LoadPNG::bitsPerPixel() const {
    // Returns samples per pixel times bit depth: three samples for type 2, two for 4, four for 6,
    // and one for grey or palette.
    std::uint32_t depth = std::uint32_t(Bitdepht);
    switch (ColorType) {
        case 2: return depth * 3;
        case 4: return depth * 2;
        case 6: return depth * 4;
        default: return depth;
    }
}

void LoadPNG::decodeImage() {
    HaveAlpha = false;
    // The values are read as unsigned, so negative values become large; the Width <= 0 test
    // rejects them.
    const std::uint64_t w = std::uint32_t(Width), h = std::uint32_t(Height);
    const std::uint64_t bpp = bitsPerPixel();
    // For example, width 10 at 1 bit gives 2 bytes per row, or a 3-byte scanline with its filter
    // byte.
    const std::uint64_t rowBytes = (w * bpp + 7) / 8;
    const std::uint64_t scanline = rowBytes + 1;
    std::uint64_t expected = scanline * h + (Interlacing == 1 ? h : 0);
    // A zero size, or one whose decoded data or bitmap does not fit 32 bits, is
    // no image the loader can hold.
    const std::uint64_t limit32 = std::numeric_limits<std::uint32_t>::max();
    // The check uses 32 bits per pixel, the widest output, so any bitmap convert makes fits.
    if (Width <= 0 || Height <= 0 || bpp == 0 || expected > limit32 || DibRowBytes(w, 32) * h > limit32) {
        ErrorNumber = 4;
        return;
    }

    std::vector<std::uint8_t> raw;
    // The first two bytes, the zlib header, are skipped, and the trailing checksum is not read.
    // With another Compression value or at most two IDAT bytes, raw stays empty and the image is
    // black.
    if (Compression == 0 && idat_.size() > 2) {
        raw.reserve(std::size_t(expected) + 100);
        bool treeError = false;
        // Output is capped at expected plus 100 bytes against corrupt streams; the resize below
        // drops anything beyond expected.
        Inflate(idat_.data() + 2, idat_.size() - 2, std::size_t(expected) + 100, raw, treeError);
        // Only a table failure stops decoding, with a message box and no drawing; any other
        // inflate failure keeps the partial output.
        if (treeError) {
            platform().messageBox("Error in tree creation (Static)", "", MB_OK_);
            return;
        }
    }
    raw.resize(std::size_t(expected), 0);   // a short stream leaves the rest black

    // Rows without their filter-type bytes, unfiltered for non-interlaced images.
    std::vector<std::uint8_t> rows(std::size_t(rowBytes * h));
    // dist is the byte distance to the same byte of the left neighbour, used by filters 1, 3 and
    // 4. It is 3 for 8-bit RGB, 8 for 16-bit RGBA, and 1 for depths below a byte.
    const std::size_t dist = std::size_t(bpp / 8 > 0 ? bpp / 8 : 1);
    for (std::uint64_t y = 0; y < h; ++y) {
        const std::uint8_t* src = raw.data() + y * scanline;
        std::uint8_t* row = rows.data() + y * rowBytes;
        // prior is the row already unfiltered above; the first row treats it as zeros.
        const std::uint8_t* prior = y > 0 ? row - rowBytes : nullptr;
        std::uint8_t filter = src[0];
        for (std::uint64_t i = 0; i < rowBytes; ++i) {
            int x = src[1 + i];
            if (Interlacing != 1) {
                int a = i >= dist ? row[i - dist] : 0;
                int b = prior ? prior[i] : 0;
                int c = prior && i >= dist ? prior[i - dist] : 0;
                // Filter 0 and unknown filter values pass bytes through, and sums wrap when cast
                // to a byte.
                switch (filter) {
                    case 1: x += a; break;
                    case 2: x += b; break;
                    case 3: x += (a + b) / 2; break;
                    case 4: x += paeth(a, b, c); break;
                    default: break;
                }
            }
            row[i] = std::uint8_t(x);
        }
    }
    bool made = convert(rows, rowBytes);
    // Draws with a null image when convert produced no bitmap.
    if (PicBox) PicBox->draw(Width, Height, made ? &image_ : nullptr, x_, y_);
}

// Colour conversion into a bottom-up DIB; false when no bitmap results.
bool LoadPNG::convert(std::vector<std::uint8_t>& rows, std::uint64_t rowBytes) {
    const std::size_t w = std::size_t(Width), h = std::size_t(Height);
    const int depth = Bitdepht;
    const bool wide = depth == 16;
    // The image as top-down blue-green-red-alpha pixels first.
    std::vector<std::uint8_t> bgra(w * h * 4);
    // For 16-bit samples this takes the first, high, byte of each big-endian sample; index counts
    // samples, not bytes.
    auto sample = [&](const std::uint8_t* row, std::size_t index) { return row[wide ? index * 2 : index]; };
    bool blending = false;
    int bits = 24;
    switch (ColorType) {
        case 6:
        case 4: {
            if (depth != 8 && depth != 16) return false;
            const std::size_t spp = ColorType == 6 ? 4 : 2;
            for (std::size_t y = 0; y < h; ++y) {
                const std::uint8_t* row = rows.data() + y * rowBytes;
                for (std::size_t x = 0; x < w; ++x) {
                    std::uint8_t* p = &bgra[(y * w + x) * 4];
                    if (spp == 4) {
                        p[0] = sample(row, x * 4 + 2);
                        p[1] = sample(row, x * 4 + 1);
                        p[2] = sample(row, x * 4);
                        p[3] = sample(row, x * 4 + 3);
                    } else {
                        p[0] = p[1] = p[2] = sample(row, x * 2);
                        p[3] = sample(row, x * 2 + 1);
                    }
                }
            }
            HaveAlpha = true;
            // With SetAlpha the pixels are blended into 24 bits; otherwise the alpha channel is
            // kept in a 32-bit bitmap.
            if (SetAlpha) blending = true;
            else bits = 32;
            break;
        }
        case 2: {
            if (depth != 8 && depth != 16) return false;
            // The transparent colour of tRNS on 8-bit samples: the values themselves
            // for 8-bit images, their high bytes for 16-bit ones.
            bool keyed = HaveTransparence && SetTrans && trns_.size() >= 6;
            unsigned key[3] = {};
            for (int c = 0; c < 3; ++c)
                key[c] = wide ? byteAt(trns_, std::size_t(c) * 2) : byteAt(trns_, std::size_t(c) * 2 + 1);
            for (std::size_t y = 0; y < h; ++y) {
                const std::uint8_t* row = rows.data() + y * rowBytes;
                for (std::size_t x = 0; x < w; ++x) {
                    std::uint8_t* p = &bgra[(y * w + x) * 4];
                    unsigned r = sample(row, x * 3), g = sample(row, x * 3 + 1), b = sample(row, x * 3 + 2);
                    p[0] = std::uint8_t(b);
                    p[1] = std::uint8_t(g);
                    p[2] = std::uint8_t(r);
                    // A pixel becomes transparent only when all three samples equal the key.
                    p[3] = keyed && r == key[0] && g == key[1] && b == key[2] ? 0 : 255;
                }
            }
            blending = keyed;
            break;
        }
        case 3: {
            // Palette images are drawn only when tRNS is present and SetTrans is on.
            if (!(HaveTransparence && SetTrans)) return false;
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;
            const std::size_t colours = palette_.size() / 3;
            for (std::size_t y = 0; y < h; ++y) {
                const std::uint8_t* row = rows.data() + y * rowBytes;
                for (std::size_t x = 0; x < w; ++x) {
                    // Indices of fewer bits than a byte are spread to one byte each.
                    std::size_t bit = x * std::size_t(depth);
                    // For example, at depth 2 and x 5: bit is 10, so the byte is 1, the shift is
                    // 8-2-2 = 4 and the mask is 3.
                    unsigned idx = (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
                    std::uint8_t* p = &bgra[(y * w + x) * 4];
                    if (idx < colours) {
                        p[0] = std::uint8_t(palette_[idx * 3 + 2]);
                        p[1] = std::uint8_t(palette_[idx * 3 + 1]);
                        p[2] = std::uint8_t(palette_[idx * 3]);
                    }   // an index beyond the palette stays black
                    // Palette entries beyond the tRNS list are opaque.
                    p[3] = idx < trns_.size() ? std::uint8_t(trns_[idx]) : 255;
                }
            }
            blending = true;
            break;
        }
        default:
            return false;   // grey images are not drawn
    }

    // Bottom-up rows.
    std::vector<std::uint8_t> up(bgra.size());
    // Row y of up is row h-1-y of bgra.
    for (std::size_t y = 0; y < h; ++y)
        std::copy(bgra.begin() + std::ptrdiff_t((h - 1 - y) * w * 4), bgra.begin() + std::ptrdiff_t((h - y) * w * 4),
                  up.begin() + std::ptrdiff_t(y * w * 4));
    if (blending) blend(up);   // now 24 bits per pixel, DIB rows

    image_.width = Width;
    image_.height = Height;
    image_.bits = bits;
    if (blending) {
        image_.pixels = std::move(up);
        return true;
    }
    // Without blending, the first bits/8 channels of each pixel are copied; at 24 bits alpha is
    // dropped. Rows are padded with zeros to DibRowBytes.
    const std::size_t dibRow = std::size_t(DibRowBytes(w, std::uint64_t(bits)));
    image_.pixels.assign(dibRow * h, 0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c) image_.pixels[y * dibRow + x * std::size_t(bits / 8) + std::size_t(c)] = up[(y * w + x) * 4 + std::size_t(c)];
    return true;
}

// Blends bottom-up BGRA pixels over the background into 24-bit DIB rows.
void LoadPNG::blend(std::vector<std::uint8_t>& px) {
    const std::size_t w = std::size_t(Width), h = std::size_t(Height);
    // px is replaced by padded 24-bit rows.
    const std::size_t dibRow = std::size_t(DibRowBytes(w, 24));
    std::vector<std::uint8_t> back;
    if (BackgroundPicture) {
        back = BackgroundPicture->capture(x_, y_, Width, Height);
        // The captured bytes are padded or cut to exactly dibRow*h.
        back.resize(dibRow * h, 0);
    } else {
        // Without a background picture: the own background colour, else bKGD's.
        std::uint32_t c = ownBackgroundOn_ && ownBackground_ != 0 ? ownBackground_ : BkgdColor;
        back.assign(dibRow * h, 0);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                std::uint8_t* p = &back[y * dibRow + x * 3];
                // c is 0x00BBGGRR, so blue, c >> 16, comes first as a DIB expects.
                p[0] = std::uint8_t(c >> 16);
                p[1] = std::uint8_t(c >> 8);
                p[2] = std::uint8_t(c);
            }
    }
    std::vector<std::uint8_t> out(dibRow * h, 0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* s = &px[(y * w + x) * 4];
            const std::uint8_t* b = &back[y * dibRow + x * 3];
            std::uint8_t* d = &out[y * dibRow + x * 3];
            unsigned a = s[3];
            for (int c = 0; c < 3; ++c) {
                // Fully opaque and fully transparent pixels are copied exactly. Otherwise, with
                // s=200, b=100 and a=128, the result is (25600+12700+255)/256 = 150.
                if (a == 255) d[c] = s[c];
                else if (a == 0) d[c] = b[c];
                else d[c] = std::uint8_t((s[c] * a + b[c] * (255 - a) + 255) / 256);
            }
        }
    // The caller's vector now holds the 24-bit rows, which convert stores as image_'s pixels.
    px = std::move(out);
}

}  // namespace unin
