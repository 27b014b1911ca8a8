/*
 * Writes one PostScript page or EPS file. psout opens the destination (a printer port, a file
 * chosen in its place when no spooler can be started, or an EPS file) and writes the header
 * comments and the prolog. It then writes a scale and translate that make one unit a device dot
 * with y growing downwards, and draws through drawpostscript. Every line is formatted by psline
 * into job.psbuf and written by psopt with CR LF; the first failed write sets outerror and closes
 * the file. For an EPS file with a preview, 30 reserved bytes are filled later by pstif: phase 0
 * records where the PostScript ends, phase 1 writes the header.
 */
#include "output/psout.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/helpers.h"   // iround, datetime, beeps, colours
#include "core/ui.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "core/output_state.h"
#include "core/document.h"  // docstate
#include "core/textutil.h"  // datetime

namespace {

// Text of a fixed field that may fill its array without a terminator.
std::string fixedtext(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

// A failed write after the page was opened: reported once, the file closed.
void writefailed(OutputJob& job, const char* what) {
    // Closing with false drops the partial file; outerror 1 makes psout skip the drawing and its
    // own closing message.
    msgbox(outfailed(what), "Error");
    job.out.outerror = 1;
    closeoutfile(job, false);
}

void prolog(OutputJob& job, bool portrait) {
    // "e" keeps the current matrix, translates to two stack operands, concatenates a matrix built
    // from others, scales, draws a unit arc, pops its eight operands and restores the matrix.
    static const char* const head[] = {
        "/atdict 20 dict def",
        "atdict /mtrx matrix put",
        "atdict begin",
        "/mtrx2 [ 0 0 0 0 0 0 ] def",
        "/e {",
        "/psmat mtrx currentmatrix def",
        "5 index 5 index translate",
        "mtrx2 0 5 index neg put",
        "mtrx2 1 4 index put",
        "mtrx2 2 4 index neg put",
        "mtrx2 3 5 index neg put",
        "mtrx2 4 0 put",
        "mtrx2 5 0 put",
        "mtrx2 concat",
        "7 index 7 index scale",
        "0 0 1 4 index 4 index arc ",
        "8 { pop } repeat",
        "psmat setmatrix } bind def",
        "/g {setgray} bind def",
        "/m {moveto} bind def",
        "/l {lineto} bind def",
        "/n {newpath} bind def",
        "/c {closepath} bind def",
        "/r {grestore} bind def",
        "/v {gsave} bind def",
        "/s {stroke} bind def",
        "/d {setdash} bind def",
        "/w {setlinewidth} bind def",
        "/f {fill} bind def",
        "/a {arc} bind def",
        "/q {setrgbcolor} bind def",
    };
    // The label box "blab" and the centred label "lab", upright on the paper.
    static const char* const boxportrait[] = {
        "1 index 1 index add 3 index 6 index sub m",
        "1 index 1 index sub 3 index 6 index sub l",
        "1 index 1 index sub 3 index 6 index add l",
        "1 index 1 index add 3 index 6 index add l",
    };
    // The same four corners with operands taken from other stack depths, so the box follows the
    // text that lab turns by -90 degrees.
    static const char* const boxlandscape[] = {
        "2 index 5 index add 2 index 2 index sub m",
        "2 index 5 index sub 2 index 2 index sub l",
        "2 index 5 index sub 2 index 2 index add l",
        "2 index 5 index add 2 index 2 index add l",
    };
    for (const char* line : head) psline(job, "%s", line);
    // The shared definitions go after the one-letter procedures and before the label procedures;
    // psprologend closes the prolog.
    psprologdefs();
    psline(job, "/blab {2 index stringwidth pop 2 div newpath");
    for (const char* line : portrait ? boxportrait : boxlandscape) psline(job, "%s", line);
    psline(job, "closepath fill pop pop pop pop pop} bind def");
    psline(job, "/lab {2 index stringwidth pop 2 div");
    // "1 -1 scale" undoes the y flip of the page transform so the text is not mirrored, and is
    // applied again after show; landscape also turns by -90 and back.
    if (portrait) psline(job, "sub exch moveto 1 -1 scale show 1 -1 scale} bind def");
    else psline(job, "sub moveto 1 -1 scale -90 rotate show 90 rotate 1 -1 scale} bind def");
    psprologend();
}

// Opens the destination of the page into the job; false after a message.
bool opendestination(OutputJob& job) {
    OutputState& o = job.out;
    // psdest 0 is the printer port; any other value writes an EPS file.
    if (o.psdest == 0) {
        std::string port = fixedtext(o.psport, sizeof o.psport);
        PortFailure failure = PortFailure::None;
        job.file = openport(port.c_str(), o.psportdir, o.printerstandins, &failure);
        // errno is taken at once, before any later call can change it.
        const int err = errno;
        if (job.file) return true;
        // Any failure other than a missing spooler ends here after one message.
        if (failure != PortFailure::NoSpooler) {
            msgbox(failure == PortFailure::NotPrinter ? "Printer port " + port + " is not a printer device"
                                                      : std::string("Error in CreateFile: ") + std::strerror(err),
                   "Error");
            return false;
        }
        // Nowhere to print: neither a printer by that name nor the spooler.
        // The page can still go into a file.
        const std::string why = port.empty() ? "No printer port is set"
                                             : "Printer port " + port + " does not exist";
        // Declining sets outerror without a message; psout then returns at once.
        if (askbox(why + " and the print spooler (lp) cannot be started.\n\nWrite the page to a file instead?",
                   "Error", Buttons::YesNo, MsgIcon::Error) != Answer::Yes) {
            o.outerror = 1;
            return false;
        }
        char path[256] = {};
        // An empty path counts as a cancelled choice.
        if (!outputfname(o, docstate, "Write a PostScript File", "ps", "PostScript files", path) || !path[0]) {
            o.outerror = 1;
            return false;
        }
        job.file = createfile(path);
        if (!job.file) {
            msgbox(savefailed("Error in CreateFile"), "Error");
            return false;
        }
        return true;
    }
    char path[256] = {};
    if (!outputfname(o, docstate, "Write an EPS File", "eps", "EPS files", path) || !path[0]) {
        msgbox("Failed to open file", "Message");
        o.outerror = 1;
        return false;
    }
    job.file = createfile(path);
    if (!job.file) {
        msgbox(savefailed("Error in CreateFile"), "Error");
        return false;
    }
    return true;
}

}  // namespace

void psopt(OutputJob& job) {
    if (!job.file) return;
    std::string& psbuf = job.psbuf;
    // psbuf holds a single line; the CR LF is added here, so every line ends with it. Without a
    // file the line is dropped silently.
    psbuf += "\r\n";
    if (!job.file->write(psbuf.data(), psbuf.size())) writefailed(job, "WriteFile error - psopt");
}

void psline(OutputJob& job, const char* fmt, ...) {
    std::string& psbuf = job.psbuf;
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    char small[256];
    // The first attempt uses a 256-byte stack buffer. A longer line spends ap, so the copy is
    // formatted into psbuf: a 300-character line gives n 300, a 301-byte buffer for the
    // terminator, then a resize to 300.
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    // A negative result (an encoding error) writes an empty line.
    if (n < 0) n = 0;
    if (std::size_t(n) < sizeof small) {
        psbuf.assign(small, std::size_t(n));
    } else {
        psbuf.assign(std::size_t(n) + 1, '\0');
        std::vsnprintf(psbuf.data(), psbuf.size(), fmt, again);
        psbuf.resize(std::size_t(n));
    }
    va_end(again);
    psopt(job);
}

std::string psstring(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Example: "a(b" becomes "a\(b", byte 10 becomes "\012" and byte 200 becomes "\310".
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c > 126) {
            // A backslash, three octal digits and the terminator; an unsigned char never exceeds
            // octal 377.
            char oct[5];
            std::snprintf(oct, sizeof oct, "\\%03o", unsigned(c));
            out += oct;
        } else {
            out += char(c);
        }
    }
    return out;
}

