#pragma once

#include <cstddef>

/**
    Counts the heap allocations and releases a thread makes while it asks for
    it: every operator new and delete, and, where no sanitizer owns the heap,
    every malloc, calloc, realloc and free too (JUCE's HeapBlock, and so its
    buffers and arrays, allocate through malloc). A module the test loads with
    dlopen allocates through the same functions.

    A test binary counts by linking AllocationCount.cpp, which replaces these
    functions for the whole binary; they count only on a thread inside a
    Scope, so everything else runs as usual. The figures are the binary's
    own: reset them, count, read them on the counting thread.
*/
namespace AllocationCount
{
/** Counts the calling thread's allocations and releases while it lives. */
class Scope
{
public:
    Scope();
    ~Scope();

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

/** Sets every figure back to zero. */
void reset();

/** The allocations counted since the last reset (a realloc counts as one). */
long allocations();

/** The bytes those allocations asked for. */
long long bytes();

/** The releases of a block counted since the last reset. */
long releases();

/** Whether malloc and its kin are counted in this build (not under a
    sanitizer, whose own allocator they are). */
bool countsMalloc();
} // namespace AllocationCount
