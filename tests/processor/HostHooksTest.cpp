/*
 * Checks how a processor instance uses the REAPER functions a host offers: transport control,
 * project markers and regions, and the audio engine query. A test builds a FakeHost, passes its
 * application pointer to the processor, and the processor then looks functions up by name and
 * calls them on the static functions of FakeApi, which change or record state in the running
 * test's instance. The looked-up functions are shared by the whole process while the connection
 * belongs to one instance, so the fixture unloads them before and after a test. Expected results
 * are read from the fake's entries and calls, from the host's reference count and from the hooks'
 * return values.
 */
#include "PluginProcessor.h"
#include "ReaperExtensions.h"

#include "parameters/TempDataFolder.h"
#include "OutsideText.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using PlayHead = QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead;

// The order matters as well as the names: one test compares this list with a host's recorded
// lookups as whole vectors, so it has to follow the order in which the functions are looked up.
const std::vector<std::string> apiNames{
    "Audio_IsRunning",   "EnumProjects",        "ColorToNative",       "AddProjectMarker2", "DeleteProjectMarker",
    "SetProjectMarker3", "CountProjectMarkers", "EnumProjectMarkers2", "OnPlayButton",      "OnStopButton",
    "CSurf_OnRecord",    "CSurf_OnStop",        "CSurf_GoStart",       "SetEditCurPos",     "GetCursorPosition",
};

//==============================================================================
/**
    The host's side of the API: one project with markers and regions, a
    transport that records what it is asked, and an audio engine switch. The
    functions the host hands out are plain functions, so they reach the
    fake of the running test through `current`.
*/
struct FakeApi
{
    // The tests fill this by position, as in {true, 2.0, 3.0, "Region", 1}, so the order of the
    // fields is part of its use. A number identifies an entry only together with its kind: marker
    // 1 and region 1 can exist side by side.
    struct Entry
    {
        bool isRegion = false;
        double start = 0.0, end = 0.0;
        std::string name;
        int number = 0;
        int colour = 0;
    };

    // The position in this vector is the index EnumProjectMarkers2 takes, so the order of
    // insertion is the order a listing sees.
    std::vector<Entry> entries;
    // Holds transport calls alone; the marker functions leave their trace in the entries instead.
    std::vector<std::string> calls;
    int audioRunning = 0;
    int phantomEntries = 0; // entries the count claims beyond those that exist
    // Counts the calls to EnumProjects with arguments other than -1, null and 0, the combination
    // that stands for the current project here.
    int wrongProjectRequests = 0;

    // The static functions dereference this without a check, so they may run only while a FakeApi
    // exists. A second one alive at the same time would take over the pointer, and the destruction
    // of either would clear it.
    static inline FakeApi* current = nullptr;
    // Only the addresses of these two are used, as distinct project pointers to compare; nothing
    // reads a project through them.
    static inline int projectTag = 0, otherProjectTag = 0;

    FakeApi() { current = this; }
    ~FakeApi() { current = nullptr; }

    static ReaProject* project() { return reinterpret_cast<ReaProject*> (&projectTag); }
    static ReaProject* otherProject() { return reinterpret_cast<ReaProject*> (&otherProjectTag); }

    // The pointer goes into the entries vector, so adding or erasing an entry can invalidate it.
    Entry* find (int number, bool isRegion)
    {
        for (auto& e : entries)
            if (e.number == number && e.isRegion == isRegion)
                return &e;
        return nullptr;
    }

    //==============================================================================
    static int Audio_IsRunning() { return current->audioRunning; }

    static ReaProject* EnumProjects (int index, char* buffer, int size)
    {
        if (index == -1 && buffer == nullptr && size == 0)
            return project();
        // A wrong request still gets a usable pointer, but of another project, which makes the
        // marker functions below refuse the call as well as raising the count.
        ++current->wrongProjectRequests;
        return otherProject();
    }

    // A host-specific order of the channels: red in the low byte.
    static int ColorToNative (int r, int g, int b) { return r | (g << 8) | (b << 16); }