void psnewpath(OutputJob& job) { psline(job, "n"); }
void psstroke(OutputJob& job) { psline(job, "s"); }
void psfill(OutputJob& job) { psline(job, "f"); }
void psmoveto(OutputJob& job, int x, int y) { psline(job, "%5d %5d m", x, y); }
void pslineto(OutputJob& job, int x, int y) { psline(job, "%5d %5d l", x, y); }
// Values pass through float, so the printed text is that of the single-precision value.
void pswidth(OutputJob& job, const double* width) { psline(job, "%5.1f w", double(float(*width))); }

double pstransferred(const OutputState& o, double level) {
    if (o.pstransfer != 1) return level;
    // Linear interpolation over transfer[0..10], sampled at levels 0, 0.1 up to 1.0. Level 0.25
    // stops at i 3 and gives transfer[2] plus half of transfer[3] - transfer[2]; level 1.0 gives
    // transfer[10]. Levels at or below 0.1, negative ones too, use the first segment.
    for (int i = 1; i <= 10; ++i) {
        if (i / 10.0 >= level)
            return o.transfer[i - 1] +
                   (o.transfer[i] - o.transfer[i - 1]) * (level - (i / 10.0 - 0.1)) / 0.1;
    }
    return 0;  // above white
}

void psgray(OutputJob& job, double level) {
    psline(job, "%5.3f g", double(float(pstransferred(job.out, level))));
}

