#pragma once

#include <atomic>

/**
    A value that one thread writes (under a lock of its own) while others read
    it without that lock: every load and store is atomic with relaxed order,
    since only the value itself is shared and nothing else is ordered by it.

    Unlike std::atomic it copies (the current value), so the class that holds
    it keeps its copy constructor and assignment. Reads and writes are plain
    conversions and assignments; neither allocates nor blocks.
*/
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "read on the audio thread: must never take a lock");
    std::atomic<T> value;
};
