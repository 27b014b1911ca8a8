#include "core/helpers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "core/defs.h"
#include "core/ui.h"
#include "core/xtal.h"

// ---------------------------------------------------------------- memory

namespace {
// Large pages as the system hands them out (2 MB on x86-64), and the block
// size from which a block asks for them: below it, a block is a few hundred
// small pages at most, and a large page would hold mostly nothing.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeFrom = std::size_t(1) << 20;

// Large blocks released and kept for reuse: plain data, so that a release
// during the program's exit finds them intact.
struct Spare {
    void* block;
    std::size_t bytes;
};
Spare spares[4];
std::mutex sparelock;

// A kept block of at least bytes and not much more, taken out of the spares;
// null when there is none.
void* takespare(std::size_t bytes) {
    std::lock_guard<std::mutex> hold(sparelock);
    for (Spare& s : spares)
        if (s.block && s.bytes >= bytes && s.bytes - bytes <= bytes + kLargePage) {
            void* block = s.block;
            s = Spare{nullptr, 0};
            return block;
        }
    return nullptr;
}
}  // namespace

void releaseblock(void* block) {
    if (!block) return;
    // The size the allocator itself knows: no caller's count can overstate it.
    const std::size_t bytes = malloc_usable_size(block);
    if (bytes < kLargeFrom) {
        std::free(block);
        return;
    }
    void* drop = nullptr;
    {
        std::lock_guard<std::mutex> hold(sparelock);
        // Into an empty place, else in place of the smallest one.
        Spare* s = &spares[0];
        for (Spare& t : spares) {
            if (!t.block) {
                s = &t;
                break;
            }
            if (t.bytes < s->bytes) s = &t;
        }
        drop = s->block;
        *s = Spare{block, bytes};
    }
    std::free(drop);
}

void* recordblock(std::size_t bytes, bool zero) {
    if (bytes < kLargeFrom) return zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    // A kept block, or whole large pages from a large-page boundary: a large
    // page is only given to an aligned range that the block covers whole. A
    // block is zeroed here, as its memory may come back from an earlier
    // block; where the system gives large pages, that costs a few faults of
    // 2 MB each.
    void* block = takespare(bytes);
    if (!block) {
        const std::size_t span = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        if (span < bytes || posix_memalign(&block, kLargePage, span) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
        madvise(block, span, MADV_HUGEPAGE);
#endif
    }
    if (zero) std::memset(block, 0, bytes);
    return block;
}

void* malgen(void* old, int recsize, int* capacity, int wanted) {
    int n = wanted > *capacity ? wanted : *capacity + 20;
    if (old && *capacity > 0) {
        // The old block stays intact when the new one cannot be had; the new
        // records are zeroed.
        const std::size_t have = std::size_t(*capacity) * std::size_t(recsize);
        const std::size_t want = std::size_t(n) * std::size_t(recsize);
        const bool fits = n > 0 && want / std::size_t(n) == std::size_t(recsize);
        if (fits && want > have && want / 2 >= have) {
            // Growing to twice or more: a fresh zeroed block (on large pages
            // when it is large) and a copy of the old records.
            void* block = recordblock(want);
            if (!block) {
                msgbox("** Failure of reallocation in malgen()", "Message");
                return nullptr;
            }
            std::memcpy(block, old, have);
            releaseblock(old);
            *capacity = n;
            return block;
        }
        // A smaller growth: realloc keeps the records (a large block moves
        // without a copy).
        void* block = fits ? std::realloc(old, want) : nullptr;
        if (!block) {
            msgbox("** Failure of reallocation in malgen()", "Message");
            return nullptr;
        }
        if (want > have) std::memset(static_cast<char*>(block) + have, 0, want - have);
        *capacity = n;
        return block;
    }
    const std::size_t want = std::size_t(n) * std::size_t(recsize);
    void* block = n > 0 && want / std::size_t(n) == std::size_t(recsize) ? recordblock(want) : nullptr;
    if (!block) {
        msgbox("** Failure of malloc in malgen()", "Message");
        return nullptr;
    }
    *capacity = n;
    return block;
}

void cleardata(Document& d) {
    Document fresh;
    fresh.state = std::move(d.state);
    d = std::move(fresh);
}

const SiteOccupant kNoOccupant{};

bool copydocument(const Document& from, Document& to) {
    try {
        Document copy = from;
        to = std::move(copy);
        return true;
    } catch (const std::bad_alloc&) {
        to = Document{};
        return false;
    }
}

// ---------------------------------------------------------------- cursor, sound

void busyon() { ui().busy(true); }
void busyoff() { ui().busy(false); }

void beepinfo() { ui().beep(true); }
void beepplain() { ui().beep(false); }









// ---------------------------------------------------------------- messages




void limitmsg(int limit, const char* what) { limitmsg(limit, what, 0, ""); }

void limitmsg(int limit, const char* what, long leftout, const char* noun) {
    beepinfo();
    msgbox(limittext(limit, what, leftout, noun), "Warning", MsgIcon::Warning);
}

std::string limittext(int limit, const char* what, long leftout, const char* noun) {
    char text[256];
    std::snprintf(text, sizeof text, "Limit reached for %s: %d", what, limit);
    const std::string more = leftouttext(leftout, noun);
    return more.empty() ? std::string(text) : std::string(text) + "\n" + more;
}

std::string leftouttext(long n, const char* noun) {
    if (n < 1) return {};
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s") + " left out";
}



// ---------------------------------------------------------------- colours, fonts

int rgbpack(int r, int g, int b) { return r + 256 * g + 65536 * b; }

int rgbpart(int colour, int which) {
    switch (which) {
        case 0: return colour & 0xff;
        case 1: return (colour >> 8) & 0xff;
        case 2: return (colour >> 16) & 0xff;
        default: return 0;
    }
}

void facedefault(char* face, bool fixed) {
    if (!face[0]) std::strcpy(face, fixed ? "Courier" : "Times");
}

void fontdefaults(FontRec* font, bool fixed) {
    if (font->size >= 1 && font->size <= 5) font->size = 6;
    else if (font->size >= -5 && font->size <= 0) font->size = -6;
    facedefault(font->face, fixed);
}