void psrgb(OutputJob& job) {
    const double* v = job.psrgbval;
    psline(job, "%6.3f%6.3f%6.3f q", double(float(v[0])), double(float(v[1])), double(float(v[2])));
}

void pscolour(OutputJob& job, int toPs, double factor, int* out) {
    int c = job.curcolour;
    // No line is written: psrgb must follow to emit the colour. With factor 1 a channel of 255
    // becomes 1.0; with factor 0.5 it becomes 0.5.
    if (toPs == 1) {
        for (int i = 0; i < 3; ++i) job.psrgbval[i] = factor * rgbpart(c, i) / 255.0;
    } else if (out) {
        *out = c;
    }
}

void pspage(OutputJob& job, double* height, double* width) {
    int h = iround(*height);
    int w = iround(*width);
    // Round caps and joins, then a clip to the rectangle 0,0 to w,h in dots.
    psline(job, "1 setlinecap 1 setlinejoin");
    psnewpath(job);
    psmoveto(job, 0, 0);
    pslineto(job, w, 0);
    pslineto(job, w, h);
    pslineto(job, 0, h);
    pslineto(job, 0, 0);
    psline(job, "clip");
    psnewpath(job);
    if (job.out.psbw == 0 && job.out.psbackground) {
        psnewpath(job);
        // clippath makes the current clip the path, so the fill covers the whole page box.
        // curcolour is left at the background colour.
        psline(job, " clippath");
        job.curcolour = bgcolour();
        pscolour(job, 1, 1.0);
        psrgb(job);
        psfill(job);
    }
}

void psprolog(OutputJob& job) { prolog(job, job.out.psportrait != 0); }

