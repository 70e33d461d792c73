#pragma once

#include "ReaperHostInterface.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace juce
{
/**
    The connection of one processor to the host's extension API: holds the
    IReaperHostApplication obtained from the host (one reference, released by
    the destructor) and the lookup by name through it.

    The functions themselves live in the process-wide record `native`, which
    the first connected processor of the process fills by name (see
    Native::REAPERAPI_LoadAPI) and which is only read afterwards, also from the
    audio thread (Audio_IsRunning). A function the host does not know stays
    null; every caller checks the functions it needs.

    Owned by QuillonBraeLabsAudioProcessor (its reaperExtensions member);
    created and deleted on the message thread. Nothing here allocates.
*/
class ReaperExtensions
{
public:
    /** Looks up one host function by name through a connection. */
    using Lookup = void* (*)(const ReaperExtensions* extensions, const char* name);

    /** Takes over one reference to hostInterface (which may be null). */
    ReaperExtensions (IReaperHostApplication* hostInterface, Lookup lookup) noexcept;
    /** Releases the host interface. */
    ~ReaperExtensions();

    /** The host function of that name through the connection's interface; null when unknown or unconnected. */
    static void* getAPI_VST3 (const ReaperExtensions* extensions, const char* name);

    /** The host function of that name through this connection's lookup. */
    void* getAPI (const char* name) const { return lookup != nullptr ? lookup (this, name) : nullptr; }

    IReaperHostApplication* getHostInterface() const noexcept { return host; }

    //==============================================================================
    /**
        The host's API functions the processor uses, one pointer per function,
        null until loaded. Of the host's published list only these are loaded:
        nothing in this system calls any other.
    */
    struct Native
    {
        int (*Audio_IsRunning)() = nullptr;
        ReaProject* (*EnumProjects) (int index, char* fileNameOut, int fileNameSize) = nullptr;
        int (*ColorToNative) (int red, int green, int blue) = nullptr;
        int (*AddProjectMarker2) (ReaProject* project, bool isRegion, double position, double regionEnd,
                                  const char* name, int wantIndex, int colour) = nullptr;
        bool (*DeleteProjectMarker) (ReaProject* project, int number, bool isRegion) = nullptr;
        bool (*SetProjectMarker3) (ReaProject* project, int number, bool isRegion, double position, double regionEnd,
                                   const char* name, int colour) = nullptr;
        int (*CountProjectMarkers) (ReaProject* project, int* numMarkers, int* numRegions) = nullptr;
        int (*EnumProjectMarkers2) (ReaProject* project, int index, bool* isRegion, double* position, double* regionEnd,
                                    const char** name, int* number) = nullptr;
        void (*OnPlayButton)() = nullptr;
        void (*OnStopButton)() = nullptr;
        void (*CSurf_OnRecord)() = nullptr;
        void (*CSurf_OnStop)() = nullptr;
        void (*CSurf_GoStart)() = nullptr;
        void (*SetEditCurPos) (double seconds, bool moveView, bool seekPlay) = nullptr;
        double (*GetCursorPosition)() = nullptr;

        /** Set once every function above has been asked for. */
        std::atomic<bool> loaded{false};

        /**
            Asks the connection for every function of the load table, in its
            order, and sets the loaded flag; does nothing when the record is
            already loaded. Message thread; concurrent callers are serialised.
        */
        static void REAPERAPI_LoadAPI (const ReaperExtensions& source);

        /**
            Forgets every function and clears the loaded flag, so the next
            connection loads the record again. The plug-in never does this (the
            record lives as long as the process); it lets tests connect hosts
            that know different sets of functions. No connection may be in use.
        */
        static void unload() noexcept;

        /** True when every function that adding, changing, deleting and listing markers and regions needs is loaded. */
        bool hasMarkerAPI() const noexcept;
    };

    /** The process-wide record of host functions. */
    static Native native;

    //==============================================================================
    /** The project the host's API calls act on: the host's current project. */
    static ReaProject* currentProject();

    /**
        A colour as the host's marker functions take it: 0 (no colour of its
        own) for fully transparent black, otherwise the host's native value of
        its red, green and blue with the bit 0x1000000 that marks it as set.
        Needs ColorToNative for any other colour (0 when it is missing).
    */
    static int toNativeColour (Colour colour);

    static constexpr int customColourFlag = 0x1000000;

private:
    IReaperHostApplication* host;
    Lookup lookup;

    JUCE_DECLARE_NON_COPYABLE (ReaperExtensions)
};
} // namespace juce