    static int AddProjectMarker2 (ReaProject* p, bool isRegion, double position, double end, const char* name,
                                  int wantIndex, int colour)
    {
        if (p != project())
            return -1;
        // A wanted number is kept if it is free within its kind; a negative or taken one gives the
        // smallest free number from 1. With marker 4 present, asking for -1 gives 1, asking for 4
        // again also gives 1, and a region asking for 4 still gets 4.
        int number = wantIndex;
        if (number < 0 || current->find (number, isRegion) != nullptr)
        {
            number = 1;
            while (current->find (number, isRegion) != nullptr)
                ++number;
        }
        // The end is dropped for a marker, so a test can tell from the stored entry which kind of
        // call was made.
        current->entries.push_back ({isRegion, position, isRegion ? end : 0.0, name, number, colour});
        return number;
    }

    static bool DeleteProjectMarker (ReaProject* p, int number, bool isRegion)
    {
        auto& list = current->entries;
        const auto it = std::find_if (list.begin(), list.end(),
                                      [&] (const Entry& e) { return e.number == number && e.isRegion == isRegion; });
        // Has to come before the erase, because erasing the end iterator is undefined.
        if (p != project() || it == list.end())
            return false;
        list.erase (it);
        return true;
    }

    static bool SetProjectMarker3 (ReaProject* p, int number, bool isRegion, double position, double end,
                                   const char* name, int colour)
    {
        auto* e = current->find (number, isRegion);
        if (p != project() || e == nullptr)
            return false;
        *e = {isRegion, position, end, name, number, colour};
        return true;
    }

    static int CountProjectMarkers (ReaProject* p, int* markers, int* regions)
    {
        int m = 0, r = 0;
        if (p == project())
            for (auto& e : current->entries)
                (e.isRegion ? r : m)++;
        // The surplus goes to the marker count and so to the total. With one marker, one region
        // and three phantoms this reports 4 markers and 1 region and returns 5, although only
        // indices 0 and 1 can be read.
        m += current->phantomEntries;
        if (markers != nullptr)
            *markers = m;
        if (regions != nullptr)
            *regions = r;
        return m + r;
    }

    static int EnumProjectMarkers2 (ReaProject* p, int index, bool* isRegion, double* position, double* end,
                                    const char** name, int* number)
    {
        if (p != project() || index < 0 || index >= (int)current->entries.size())
            return 0; // leaves the outputs as they were, as a host does
        // The name handed out below points into this entry's string, so it holds only until the
        // entries change; a caller has to copy it.
        const auto& e = current->entries[(size_t)index];
        *isRegion = e.isRegion;
        *position = e.start;
        *end = e.end;
        *name = e.name.c_str();
        *number = e.number;
        // One more than the index, so that the first entry does not look like the 0 that means
        // there is nothing at this index.
        return index + 1;
    }

    static void OnPlayButton() { current->calls.push_back ("OnPlayButton"); }
    static void OnStopButton() { current->calls.push_back ("OnStopButton"); }
    static void CSurf_OnRecord() { current->calls.push_back ("CSurf_OnRecord"); }
    static void CSurf_OnStop() { current->calls.push_back ("CSurf_OnStop"); }
    static void CSurf_GoStart() { current->calls.push_back ("CSurf_GoStart"); }

    static void SetEditCurPos (double seconds, bool moveView, bool seekPlay)
    {
        // std::to_string writes six decimals, so 12.5 with both flags set is recorded as
        // "SetEditCurPos 12.500000 view seek".
        current->calls.push_back ("SetEditCurPos " + std::to_string (seconds) + (moveView ? " view" : "") +
                                  (seekPlay ? " seek" : ""));
    }

    static double GetCursorPosition() { return 0.0; }

