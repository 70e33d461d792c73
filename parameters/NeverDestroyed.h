#pragma once

#include <utility>

/**
    Storage for a process-wide object of the module that is built once and
    never destroyed: a host may release an instance from a static destructor
    of its own, after the module's statics have gone (at exit, without
    leaving the module first), and that instance's teardown still uses the
    object. The object lives in the storage itself (no heap block to lose
    when the module is unloaded); its destructor never runs, so what it
    allocates is let go by its owner while the module goes (emptied, never
    destroyed), or is reachable from here until the process ends.

    Define it at namespace scope, where it is built as the module loads,
    before anything uses it; the address of `value` is fixed from the start,
    so a reference bound to it elsewhere needs no order of initialisation.
*/
template <typename T>
union NeverDestroyed
{
    template <typename... Args>
    explicit NeverDestroyed (Args&&... args) : value (std::forward<Args> (args)...)
    {
    }

    ~NeverDestroyed() {}

    T value;

    NeverDestroyed (const NeverDestroyed&) = delete;
    NeverDestroyed& operator= (const NeverDestroyed&) = delete;
};