void psout(OutputJob& job, double x0, double y0, double width, double height, int graphKind) {
    OutputState& o = job.out;
    // Unusable settings are replaced and stored back into o: dpi under 30 becomes 300, a page side
    // under 1 inch becomes 8.5 by 11.
    if (o.psdpi < 30) o.psdpi = 300;
    if (o.pspagew < 1) o.pspagew = 8.5;
    if (o.pspageh < 1) o.pspageh = 11;
    int ix0 = iround(x0), iy0 = iround(y0), iwidth = iround(width), iheight = iround(height);
    o.outerror = 0;
    o.outactive = 2;
    o.device = DevPostScript;
    // Any file still open in the job is closed before the new destination is opened.
    closeoutfile(job);
    if (!opendestination(job)) return;

    busycursor(1);
    beepinfo();
    bool started = true;
    if (o.epspreview) {
        // Room for the 30-byte binary header, which pstif phase 1 writes over; phase 0 needs the
        // position to be at least 30.
        static const unsigned char placeholder[30] = {};
        if (!job.file->write(placeholder, sizeof placeholder)) {
            writefailed(job, "WriteFile error - psout");
            started = false;
        }
    }
    if (started) {
        // An EPS file says so and gives its bounding box; a page for a printer
        // (a port, the spooler, or the file written in their place) is plain
        // PostScript, which claims no box and carries no document comments.
        psline(job, o.psdest == 1 ? "%%!PS-Adobe-3.0 EPSF-3.0" : "%%!PS-Adobe-3.0");
        if (o.psdest == 1) {
            double dpi = o.psdpi;
            // Dots from the top of the printable area become points (72 per inch) from the bottom
            // of the page. At psdpi 300 on 11 in paper with marginy 0.5, y0 0 and height 3000 give
            // lly 36 and ury 756.
            double lly = (o.pspageh - o.psmarginy - (y0 + height) / dpi) * 72;
            double ury = (o.pspageh - o.psmarginy - y0 / dpi) * 72;
            double llx, urx;
            if (o.psportrait) {
                llx = (x0 / dpi + o.psmarginx) * 72;
                urx = ((x0 + width) / dpi + o.psmarginx) * 72;
            } else {
                // In landscape x is measured leftwards from the right margin.
                llx = (o.pspagew - o.psmarginx - (x0 + width) / dpi) * 72;
                urx = (o.pspagew - o.psmarginx - x0 / dpi) * 72;
            }
            psline(job, "%%%%BoundingBox: %d %d %d %d", iround(llx), iround(lly), iround(urx), iround(ury));
            psline(job, "%%%%Creator: %s", o.outversion.c_str());
            char time[9], date[9];
            datetime(time, date);
            psline(job, "%%%%CreationDate: %9s  Time: %9s", date, time);
            // The title is padded to 63 characters.
            psline(job, "%%%%Title: %-63s", fixedtext(o.outtitle, sizeof o.outtitle).c_str());
        }
        psline(job, "true setstrokeadjust");
        psprolog(job);
        // 72/psdpi makes one unit one dot, and the negative y factor turns y downwards: psdpi 300
        // writes 0.2400 -0.2400.
        float s = float(72 / o.psdpi);
        psline(job, "%7.4f %7.4f scale", double(s), double(-s));
        double tx = o.psportrait ? o.psdpi * o.psmarginx + ix0
                                 : (o.pspagew - o.psmarginx) * o.psdpi - (ix0 + iwidth);
        // y is negated because of the flip. With psdpi 300, pageh 11, marginy 0.5 and iy0 0, ty is
        // -3150, which the scale maps to 756 points up, the top of the printable area.
        double ty = -((o.pspageh - o.psmarginy) * o.psdpi - iy0);
        psline(job, "%10.2f%10.2f translate", double(float(tx)), double(float(ty)));
        o.portrait = o.psportrait;
        pspagebox(&x0, &y0, &width, &height, &iwidth, &iheight, &ix0, &iy0);
        // An outerror at this point, including one from a failed line write, skips the drawing and
        // drops the file.
        if (o.outerror) {
            closeoutfile(job, false);
        } else {
            drawpostscript(job, graphKind, x0, y0, width, height);
            drawoverlay(0, 0, width, height);
            psline(job, "end showpage");
            // A spooler that ends with an error has not printed the page.
            if (!o.epspreview && !closeoutfile(job, !o.outerror) && !o.outerror) {
                msgbox(outfailed("WriteFile error - psopt"), "Error");
                o.outerror = 1;
            }
        }
    }
    o.outactive = 0;
    beepplain();
    busycursor(0);
}

void EpsHeader::bytes(unsigned char out[30]) const {
    // Each 32-bit field goes least significant byte first at offsets 0 to 24 and the 16-bit
    // checksum at 28, 30 bytes in all: psoffset 30 gives 1E 00 00 00.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(0, magic);
    put32(4, psoffset);
    put32(8, pslength);
    put32(12, mfoffset);
    put32(16, mflength);
    put32(20, tiffoffset);
    put32(24, tifflength);
    out[28] = (unsigned char)(checksum & 0xff);
    out[29] = (unsigned char)(checksum >> 8);
}

void epsheadconsts(EpsHeader& head) {
    head.magic = 0xC6D3D0C5u;  // C5 D0 D3 C6 little-endian
    head.psoffset = 30;
    head.checksum = 0xFFFF;
}

void pstif(OutputJob& job, int phase, int* error) {
    *error = 0;
    OutFile* f = job.file;
    EpsHeader& epshead = job.epshead;
    // Phase 0 runs after the PostScript. At position 1001 pslength is 971 and the TIFF offset is
    // rounded up to the even 1002; position 1000 keeps 1000.
    if (phase == 0) {
        epshead = EpsHeader{};
        epsheadconsts(epshead);
        long long p = f ? f->tell() : -1;
        if (p < 30) {
            msgbox("SetFilePointer failure - pstif1", "Error");
            *error = 1;
            return;
        }
        epshead.pslength = std::uint32_t(p - 30);
        epshead.tiffoffset = std::uint32_t(p + (p & 1));
        return;
    }
    // Any phase other than 0 seeks back to the start and writes the header over the 30 reserved
    // bytes.
    if (!f || !f->seek(0)) {
        msgbox("SetFilePointer failure - pstif2", "Error");
        *error = 1;
        return;
    }
    unsigned char head[30];
    epshead.bytes(head);
    if (!f->write(head, sizeof head)) {
        msgbox(outfailed("WriteFile error - pstif2"), "Error");
        *error = 1;
    }
}