    static void* function (const std::string& name)
    {
        // Built once and kept for the whole process. That works across tests because it holds
        // addresses of static functions, which find the current fake when they are called, not
        // when they are looked up.
        static const std::map<std::string, void*> table{
            {"Audio_IsRunning", reinterpret_cast<void*> (&Audio_IsRunning)},
            {"EnumProjects", reinterpret_cast<void*> (&EnumProjects)},
            {"ColorToNative", reinterpret_cast<void*> (&ColorToNative)},
            {"AddProjectMarker2", reinterpret_cast<void*> (&AddProjectMarker2)},
            {"DeleteProjectMarker", reinterpret_cast<void*> (&DeleteProjectMarker)},
            {"SetProjectMarker3", reinterpret_cast<void*> (&SetProjectMarker3)},
            {"CountProjectMarkers", reinterpret_cast<void*> (&CountProjectMarkers)},
            {"EnumProjectMarkers2", reinterpret_cast<void*> (&EnumProjectMarkers2)},
            {"OnPlayButton", reinterpret_cast<void*> (&OnPlayButton)},
            {"OnStopButton", reinterpret_cast<void*> (&OnStopButton)},
            {"CSurf_OnRecord", reinterpret_cast<void*> (&CSurf_OnRecord)},
            {"CSurf_OnStop", reinterpret_cast<void*> (&CSurf_OnStop)},
            {"CSurf_GoStart", reinterpret_cast<void*> (&CSurf_GoStart)},
            {"SetEditCurPos", reinterpret_cast<void*> (&SetEditCurPos)},
            {"GetCursorPosition", reinterpret_cast<void*> (&GetCursorPosition)},
        };
        const auto it = table.find (name);
        return it != table.end() ? it->second : nullptr;
    }
};

/**
    The host's application object. It answers the extension's identifier
    (unless told not to), counts references and hands out the functions it
    knows by name, recording every name it is asked for.
*/
class FakeHost final : public IReaperHostApplication
{
public:
    explicit FakeHost (std::set<std::string> unknownNames = {}, bool answersExtension = true)
        : unknown (std::move (unknownNames)), answers (answersExtension)
    {
    }

    ReaperHost::Result queryInterface (const ReaperHost::InterfaceId id, void** object) override
    {
        if (answers && IReaperHostApplication::iid.matches (id))
        {
            // The reference is counted before the pointer is handed out, so whoever asked owes a
            // release; the tests see a missing one as a count that stays above 1.
            addRef();
            *object = static_cast<IReaperHostApplication*> (this);
            return ReaperHost::resultOk;
        }
        *object = nullptr;
        return ReaperHost::noInterface;
    }

    // Counting never deletes the object, since the fixture owns it. That lets a test read the
    // count after the processor has let go.
    std::uint32_t addRef() override { return (std::uint32_t)++references; }
    std::uint32_t release() override { return (std::uint32_t)--references; }

    void* getReaperApi (const char* name) override
    {
        // Recorded before the check for unknown names, so a refused name shows up in the list too.
        lookups.push_back (name);
        return unknown.count (name) != 0 ? nullptr : FakeApi::function (name);
    }

    /** What a VST3 client receives from the host. */
    void* application() { return static_cast<ReaperHost::Unknown*> (this); }

    int references = 1; // the host's own
    std::vector<std::string> lookups;

private:
    std::set<std::string> unknown;
    bool answers;
};

//==============================================================================
struct HostHooks : ::testing::Test
{
    // Declared first, so it is constructed before the processor and destroyed after all the other
    // members.
    TempDataFolder temp;
    FakeApi api;
    std::vector<std::unique_ptr<FakeHost>> hosts; // outlive every processor that holds one
    std::unique_ptr<SolvrinProcessor> processor;

    HostHooks()
    {
        // Functions loaded earlier in the process would otherwise still be there, and a newly
        // connected host would not be asked for its own.
        juce::ReaperExtensions::Native::unload();
        processor = std::make_unique<SolvrinProcessor>();
    }

    ~HostHooks() override
    {
        // The processor goes while the hosts and the fake API are alive, because it releases its
        // host as it is destroyed. Unloading follows, so nothing is left for the next test.
        processor.reset();
        juce::ReaperExtensions::Native::unload();
    }

    FakeHost& makeHost (std::set<std::string> unknownNames = {}, bool answersExtension = true)
    {
        // Each host is allocated on its own, so a reference returned earlier stays valid when the
        // vector grows for a second host.
        hosts.push_back (std::make_unique<FakeHost> (std::move (unknownNames), answersExtension));
        return *hosts.back();
    }

    static PlayHead& playHeadOf (QuillonBraeLabsAudioProcessor& p)
    {
        // Setting even a null host play head gives the processor the product play head that the
        // return below dereferences.
        if (p.getProductPlayHead() == nullptr)
            p.setPlayHead (nullptr);
        return *p.getProductPlayHead();
    }

