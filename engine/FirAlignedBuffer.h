#pragma once

#include <cstddef>
#include <cstring>
#include <new>

/**
    A fixed-size, zero-initialised array whose first element sits on a 32-byte
    boundary, so that the resamplers' histories and coefficients can be read
    with aligned SSE2 and AVX loads.

    Owned by the resampler stage that creates it; allocates only in its
    constructor (message thread / initialisation), frees in its destructor.
    clear() is allocation-free and safe on the audio thread.
*/
template <typename T>
class FirAlignedBuffer
{
public:
    static constexpr std::size_t alignment = 32;

    FirAlignedBuffer() noexcept = default;

    explicit FirAlignedBuffer (std::size_t count)
        : size (count)
    {
        if (count > 0)
        {
            data = static_cast<T*> (::operator new[] (count * sizeof (T), std::align_val_t (alignment)));
            clear();
        }
    }

    ~FirAlignedBuffer()
    {
        if (data != nullptr)
            ::operator delete[] (data, std::align_val_t (alignment));
    }

    FirAlignedBuffer (const FirAlignedBuffer&) = delete;
    FirAlignedBuffer& operator= (const FirAlignedBuffer&) = delete;

    void clear() noexcept
    {
        if (data != nullptr)
            std::memset (data, 0, size * sizeof (T));
    }

    T* get() noexcept { return data; }
    const T* get() const noexcept { return data; }
    std::size_t getSize() const noexcept { return size; }

    T& operator[] (std::size_t i) noexcept { return data[i]; }
    const T& operator[] (std::size_t i) const noexcept { return data[i]; }

private:
    T* data = nullptr;
    std::size_t size = 0;
};
