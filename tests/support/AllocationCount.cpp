/*
 * Replaces the binary's operator new and delete and, without a sanitizer, glibc's malloc, calloc,
 * realloc and free. Each replacement first reports to countAllocation or countRelease, then hands
 * the request to the underlying allocator. A flag per thread, switched by Scope, decides whether a
 * call counts, while the totals are shared by all threads. The operators bypass the replaced
 * malloc and free, so one new or delete counts once.
 */
#include "AllocationCount.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// Under a sanitizer its runtime owns malloc and its kin: only operator new
// and delete are replaced then, and they allocate through it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define SOLVRIN_SANITIZER_HEAP 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define SOLVRIN_SANITIZER_HEAP 1
 #endif
#endif

#if ! SOLVRIN_SANITIZER_HEAP
// glibc's own allocator under the names it keeps for those who replace malloc.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}
#endif

namespace
{
// Trivial, so reading it allocates nothing and needs no initialisation.
thread_local bool countOnThisThread = false;
// Atomic because several threads may each be inside a Scope and add to the same totals.
std::atomic<long> allocationCalls { 0 }, releaseCalls { 0 };
std::atomic<long long> allocatedBytes { 0 };

void countAllocation (std::size_t size) noexcept
{
    if (countOnThisThread)
    {
        ++allocationCalls;
        allocatedBytes += (long long) size;
    }
}

void countRelease (void* p) noexcept
{
    // Releasing null does nothing, so it is not counted.
    if (p != nullptr && countOnThisThread)
        ++releaseCalls;
}

void* heapAllocate (std::size_t size) noexcept
{
#if SOLVRIN_SANITIZER_HEAP
    return std::malloc (size);
#else
    // Calling malloc here would land in the replacement below and count the same request a second
    // time.
    return __libc_malloc (size);
#endif
}

void heapRelease (void* p) noexcept
{
#if SOLVRIN_SANITIZER_HEAP
    std::free (p);
#else
    __libc_free (p);
#endif
}

void* allocate (std::size_t size)
{
    // Counted before the attempt, so a request that fails is in the figures too, with the size the
    // caller asked for.
    countAllocation (size);
    // operator new must return a non-null pointer even for zero bytes, whereas malloc may answer
    // null, which would be taken for failure here. Such a request still counts as 0 bytes.
    if (void* p = heapAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation (size);
    // Alignments smaller than a pointer are raised to a pointer's size.
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    // Rounds the size up to a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 *
    // 64 = 128, and 0 bytes become 64. The byte total still grows by the 100 asked for.
    if (void* p = std::aligned_alloc (a, (std::max (size, (std::size_t) 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    countRelease (p);
    heapRelease (p);
}

template <typename Allocate>
void* allocateOrNull (Allocate&& allocation) noexcept
{
    // The nothrow operators report failure as null; an exception leaving this noexcept function
    // would end the program.
    try
    {
        return allocation();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

namespace AllocationCount
{
// The flag is a bool, not a depth, so a thread holds one Scope at a time and must destroy it
// itself.
Scope::Scope() { countOnThisThread = true; }
Scope::~Scope() { countOnThisThread = false; }

void reset()
{
    // Three separate stores, so the figures only start out consistent if no other thread is
    // counting meanwhile.
    allocationCalls = 0;
    releaseCalls = 0;
    allocatedBytes = 0;
}

long allocations() { return allocationCalls.load(); }
long long bytes() { return allocatedBytes.load(); }
long releases() { return releaseCalls.load(); }

bool countsMalloc()
{
#if SOLVRIN_SANITIZER_HEAP
    return false;
#else
    return true;
#endif
}
} // namespace AllocationCount

//==============================================================================
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([&] { return allocate (size); });
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([&] { return allocate (size); });
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([&] { return allocateAligned (size, a); });
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([&] { return allocateAligned (size, a); });
}

// An aligned block comes from aligned_alloc, which free releases as well.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The size and alignment passed to these forms are not needed, as the allocator finds the block
// from its pointer alone.
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

#if ! SOLVRIN_SANITIZER_HEAP
//==============================================================================
// glibc allows a program to replace these four; its other allocating calls
// (aligned_alloc, posix_memalign and the like) stay its own and are not
// counted, and free releases what they return.
extern "C" void* malloc (std::size_t size) noexcept
{
    countAllocation (size);
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    // One call for the whole array: 4 elements of 16 bytes add 1 allocation and 64 bytes.
    countAllocation (count * size);
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    // Adds the full new size, not the growth, and no release for the old block: going from 100 to
    // 150 bytes adds 150.
    countAllocation (size);
    return __libc_realloc (p, size);
}

extern "C" void free (void* p) noexcept
{
    // Also counts blocks from aligned_alloc or posix_memalign called directly, whose allocation
    // was not counted, so releases can exceed allocations.
    countRelease (p);
    __libc_free (p);
}
#endif