    PlayHead& playHead() { return playHeadOf (*processor); }

    static void processOneBlock (QuillonBraeLabsAudioProcessor& p)
    {
        // Both channels get the same sine with a peak of 0.25. The 512 samples match the block
        // size the tests pass to prepareToPlay.
        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float)i));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    /** Every hook of an instance that is not connected, and that nothing reaches the host. */
    void expectFallbacks (QuillonBraeLabsAudioProcessor& p)
    {
        // Marker 1 and region 1 exist so that a set or delete that wrongly reached the host would
        // succeed and be noticed.
        api.entries = {{false, 1.0, 0.0, "Existing", 1}, {true, 2.0, 3.0, "Region", 1}};
        const auto before = api.entries.size();
        const auto red = juce::Colours::red;

        EXPECT_FALSE (p.extension_isMarkerAPIAvailable());
        EXPECT_FALSE (p.extension_isRegionAPIAvailable());
        // Number 5 is free, so an add that got through to the host would return 5 and not -1.
        EXPECT_EQ (p.extension_AddProjectMarker (1.0, "M", 5, red), -1);
        EXPECT_EQ (p.extension_AddProjectRegion (1.0, 2.0, "R", 5, red), -1);
        EXPECT_FALSE (p.extension_SetProjectMarker (1, 4.0, "N", red));
        EXPECT_FALSE (p.extension_DeleteProjectMarker (1));
        EXPECT_FALSE (p.extension_DeleteProjectRegion (1));
        EXPECT_TRUE (p.extension_EnumProjectMarkers().empty());
        EXPECT_TRUE (p.extension_EnumProjectRegions().empty());

        auto& head = playHeadOf (p);
        EXPECT_FALSE (head.canControlTransport());
        head.transportPlay (true);
        head.transportPlay (false);
        head.transportRecord (true);
        head.transportRecord (false);
        head.transportRewind();
        head.transportSetCursorPosition (3.0);

        // The engine claims to run while this instance has processed no block, so a true answer
        // could only come from the host.
        api.audioRunning = 1;
        EXPECT_FALSE (p.isAudioStarted());

        EXPECT_TRUE (api.calls.empty());
        EXPECT_EQ (api.entries.size(), before);
        // The attempted move of marker 1 to 4.0 would show here, even though it would leave the
        // number of entries as it was.
        EXPECT_EQ (api.entries[0].start, 1.0);
    }
};

//==============================================================================
TEST (ReaperHostInterface, ExtensionIdentifierHasTheHostsByteLayout)
{
    const unsigned char expected[16] = {0x79, 0x65, 0x5E, 0x36, 0x77, 0xEE, 0x42, 0x67,
                                        0xA5, 0x73, 0xFE, 0xF7, 0x49, 0x12, 0xC2, 0x7C};
    EXPECT_EQ (std::memcmp (IReaperHostApplication::iid.data(), expected, 16), 0);
    EXPECT_TRUE (IReaperHostApplication::iid.matches (reinterpret_cast<const char*> (expected)));

    unsigned char other[16];
    std::memcpy (other, expected, 16);
    // A difference of one bit in the last byte must be enough; a comparison that stopped a byte
    // early would still match.
    other[15] ^= 1;
    EXPECT_FALSE (IReaperHostApplication::iid.matches (reinterpret_cast<const char*> (other)));
    EXPECT_FALSE (IReaperHostApplication::iid.matches (nullptr));
}

TEST_F (HostHooks, EveryHookFallsBackWhenTheInstanceIsNotConnected)
{
    {
        SCOPED_TRACE ("no host API loaded in the process");
        expectFallbacks (*processor);
    }

    // Another instance connecting loads the process-wide functions; this one
    // still has no connection of its own and must not use them.
    auto& host = makeHost();
    // A local of the test body, so it is destroyed before the fixture's hosts and can still
    // release the one it holds.
    SolvrinProcessor other;
    other.extension_VST3_setIHostApplication (host.application());
    ASSERT_TRUE (playHeadOf (other).canControlTransport());
    {
        SCOPED_TRACE ("host API loaded by another instance");
        expectFallbacks (*processor);
    }
}

