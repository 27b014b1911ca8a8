// The program's own allocator behind operator new and delete: blocks up to
// 64 KB in size classes, each class with its free list, carved from large
// regions of the system's virtual memory; larger blocks from the process heap.
//
// A run of many long definition lines makes and frees several strings of one
// to four kilobytes per line while the lines themselves stay. Some system
// heaps (Wine's, before its low-fragmentation front end) then search a free
// list that grows with the run for every such block, so the run's cost grows
// with the square of its lines. Here an allocation and a release each cost
// the same however long the run has gone on: a block is taken from its
// class's list or from the end of the current region, and given back to its
// class's list.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// Every block starts with a header of 16 bytes (the alignment operator new
// owes), which names its class.
struct alignas(16) Header {
    std::uint32_t cls;
    std::uint32_t magic;
};
static_assert(sizeof(Header) == 16);
constexpr std::uint32_t Magic = 0x514C4D41u;
constexpr std::uint32_t LargeClass = 0xFFFFFFFFu;

// Classes: 16-byte steps up to 256 bytes, then four steps per doubling up to
// 64 KB (at most a fifth of a block unused).
constexpr std::size_t MaxSmall = 64 * 1024;
constexpr unsigned SmallSteps = 16;                  // 16 .. 256
constexpr unsigned Classes = SmallSteps + 8 * 4;     // .. 512, 1 K, ... 64 K

unsigned classOf(std::size_t n) {
    if (n <= 256) return n == 0 ? 0 : static_cast<unsigned>((n + 15) / 16 - 1);
    // n in (2^p, 2^(p+1)], p >= 8: four steps of 2^(p-2).
    unsigned p = 63u - static_cast<unsigned>(__builtin_clzll(static_cast<unsigned long long>(n - 1)));
    const std::size_t step = std::size_t(1) << (p - 2);
    const unsigned sub = static_cast<unsigned>((n - 1 - (std::size_t(1) << p)) / step);   // 0..3
    return SmallSteps + (p - 8) * 4 + sub;
}

std::size_t sizeOf(unsigned cls) {
    if (cls < SmallSteps) return (cls + 1) * 16;
    const unsigned k = cls - SmallSteps, p = 8 + k / 4, sub = k % 4;
    return (std::size_t(1) << p) + (sub + 1) * (std::size_t(1) << (p - 2));
}

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialized: usable before any constructor of the program runs.
SRWLOCK lock = SRWLOCK_INIT;
FreeBlock* freeLists[Classes] = {};
char* regionNext = nullptr;
char* regionEnd = nullptr;
constexpr std::size_t RegionSize = 4 * 1024 * 1024;

// A block of a class, from its list or the current region; null when the
// system has no memory left.
void* takeSmall(unsigned cls) {
    AcquireSRWLockExclusive(&lock);
    void* block = nullptr;
    if (FreeBlock* f = freeLists[cls]) {
        freeLists[cls] = f->next;
        block = f;
    } else {
        const std::size_t need = sizeof(Header) + sizeOf(cls);
        if (static_cast<std::size_t>(regionEnd - regionNext) < need) {
            // The rest of the old region stays unused (at most 64 KB of 4 MB).
            void* region = VirtualAlloc(nullptr, RegionSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (region) {
                regionNext = static_cast<char*>(region);
                regionEnd = regionNext + RegionSize;
            }
        }
        if (static_cast<std::size_t>(regionEnd - regionNext) >= need) {
            block = regionNext;
            regionNext += need;
        }
    }
    ReleaseSRWLockExclusive(&lock);
    if (!block) return nullptr;
    Header* h = static_cast<Header*>(block);
    h->cls = cls;
    h->magic = Magic;
    return h + 1;
}

void* allocate(std::size_t n) {
    if (n <= MaxSmall) return takeSmall(classOf(n));
    if (n > static_cast<std::size_t>(-1) - sizeof(Header)) return nullptr;
    Header* h = static_cast<Header*>(HeapAlloc(GetProcessHeap(), 0, n + sizeof(Header)));
    if (!h) return nullptr;
    h->cls = LargeClass;
    h->magic = Magic;
    return h + 1;
}

void release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->magic != Magic) __builtin_trap();   // not a block of this allocator: never carry on
    if (h->cls == LargeClass) {
        h->magic = 0;
        HeapFree(GetProcessHeap(), 0, h);
        return;
    }
    if (h->cls >= Classes) __builtin_trap();
    const unsigned cls = h->cls;
    h->magic = 0;   // a second release of the block traps
    FreeBlock* f = reinterpret_cast<FreeBlock*>(h);
    AcquireSRWLockExclusive(&lock);
    f->next = freeLists[cls];
    freeLists[cls] = f;
    ReleaseSRWLockExclusive(&lock);
}

void* allocateOrThrow(std::size_t n) {
    for (;;) {
        if (void* p = allocate(n)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
