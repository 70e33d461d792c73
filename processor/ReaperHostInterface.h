#pragma once

#include <cstdint>
#include <cstring>

/**
    Our own declaration of the host extension (IReaperHostApplication)
    through which a host that offers it hands out its programming interface
    to a VST3 plug-in, and of the few VST3 base-interface conventions it is
    reached through.

    A VST3 host gives the plug-in a reference-counted object (its host
    application). Asking that object for the interface identifier below yields
    an IReaperHostApplication, whose getReaperApi returns the host's API
    functions by name. Only what the processor's hooks use is declared here:
    the order of the virtual functions is the order in which the host lays them
    out, so nothing may be inserted before getReaperApi, and none of these
    classes has a virtual destructor (hosts' objects are never deleted through
    them, only released).
*/
namespace ReaperHost
{
/** Outcome of a query; 0 means success. */
using Result = std::int32_t;
constexpr Result resultOk = 0;
constexpr Result noInterface = -1;

/** A 16-byte interface identifier in the form hosts compare. */
using InterfaceId = char[16];

/**
    An interface identifier built from four 32-bit words and stored most
    significant byte first, word after word (the layout VST3 uses on Linux).
*/
struct Fuid
{
    constexpr Fuid (std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) noexcept
        : bytes{byteOf (l1, 24), byteOf (l1, 16), byteOf (l1, 8),  byteOf (l1, 0),  byteOf (l2, 24), byteOf (l2, 16),
                byteOf (l2, 8),  byteOf (l2, 0),  byteOf (l3, 24), byteOf (l3, 16), byteOf (l3, 8),  byteOf (l3, 0),
                byteOf (l4, 24), byteOf (l4, 16), byteOf (l4, 8),  byteOf (l4, 0)}
    {
    }

    /** The identifier as the 16 bytes a query passes. */
    const char* data() const noexcept { return bytes; }

    /** True when the 16 bytes at id are this identifier. */
    bool matches (const char* id) const noexcept
    {
        return id != nullptr && std::memcmp (id, bytes, sizeof (bytes)) == 0;
    }

    char bytes[16];

private:
    static constexpr char byteOf (std::uint32_t word, int shift) noexcept
    {
        return (char)(std::uint8_t) ((word >> shift) & 0xffu);
    }
};

/** The base of every host object: ask it for another interface, count references. */
class Unknown
{
public:
    /** On success stores an added reference to the asked interface in *object and returns resultOk. */
    virtual Result queryInterface (const InterfaceId interfaceId, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};
} // namespace ReaperHost

/** Opaque project handle of the host's API. */
struct ReaProject;

/** The host extension that hands out the host's API functions by name. */
class IReaperHostApplication : public ReaperHost::Unknown
{
public:
    /** The host function of that name, or null when the host does not know it. */
    virtual void* getReaperApi (const char* functionName) = 0;

    /** Identifier under which a host application answers with this interface. */
    static constexpr ReaperHost::Fuid iid{0x79655E36u, 0x77EE4267u, 0xA573FEF7u, 0x4912C27Cu};

protected:
    ~IReaperHostApplication() = default;
};