// Without a host, preparing is not enough: the answer turns true with the first processed block
// and false again when the resources are released.
TEST_F (HostHooks, AudioStartedFollowsTheAudioThreadWithoutTheExtension)
{
    EXPECT_FALSE (processor->isAudioStarted());
    processor->prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor->isAudioStarted());
    processOneBlock (*processor);
    EXPECT_TRUE (processor->isAudioStarted());
    processor->releaseResources();
    EXPECT_FALSE (processor->isAudioStarted());
}

TEST_F (HostHooks, AudioStartedAsksTheHostEngineWhenConnected)
{
    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());
    processor->prepareToPlay (48000.0, 512);

    // Both halves of this test set the engine against the instance's own state: a block processed
    // with the engine off, then resources released with it on. The fallback would give the
    // opposite answer each time.
    api.audioRunning = 0;
    processOneBlock (*processor);
    EXPECT_FALSE (processor->isAudioStarted());

    api.audioRunning = 1;
    processor->releaseResources();
    EXPECT_TRUE (processor->isAudioStarted());
}

TEST_F (HostHooks, AudioStartedFallsBackWhenTheHostLacksTheEngineQuery)
{
    // The missing engine query alone does not prevent the connection, as the play head check below
    // confirms.
    auto& host = makeHost ({"Audio_IsRunning"});
    processor->extension_VST3_setIHostApplication (host.application());
    ASSERT_TRUE (playHead().canControlTransport());

    // If the host's engine were still asked, the first check below would already be true, before
    // any block has been processed.
    api.audioRunning = 1;
    processor->prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor->isAudioStarted());
    processOneBlock (*processor);
    EXPECT_TRUE (processor->isAudioStarted());
}

TEST_F (HostHooks, ConnectingResolvesEveryFunctionByNameOncePerProcess)
{
    auto& first = makeHost();
    auto& second = makeHost();
    processor->extension_VST3_setIHostApplication (first.application());

    // Compares order and number of lookups too, so a name asked for twice would fail here.
    EXPECT_EQ (first.lookups, apiNames);
    EXPECT_EQ (first.references, 2);
    EXPECT_TRUE (playHead().canControlTransport());
    EXPECT_TRUE (processor->extension_isMarkerAPIAvailable());
    EXPECT_TRUE (processor->extension_isRegionAPIAvailable());

    {
        SolvrinProcessor other;
        other.extension_VST3_setIHostApplication (second.application());
        // The functions are already loaded, so the second host is asked for none of them, yet its
        // reference is still taken: the connection is per instance.
        EXPECT_TRUE (second.lookups.empty());
        EXPECT_EQ (second.references, 2);
        EXPECT_TRUE (playHeadOf (other).canControlTransport());
    }
    EXPECT_EQ (second.references, 1);

    processor.reset();
    EXPECT_EQ (first.references, 1);
}

