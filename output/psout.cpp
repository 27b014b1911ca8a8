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
#include "core/getfname.h"
#include "core/document.h"  // docstate
#include "core/textutil.h"  // datetime

namespace {

// Text of a fixed field that may fill its array without a terminator.
std::string fixedtext(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

// A failed write after the page was opened: reported once, the file closed.
void writefailed(const char* what) {
    msgbox(what, "Error");
    outstate.outerror = 1;
    closeoutfile(false);
}

void prolog(bool portrait) {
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
    static const char* const boxlandscape[] = {
        "2 index 5 index add 2 index 2 index sub m",
        "2 index 5 index sub 2 index 2 index sub l",
        "2 index 5 index sub 2 index 2 index add l",
        "2 index 5 index add 2 index 2 index add l",
    };
    for (const char* line : head) psline("%s", line);
    psprologdefs();
    psline("/blab {2 index stringwidth pop 2 div newpath");
    for (const char* line : portrait ? boxportrait : boxlandscape) psline("%s", line);
    psline("closepath fill pop pop pop pop pop} bind def");
    psline("/lab {2 index stringwidth pop 2 div");
    if (portrait) psline("sub exch moveto 1 -1 scale show 1 -1 scale} bind def");
    else psline("sub moveto 1 -1 scale -90 rotate show 90 rotate 1 -1 scale} bind def");
    psprologend();
}

// Opens the destination of the page; false after a message.
bool opendestination() {
    OutputState& o = outstate;
    if (o.psdest == 0) {
        std::string port = fixedtext(o.psport, sizeof o.psport);
        PortFailure failure = PortFailure::None;
        o.outfile = openport(port.c_str(), psportdir, &failure);
        const int err = errno;
        if (o.outfile) return true;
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
        if (askbox(why + " and the print spooler (lp) cannot be started.\n\nWrite the page to a file instead?",
                   "Error", Buttons::YesNo, MsgIcon::Error) != Answer::Yes) {
            o.outerror = 1;
            return false;
        }
        char path[256] = {};
        if (!getfname(docstate, 1, "Write a PostScript File", "ps", "PostScript files", path) || !path[0]) {
            o.outerror = 1;
            return false;
        }
        o.outfile = createfile(path);
        if (!o.outfile) {
            msgbox(savefailed("Error in CreateFile"), "Error");
            return false;
        }
        return true;
    }
    char path[256] = {};
    if (!getfname(docstate, 1, "Write an EPS File", "eps", "EPS files", path) || !path[0]) {
        msgbox("Failed to open file", "Message");
        o.outerror = 1;
        return false;
    }
    o.outfile = createfile(path);
    if (!o.outfile) {
        msgbox(savefailed("Error in CreateFile"), "Error");
        return false;
    }
    return true;
}

}  // namespace

void psopt() {
    if (!outstate.outfile) return;
    psbuf += "\r\n";
    if (!outstate.outfile->write(psbuf.data(), psbuf.size())) writefailed("WriteFile error - psopt");
}

void psline(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;
    if (std::size_t(n) < sizeof small) {
        psbuf.assign(small, std::size_t(n));
    } else {
        psbuf.assign(std::size_t(n) + 1, '\0');
        std::vsnprintf(psbuf.data(), psbuf.size(), fmt, again);
        psbuf.resize(std::size_t(n));
    }
    va_end(again);
    psopt();
}

std::string psstring(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c > 126) {
            char oct[5];
            std::snprintf(oct, sizeof oct, "\\%03o", unsigned(c));
            out += oct;
        } else {
            out += char(c);
        }
    }
    return out;
}

void psnewpath() { psline("n"); }
void psstroke() { psline("s"); }
void psfill() { psline("f"); }
void psmoveto(int x, int y) { psline("%5d %5d m", x, y); }
void pslineto(int x, int y) { psline("%5d %5d l", x, y); }
void pswidth(const double* width) { psline("%5.1f w", double(float(*width))); }

double pstransferred(double level) {
    const OutputState& o = outstate;
    if (o.pstransfer != 1) return level;
    for (int i = 1; i <= 10; ++i) {
        if (i / 10.0 >= level)
            return o.transfer[i - 1] +
                   (o.transfer[i] - o.transfer[i - 1]) * (level - (i / 10.0 - 0.1)) / 0.1;
    }
    return 0;  // above white
}

void psgray(double level) { psline("%5.3f g", double(float(pstransferred(level)))); }

void psrgb() {
    const double* v = outstate.psrgbval;
    psline("%6.3f%6.3f%6.3f q", double(float(v[0])), double(float(v[1])), double(float(v[2])));
}

void pscolour(int toPs, double factor, int* out) {
    int c = outstate.curcolour;
    if (toPs == 1) {
        for (int i = 0; i < 3; ++i) outstate.psrgbval[i] = factor * rgbpart(c, i) / 255.0;
    } else if (out) {
        *out = c;
    }
}

