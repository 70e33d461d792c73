/*
 * Looks up the host's API functions by name and keeps their addresses in one process-wide table,
 * which the project and colour helpers below call through. An instance holds the host interface
 * that answers the lookups, while the table is shared by all instances. A load has to come first:
 * until then, or where the host offers no such function, an entry is null, so the helpers test it
 * before calling.
 */
#include "ReaperExtensions.h"

#include <cstring>
#include <mutex>

namespace juce
{
ReaperExtensions::Native ReaperExtensions::native;

namespace
{
    /** Serialises loads (and test unloads) of the process-wide record. */
    std::mutex& nativeLoadMutex()
    {
        // Built on first use, which C++ makes thread-safe, so it exists however early the first
        // load comes.
        static std::mutex m;
        return m;
    }
} // namespace

//==============================================================================
ReaperExtensions::ReaperExtensions (IReaperHostApplication* hostInterface, Lookup lookupFunction) noexcept
    : host (hostInterface), lookup (lookupFunction)
{
}

// Gives back one reference on the host interface. The constructor adds none, so the caller's
// reference passes to this object.
ReaperExtensions::~ReaperExtensions()
{
    if (host != nullptr)
        host->release();
}

void* ReaperExtensions::getAPI_VST3 (const ReaperExtensions* extensions, const char* name)
{
    if (extensions == nullptr || extensions->host == nullptr || name == nullptr)
        return nullptr;
    return extensions->host->getReaperApi (name);
}

//==============================================================================
void ReaperExtensions::Native::REAPERAPI_LoadAPI (const ReaperExtensions& source)
{
    struct Entry
    {
        void* address; // of a function pointer in native
        const char* name;
    };

    // The null pair ends the loop below and must stay last. A function added here also needs its
    // reset in unload.
    static const Entry loadTable[] = {
        {&native.Audio_IsRunning, "Audio_IsRunning"},
        {&native.EnumProjects, "EnumProjects"},
        {&native.ColorToNative, "ColorToNative"},
        {&native.AddProjectMarker2, "AddProjectMarker2"},
        {&native.DeleteProjectMarker, "DeleteProjectMarker"},
        {&native.SetProjectMarker3, "SetProjectMarker3"},
        {&native.CountProjectMarkers, "CountProjectMarkers"},
        {&native.EnumProjectMarkers2, "EnumProjectMarkers2"},
        {&native.OnPlayButton, "OnPlayButton"},
        {&native.OnStopButton, "OnStopButton"},
        {&native.CSurf_OnRecord, "CSurf_OnRecord"},
        {&native.CSurf_OnStop, "CSurf_OnStop"},
        {&native.CSurf_GoStart, "CSurf_GoStart"},
        {&native.SetEditCurPos, "SetEditCurPos"},
        {&native.GetCursorPosition, "GetCursorPosition"},
        {nullptr, nullptr},
    };

    const std::lock_guard<std::mutex> lock (nativeLoadMutex());
    // Tested under the lock, so of two threads loading at once the second finds the table filled
    // and leaves it alone. Names the host did not know are not asked for again until unload.
    if (native.loaded.load (std::memory_order_acquire))
        return;

    for (const Entry* e = loadTable; e->address != nullptr; ++e)
    {
        // The host hands out plain addresses; copying the bytes into the typed
        // pointer is the well-defined way to turn one into a function pointer.
        void* function = source.getAPI (e->name);
        static_assert (sizeof (function) == sizeof (native.Audio_IsRunning), "function and data pointers differ");
        std::memcpy (e->address, &function, sizeof (function));
    }

    // Stored last with release order: a thread that reads true with acquire also sees the pointers
    // written above.
    native.loaded.store (true, std::memory_order_release);
}

void ReaperExtensions::Native::unload() noexcept
{
    const std::lock_guard<std::mutex> lock (nativeLoadMutex());
    native.Audio_IsRunning = nullptr;
    native.EnumProjects = nullptr;
    native.ColorToNative = nullptr;
    native.AddProjectMarker2 = nullptr;
    native.DeleteProjectMarker = nullptr;
    native.SetProjectMarker3 = nullptr;
    native.CountProjectMarkers = nullptr;
    native.EnumProjectMarkers2 = nullptr;
    native.OnPlayButton = nullptr;
    native.OnStopButton = nullptr;
    native.CSurf_OnRecord = nullptr;
    native.CSurf_OnStop = nullptr;
    native.CSurf_GoStart = nullptr;
    native.SetEditCurPos = nullptr;
    native.GetCursorPosition = nullptr;
    native.loaded.store (false, std::memory_order_release);
}

// All or nothing: a single missing function, even just the colour conversion, makes this false.
bool ReaperExtensions::Native::hasMarkerAPI() const noexcept
{
    return EnumProjects != nullptr && ColorToNative != nullptr && AddProjectMarker2 != nullptr &&
           DeleteProjectMarker != nullptr && SetProjectMarker3 != nullptr && CountProjectMarkers != nullptr &&
           EnumProjectMarkers2 != nullptr;
}

//==============================================================================
ReaProject* ReaperExtensions::currentProject()
{
    // Index -1 asks for the current project; the null buffer of size 0 skips its file name.
    return native.EnumProjects != nullptr ? native.EnumProjects (-1, nullptr, 0) : nullptr;
}

int ReaperExtensions::toNativeColour (Colour colour)
{
    // Only ARGB 0 means no colour. Opaque black, 0xff000000, passes on and is converted as 0, 0, 0
    // plus the flag; alpha is dropped.
    if (colour.getARGB() == 0)
        return 0;
    if (native.ColorToNative == nullptr)
        return 0;
    return native.ColorToNative ((int)colour.getRed(), (int)colour.getGreen(), (int)colour.getBlue()) |
           customColourFlag;
}
} // namespace juce