TEST_F (HostHooks, HostsThatCannotServeTheHooksLeaveTheInstanceUnconnected)
{
    struct Case
    {
        const char* what;
        std::set<std::string> unknownNames;
        bool answersExtension;
        bool passNull;
    };

    // The first row builds a host but passes null in its place, and the second host refuses the
    // extension's identifier. In the third the extension answers, but without GetCursorPosition
    // the instance does not count as connected, unlike a host that lacks only Audio_IsRunning.
    const Case cases[] = {
        {"no host application", {}, true, true},
        {"host without the extension", {}, false, false},
        {"host without the cursor query", {"GetCursorPosition"}, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ReaperExtensions::Native::unload();
        auto& host = makeHost (c.unknownNames, c.answersExtension);
        SolvrinProcessor p;

        p.extension_VST3_setIHostApplication (c.passNull ? nullptr : host.application());

        // Checked while the processor is still alive. In the third case the query did add a
        // reference, so a count of 1 means it was given back when the connection failed.
        EXPECT_EQ (host.references, 1);
        EXPECT_FALSE (playHeadOf (p).canControlTransport());
        EXPECT_FALSE (p.extension_isMarkerAPIAvailable());
        EXPECT_EQ (p.extension_AddProjectMarker (1.0, "M", -1, {}), -1);
        api.audioRunning = 1;
        EXPECT_FALSE (p.isAudioStarted());
    }
}

TEST_F (HostHooks, ReconnectingReleasesThePreviousHost)
{
    auto& first = makeHost();
    auto& second = makeHost();
    processor->extension_VST3_setIHostApplication (first.application());
    processor->extension_VST3_setIHostApplication (second.application());

    // The first host is released on the second connect itself, not only when the processor is
    // destroyed.
    EXPECT_EQ (first.references, 1);
    EXPECT_EQ (second.references, 2);
    EXPECT_TRUE (playHead().canControlTransport());

    processor.reset();
    EXPECT_EQ (second.references, 1);
}

TEST_F (HostHooks, TransportOperationsDriveTheHostTransport)
{
    struct Case
    {
        std::function<void (PlayHead&)> action;
        std::string expectedCall;
    };

    const Case cases[] = {
        {[] (PlayHead& h) { h.transportPlay (true); }, "OnPlayButton"},
        {[] (PlayHead& h) { h.transportPlay (false); }, "OnStopButton"},
        {[] (PlayHead& h) { h.transportRecord (true); }, "CSurf_OnRecord"},
        {[] (PlayHead& h) { h.transportRecord (false); }, "CSurf_OnStop"},
        {[] (PlayHead& h) { h.transportRewind(); }, "CSurf_GoStart"},
        {[] (PlayHead& h) { h.transportSetCursorPosition (12.5); }, "SetEditCurPos 12.500000 view seek"},
    };

    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());

    for (const auto& c : cases)
    {
        api.calls.clear();
        c.action (playHead());
        // The whole list is compared, so an extra call to the host fails as well as a wrong one.
        EXPECT_EQ (api.calls, std::vector<std::string>{c.expectedCall});
    }
}

TEST_F (HostHooks, PlayAndRecordNeedBothHalvesOfTheirPair)
{
    // Takes one half from each pair. The halves left, OnPlayButton and CSurf_OnStop, must stay
    // unused too, so that the transport cannot be started without a way to stop it. Rewind has no
    // partner and still works.
    auto& host = makeHost ({"OnStopButton", "CSurf_OnRecord"});
    processor->extension_VST3_setIHostApplication (host.application());
    auto& head = playHead();

    head.transportPlay (true);
    head.transportPlay (false);
    head.transportRecord (true);
    head.transportRecord (false);
    EXPECT_TRUE (api.calls.empty());

    head.transportRewind();
    EXPECT_EQ (api.calls, std::vector<std::string>{"CSurf_GoStart"});
}

TEST_F (HostHooks, MarkerColourIsZeroOnlyForTransparentBlack)
{
    // Bit 24, just above the three colour bytes. It keeps black, whose colour bytes are all 0,
    // apart from the plain 0 that stands for no colour.
    constexpr int flag = 0x1000000;
    struct Case
    {
        juce::uint32 argb;
        int expectedNative;
    };

    // The expected values follow the fake's channel order, red in the low byte. For 0x80102030
    // that is 0x10, 0x2000 and 0x300000, together 0x302010, and 0x1302010 with the flag.
    const Case cases[] = {
        {0x00000000u, 0},
        {0xff000000u, flag},                                  // opaque black is a colour of its own
        {0x00ffffffu, 0xffffff | flag},                       // transparent, but not black
        {0xffff8000u, (255 | (128 << 8) | (0 << 16)) | flag}, // alpha never reaches the host
        {0x80102030u, (0x10 | (0x20 << 8) | (0x30 << 16)) | flag},
    };

    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64)c.argb).toStdString());
        // Starting empty puts the marker at index 0 and the region at index 1 for the checks
        // below.
        api.entries.clear();
        const juce::Colour colour (c.argb);

        const int marker = processor->extension_AddProjectMarker (1.0, "M", -1, colour);
        const int region = processor->extension_AddProjectRegion (2.0, 3.0, "R", -1, colour);
        ASSERT_EQ (api.entries.size(), 2u);
        EXPECT_EQ (api.entries[0].colour, c.expectedNative);
        EXPECT_EQ (api.entries[1].colour, c.expectedNative);

        // A value no row expects, so the comparison after the set proves that the colour was
        // written again and not just left over from the add.
        api.entries[0].colour = -7;
        ASSERT_TRUE (processor->extension_SetProjectMarker (marker, 1.5, "M2", colour));
        EXPECT_EQ (api.entries[0].colour, c.expectedNative);
        EXPECT_GE (region, 1);
    }
}