void pspage(double* height, double* width) {
    int h = iround(*height);
    int w = iround(*width);
    psline("1 setlinecap 1 setlinejoin");
    psnewpath();
    psmoveto(0, 0);
    pslineto(w, 0);
    pslineto(w, h);
    pslineto(0, h);
    pslineto(0, 0);
    psline("clip");
    psnewpath();
    if (outstate.psbw == 0 && outstate.psbackground) {
        psnewpath();
        psline(" clippath");
        outstate.curcolour = bgcolour();
        pscolour(1, 1.0);
        psrgb();
        psfill();
    }
}

void psprolog() { prolog(outstate.psportrait != 0); }

void psout(double x0, double y0, double width, double height, int graphKind) {
    OutputState& o = outstate;
    if (o.psdpi < 30) o.psdpi = 300;
    if (o.pspagew < 1) o.pspagew = 8.5;
    if (o.pspageh < 1) o.pspageh = 11;
    int ix0 = iround(x0), iy0 = iround(y0), iwidth = iround(width), iheight = iround(height);
    o.outerror = 0;
    o.outactive = 2;
    o.device = DevPostScript;
    closeoutfile();
    if (!opendestination()) return;

    busycursor(1);
    beepinfo();
    bool started = true;
    if (o.epspreview) {
        static const unsigned char placeholder[30] = {};
        if (!o.outfile->write(placeholder, sizeof placeholder)) {
            writefailed("WriteFile error - psout");
            started = false;
        }
    }
    if (started) {
        // An EPS file says so and gives its bounding box; a page for a printer
        // (a port, the spooler, or the file written in their place) is plain
        // PostScript, which claims no box and carries no document comments.
        psline(o.psdest == 1 ? "%%!PS-Adobe-3.0 EPSF-3.0" : "%%!PS-Adobe-3.0");
        if (o.psdest == 1) {
            double dpi = o.psdpi;
            double lly = (o.pspageh - o.psmarginy - (y0 + height) / dpi) * 72;
            double ury = (o.pspageh - o.psmarginy - y0 / dpi) * 72;
            double llx, urx;
            if (o.psportrait) {
                llx = (x0 / dpi + o.psmarginx) * 72;
                urx = ((x0 + width) / dpi + o.psmarginx) * 72;
            } else {
                llx = (o.pspagew - o.psmarginx - (x0 + width) / dpi) * 72;
                urx = (o.pspagew - o.psmarginx - x0 / dpi) * 72;
            }
            psline("%%%%BoundingBox: %d %d %d %d", iround(llx), iround(lly), iround(urx), iround(ury));
            psline("%%%%Creator: %s", outversion.c_str());
            char time[9], date[9];
            datetime(time, date);
            psline("%%%%CreationDate: %9s  Time: %9s", date, time);
            psline("%%%%Title: %-63s", fixedtext(o.outtitle, sizeof o.outtitle).c_str());
        }
        psline("true setstrokeadjust");
        psprolog();
        float s = float(72 / o.psdpi);
        psline("%7.4f %7.4f scale", double(s), double(-s));
        double tx = o.psportrait ? o.psdpi * o.psmarginx + ix0
                                 : (o.pspagew - o.psmarginx) * o.psdpi - (ix0 + iwidth);
        double ty = -((o.pspageh - o.psmarginy) * o.psdpi - iy0);
        psline("%10.2f%10.2f translate", double(float(tx)), double(float(ty)));
        o.portrait = o.psportrait;
        pspagebox(&x0, &y0, &width, &height, &iwidth, &iheight, &ix0, &iy0);
        if (o.outerror) {
            closeoutfile(false);
        } else {
            drawpostscript(graphKind, x0, y0, width, height);
            drawoverlay(0, 0, width, height);
            psline("end showpage");
            // A spooler that ends with an error has not printed the page.
            if (!o.epspreview && !closeoutfile(!o.outerror) && !o.outerror) {
                msgbox("WriteFile error - psopt", "Error");
                o.outerror = 1;
            }
        }
    }
    o.outactive = 0;
    beepplain();
    busycursor(0);
}

void EpsHeader::bytes(unsigned char out[30]) const {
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

void epsheadconsts() {
    epshead.magic = 0xC6D3D0C5u;  // C5 D0 D3 C6 little-endian
    epshead.psoffset = 30;
    epshead.checksum = 0xFFFF;
}

void pstif(int phase, int* error) {
    *error = 0;
    OutFile* f = outstate.outfile;
    if (phase == 0) {
        epshead = EpsHeader{};
        epsheadconsts();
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
    if (!f || !f->seek(0)) {
        msgbox("SetFilePointer failure - pstif2", "Error");
        *error = 1;
        return;
    }
    unsigned char head[30];
    epshead.bytes(head);
    if (!f->write(head, sizeof head)) {
        msgbox("WriteFile error - pstif2", "Error");
        *error = 1;
    }
}
