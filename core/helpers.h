// Small routines of the program's machinery: the record allocator, clearing of
// the structure data, the busy cursor, the limit warning, colours, fonts and
// beeps. Text helpers are in core/textutil.h, matrix and metric routines in
// core/matrix.h, element lookup in core/elements.h.
#pragma once

#include <cstddef>
#include <string>
#include <new>
#include <utility>

struct FontRec;
struct Document;

// Allocates or grows a zero-filled array of records of recsize bytes to `wanted`
// records (to *capacity + 20 when wanted is not larger), keeping the old records
// and releasing the old block. Null after a message on failure (the old block
// and capacity are then unchanged).
void* malgen(void* old, int recsize, int* capacity, int wanted);
// Typed form of malgen.
template <class T>
T* malgen(T* old, int* capacity, int wanted) {
    return static_cast<T*>(malgen(static_cast<void*>(old), int(sizeof(T)), capacity, wanted));
}

// A block of bytes for records, zero-filled when zero is set, released with
// std::free; null when it cannot be had. A block of a megabyte or more starts
// on a large-page boundary, spans whole large pages and asks the system for
// them, so that filling it takes a few page faults rather than one per 4 kB
// page where the system hands large pages out.
void* recordblock(std::size_t bytes, bool zero = true);
// Releases a block of the allocator (null is nothing). The last four large
// blocks are kept for the next large blocks of about their size, so that
// importing file after file reuses their pages rather than taking and
// clearing fresh ones each time.
void releaseblock(void* block);

// How many records ahead a pass over a large record list that reads little
// of each record asks for the record it will reach (__builtin_prefetch): the
// records lie far apart, and each would otherwise be waited for.
inline constexpr int kRecordsAhead = 32;

// The allocator as a standard allocator, for a std::vector of records that
// takes its large blocks from recordblock (large pages, the last blocks kept
// for the next ones). Its records are constructed by the vector; the
// block is not zero-filled first.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* block = recordblock(n * sizeof(T), false);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { releaseblock(block); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Empties the structure data of a document: its data sets, atoms, cell
// positions, title and flags; its state (where it is saved, the dialogs'
// folders) stays.
void cleardata(Document& d);
// A whole copy of a document, its blocks included, into to (a command that the
// user may stop half way keeps one to give the document back). False, with to
// emptied, when memory for a block runs out.
bool copydocument(const Document& from, Document& to);

// Hourglass and arrow on the main window; silent while there is none.
void busyon();
void busyoff();

// The warning "Limit reached for %s: %d".
void limitmsg(int limit, const char* what);
// The same warning said once for all that a run left out beyond the limit:
// a second line gives their number, "<n> <noun>s left out" ("1 <noun> left
// out"), when it is above 0.
void limitmsg(int limit, const char* what, long leftout, const char* noun);
// The text of that warning.
std::string limittext(int limit, const char* what, long leftout, const char* noun);
// The count line of that warning: empty for n below 1.
std::string leftouttext(long n, const char* noun);

// Nearest integer, halves away from zero: every dot and pixel count.
inline int iround(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

int rgbpack(int r, int g, int b);
int rgbpart(int colour, int which);

void beepinfo();
void beepplain();

// Repairs an unusable size or empty face name of a font record.
void fontdefaults(FontRec* font, bool fixed);
void facedefault(char* face, bool fixed);