TEST_F (HostHooks, MarkersAndRegionsRoundTripThroughTheCurrentProject)
{
    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());
    const juce::Colour none;

    // Marker and region both get number 4, and further down both get 1 for a wanted -1, because
    // each kind is numbered separately.
    EXPECT_EQ (processor->extension_AddProjectMarker (1.0, "Intro", 4, none), 4);
    EXPECT_EQ (
        processor->extension_AddProjectRegion (2.0, 6.5, juce::String::fromUTF8 ("Refrain \xc3\xa9t\xc3\xa9"), 4, none),
        4);
    EXPECT_EQ (processor->extension_AddProjectMarker (8.0, "Drop", -1, none), 1);
    EXPECT_EQ (processor->extension_AddProjectRegion (9.0, 12.0, "Outro", -1, none), 1);

    // The host keeps the region's end; a marker's is 0.
    ASSERT_EQ (api.entries.size(), 4u);
    // The marker hook has no end to pass and the fake stores 0, while the region's 6.5 must arrive
    // unchanged.
    EXPECT_EQ (api.entries[0].end, 0.0);
    EXPECT_EQ (api.entries[1].end, 6.5);
    EXPECT_EQ (api.entries[1].name, "Refrain \xc3\xa9t\xc3\xa9");

    EXPECT_TRUE (processor->extension_SetProjectMarker (4, 1.25, "Intro 2", none));
    EXPECT_FALSE (processor->extension_SetProjectMarker (99, 1.0, "Nowhere", none));
    // Region 1 is still there at this point, so the second delete of marker 1 fails only if the
    // kind is respected.
    EXPECT_TRUE (processor->extension_DeleteProjectMarker (1));
    EXPECT_FALSE (processor->extension_DeleteProjectMarker (1));
    EXPECT_TRUE (processor->extension_DeleteProjectRegion (1));
    EXPECT_FALSE (processor->extension_DeleteProjectRegion (1)); // marker numbers and region numbers are apart

    const auto markers = processor->extension_EnumProjectMarkers();
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].position, 1.25);
    EXPECT_EQ (markers[0].name, "Intro 2");
    EXPECT_EQ (markers[0].number, 4);

    const auto regions = processor->extension_EnumProjectRegions();
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].start, 2.0);
    EXPECT_EQ (regions[0].end, 6.5);
    EXPECT_EQ (regions[0].name, juce::String::fromUTF8 ("Refrain \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (regions[0].number, 4);

    // Each project lookup made along the way asked for the current project.
    EXPECT_EQ (api.wrongProjectRequests, 0);
}

TEST_F (HostHooks, ListingsSplitInterleavedMarkersAndRegionsInHostOrder)
{
    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());
    // Markers sit at indices 1, 2 and 4, regions at 0 and 3. The number 3 comes before the number
    // 1, so a listing sorted by number would fail, and the last marker has an empty name that must
    // not make it disappear.
    api.entries = {
        {true, 0.0, 4.0, "A", 1}, {false, 1.0, 0.0, "m1", 3}, {false, 2.0, 0.0, "m2", 1},
        {true, 4.0, 8.0, "B", 2}, {false, 9.0, 0.0, "", 7},
    };

    const auto markers = processor->extension_EnumProjectMarkers();
    ASSERT_EQ (markers.size(), 3u);
    EXPECT_EQ (markers[0].name, "m1");
    EXPECT_EQ (markers[1].number, 1);
    EXPECT_EQ (markers[2].position, 9.0);
    EXPECT_TRUE (markers[2].name.isEmpty());

    const auto regions = processor->extension_EnumProjectRegions();
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[0].name, "A");
    EXPECT_EQ (regions[1].start, 4.0);
    EXPECT_EQ (regions[1].end, 8.0);
    EXPECT_EQ (regions[1].number, 2);
}

