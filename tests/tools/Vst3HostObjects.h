#pragma once

#include <pluginterfaces/base/funknown.h>

#include <cstring>

/**
    The host's side of the VST3 interfaces, for tests that play a host through
    them rather than through JUCE's hosting: interface identifiers compared,
    an interface asked of one of the plug-in's objects, and the base of the
    objects the host hands the plug-in (a stream, parameter changes, a run
    loop). The host owns those and keeps them for as long as the plug-in may
    hold them, so they count no references.

    Header only; it needs the VST3 SDK's headers on the include path.
*/
namespace Vst3HostObjects
{
inline bool sameIid (const Steinberg::TUID a, const Steinberg::TUID b)
{
    return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0;
}

/** The interface `iid` of one of the plug-in's objects; null when it has none. */
template <typename Interface> Interface* query (Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == Steinberg::kResultOk
               ? static_cast<Interface*> (result)
               : nullptr;
}

// The VST3 interfaces are classes without virtual destructors, by design: a
// host's objects are released, never deleted through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/** An object of the host's own that offers one interface, whose identifier
    is `offered`, and FUnknown. */
template <typename Interface, const Steinberg::TUID& offered> class HostObject : public Interface
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override
    {
        if (sameIid (wanted, offered) || sameIid (wanted, Steinberg::FUnknown_iid))
        {
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

#pragma GCC diagnostic pop
} // namespace Vst3HostObjects
