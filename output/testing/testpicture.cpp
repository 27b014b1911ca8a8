/*
 * Writes the test picture as PostScript through the psout calls: a frame, two filled squares, a
 * diagonal and one line of text. Layout maps each layout point onto the page; in landscape it
 * exchanges W and H and sends (x, y) as (H - y, x). yoffset shifts every y. After the red square
 * the gray is set back to 0, so the diagonal and the text are black.
 */
#include "output/testing/testpicture.h"

#include "core/helpers.h"
#include "core/output_state.h"
#include "output/outjob.h"
#include "output/psout.h"

namespace {

struct Layout {
    OutputJob& job;
    int W, H;
    bool landscape;
    // A layout point on the PostScript page.
    void move(int x, int y) const { landscape ? psmoveto(job, H - y, x) : psmoveto(job, x, y); }
    void line(int x, int y) const { landscape ? pslineto(job, H - y, x) : pslineto(job, x, y); }
    void square(int x0, int y0, int x1, int y1) const {
        psnewpath(job);
        move(x0, y0);
        line(x1, y0);
        line(x1, y1);
        line(x0, y1);
        psline(job, "c");
        psfill(job);
    }
};

}  // namespace

void testpicture(OutputJob& job, int width, int height, int toDevice, double dpi, int yoffset) {
    const OutputState& o = job.out;
    // Writes only for toDevice 1 on device 2 or 6; any other call writes nothing.
    if (toDevice != 1 || (o.device != 2 && o.device != 6)) return;
    Layout L{job, width, height, o.psportrait == 0};
    if (L.landscape) std::swap(L.W, L.H);
    int W = L.W, H = L.H;

    double lw = 1;
    pswidth(job, &lw);
    psgray(job, 0);
    // The frame sits a tenth of an inch in, in dots: 30 at 300 dpi.
    int m = iround(0.1 * dpi);
    psnewpath(job);
    L.move(m, m + yoffset);
    L.line(W - m, m + yoffset);
    L.line(W - m, H - m + yoffset);
    L.line(m, H - m + yoffset);
    L.line(m, m + yoffset);
    psstroke(job);

    L.square(W / 8, W / 8 + yoffset, 3 * W / 8, 3 * W / 8 + yoffset);
    if (o.psbw) {
        psgray(job, 0);
    } else {
        job.curcolour = rgbpack(255, 0, 0);
        pscolour(job, 1, 1.0);
        psrgb(job);
    }
    L.square(5 * W / 8, H / 8 + yoffset, 7 * W / 8, 3 * H / 8 + yoffset);
    psgray(job, 0);

    psnewpath(job);
    L.move(-W, -H + yoffset);
    L.line(2 * W, 2 * H + yoffset);
    psstroke(job);

    psline(job, "/Times-Roman findfont %f scalefont setfont", 10 * dpi / 72);
    L.move(W / 8, 3 * H / 4 + yoffset);
    std::string text = psstring(testpicturetext);
    // The scale pair around show flips y for the text only and restores it afterwards. Landscape
    // also rotates the text by -90 degrees and then back.
    if (L.landscape) psline(job, "1 -1 scale -90 rotate (%s) show 90 rotate 1 -1 scale ", text.c_str());
    else psline(job, "1 -1 scale (%s) show 1 -1 scale ", text.c_str());
}