TEST_F (HostHooks, NamesThatAreNotUtf8AreListedWithReplacementCharacters)
{
    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());

    for (const auto& row : BadUtf8::rows())
    {
        // The name reaches the listing as a C string, which would end at the zero byte.
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        api.entries = {{false, 1.0, 0.0, "m " + row.bytes, 1}, {true, 2.0, 3.0, "r " + row.bytes, 2}};

        const auto markers = processor->extension_EnumProjectMarkers();
        const auto regions = processor->extension_EnumProjectRegions();
        ASSERT_EQ (markers.size(), 1u);
        ASSERT_EQ (regions.size(), 1u);
        EXPECT_EQ (markers[0].name, OutsideText::decodeForDisplay (("m " + row.bytes).c_str()));
        EXPECT_EQ (regions[0].name, OutsideText::decodeForDisplay (("r " + row.bytes).c_str()));
        EXPECT_TRUE (markers[0].name.containsChar (0xfffd));
        // A name that cannot be decoded must not cost the entry its other fields.
        EXPECT_EQ (regions[0].number, 2);
    }
}

TEST_F (HostHooks, ListingIgnoresEntriesTheHostCountedButCannotReturn)
{
    auto& host = makeHost();
    processor->extension_VST3_setIHostApplication (host.application());
    api.entries = {{false, 1.0, 0.0, "m1", 1}, {true, 2.0, 3.0, "r1", 1}};
    // The host now counts 5 entries where 2 exist. For indices 2 to 4 it returns 0 and leaves the
    // outputs untouched, so a listing that did not check the return value would repeat earlier
    // data.
    api.phantomEntries = 3;

    const auto markers = processor->extension_EnumProjectMarkers();
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].name, "m1");
    EXPECT_EQ (processor->extension_EnumProjectRegions().size(), 1u);
}

TEST_F (HostHooks, EachMarkerHookNeedsOnlyItsOwnFunctions)
{
    struct Case
    {
        const char* missing;
        bool addWorks, deleteWorks, listWorks;
    };

    // Without EnumProjects no hook works, since there is no project to pass. ColorToNative is
    // needed for adding even when the colour is transparent black. A missing SetProjectMarker3
    // leaves the three tested operations working, but the API as a whole still reports itself
    // unavailable.
    const Case cases[] = {
        {"EnumProjects", false, false, false},      {"ColorToNative", false, true, true},
        {"AddProjectMarker2", false, true, true},   {"DeleteProjectMarker", true, false, true},
        {"SetProjectMarker3", true, true, true},    {"CountProjectMarkers", true, true, false},
        {"EnumProjectMarkers2", true, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.missing);
        // Otherwise the functions loaded for the previous row would stay in use, and the name
        // missing from this row's host would not be noticed.
        juce::ReaperExtensions::Native::unload();
        auto& host = makeHost ({c.missing});
        SolvrinProcessor p;
        p.extension_VST3_setIHostApplication (host.application());
        api.entries = {{false, 1.0, 0.0, "m1", 1}, {true, 2.0, 3.0, "r1", 1}};

        EXPECT_FALSE (p.extension_isMarkerAPIAvailable());
        EXPECT_FALSE (p.extension_isRegionAPIAvailable());
        // Listed before the adds below, which would raise the counts to 2.
        EXPECT_EQ (p.extension_EnumProjectMarkers().size(), c.listWorks ? 1u : 0u);
        EXPECT_EQ (p.extension_EnumProjectRegions().size(), c.listWorks ? 1u : 0u);
        // Number 9 is free in both kinds, so a working add returns exactly 9; comparing the
        // outcome with the flag covers success and refusal in one line.
        EXPECT_EQ (p.extension_AddProjectMarker (5.0, "n", 9, {}) == 9, c.addWorks);
        EXPECT_EQ (p.extension_AddProjectRegion (5.0, 6.0, "n", 9, {}) == 9, c.addWorks);
        EXPECT_EQ (p.extension_DeleteProjectMarker (1), c.deleteWorks);
        EXPECT_EQ (p.extension_DeleteProjectRegion (1), c.deleteWorks);
    }
}
} // namespace
