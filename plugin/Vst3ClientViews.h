#pragma once

// The editor views of JUCE's VST3 client as this module hands them to a Linux
// host: each behind a frame with a run loop of its own, its calls and the
// module's events run with the module's X errors trapped, the keys the host
// hands it given to the editor (ViewKeys). The edit controller
// (Vst3Client.cpp) wraps every view it creates in a ViewWithOwnRunLoop.
//
// The classes wrap and implement interfaces of the client compiled in that one
// translation unit: Vst3Client.cpp alone includes this file, after the client.

#include "JuceInternals.h"

// Both declare what they need of JUCE themselves, which no longer compiles
// after the client (it ends with `using namespace juce` at file scope):
// Vst3Client.cpp includes them before it, so here they are already included.
#include "ScopedXErrorTrap.h"
#include "ViewKeys.h"

#include <atomic>
#include <map>

#if JucePlugin_Build_VST3 && (defined(__linux__) || defined(__FreeBSD__))

// The VST3 interfaces are COM-style: their objects go away through their
// reference counts, never by a delete through a base, and the SDK's
// query-interface macros name a local `iid` as the interfaces name a member.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")

namespace juce
{
/** The client's handler of the module's file descriptors (its X connection
    and message queue), run with the module's X errors kept from the host's
    error handler: a GTK host's ends the process on an error it did not
    expect, and our requests fail whenever another client's window goes
    first. Host message thread. */
class TrappingEventHandler final : public Linux::IEventHandler
{
public:
    explicit TrappingEventHandler (Linux::IEventHandler* handler) : inner (handler) {}

    void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override
    {
        const ScopedXErrorTrap trap (ScopedXErrorTrap::Keeps::everythingRead);
        inner->onFDIsSet (fd);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IEventHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<Linux::IEventHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    JUCE_DECLARE_VST3_COM_REF_METHODS

    Linux::IEventHandler* const inner;

private:
    std::atomic<int> refCount { 1 };

    JUCE_DECLARE_NON_COPYABLE (TrappingEventHandler)
};

/** Runs a call of the host into the view with the module's X errors trapped,
    as TrappingEventHandler runs the module's events. */
template <typename Call>
static auto withXErrorsTrapped (Call&& call)
{
    const ScopedXErrorTrap trap (ScopedXErrorTrap::Keeps::everythingRead);
    return call();
}

/** The client's editor view behind a frame of its own, whose run loop
    forwards to the host's: the client erases a closing view's run loop by
    value, so with one loop shared by every frame the views still open lost
    the module's X connection. Calls reach the editor with the module's X
    errors trapped, and the keys the host hands the view go to the editor
    (ViewKeys). Host message thread only. */
class ViewWithOwnRunLoop final : public IPlugView
{
public:
    ViewWithOwnRunLoop (IPlugView* view, AudioProcessor* p) : inner (view), processor (p), frame (*this) {}

    ~ViewWithOwnRunLoop() { inner->release(); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugView::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPlugView*> (this);
            return kResultOk;
        }
        return inner->queryInterface (iid, obj); // content scale support and the like
    }

    JUCE_DECLARE_VST3_COM_REF_METHODS

    tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override { return inner->isPlatformTypeSupported (type); }
    tresult PLUGIN_API attached (void* parent, FIDString type) override
    {
        return withXErrorsTrapped ([&] { return inner->attached (parent, type); });
    }
    tresult PLUGIN_API removed() override
    {
        return withXErrorsTrapped ([&] { return inner->removed(); });
    }
    tresult PLUGIN_API onWheel (float distance) override
    {
        return withXErrorsTrapped ([&] { return inner->onWheel (distance); });
    }
    // The client's view takes no key the host hands it; here the editor gets
    // each one, and the host hears whether the editor used it (ViewKeys).
    tresult PLUGIN_API onKeyDown (char16 key, int16 code, int16 modifiers) override
    {
        auto* receiver = editorKeys();
        const auto press = ViewKeys::decode (key, code, modifiers);
        return withXErrorsTrapped ([&]
            { return receiver != nullptr && receiver->viewKeyDown (press) ? kResultTrue : kResultFalse; });
    }
    tresult PLUGIN_API onKeyUp (char16 key, int16 code, int16 modifiers) override
    {
        auto* receiver = editorKeys();
        const auto release = ViewKeys::decode (key, code, modifiers);
        return withXErrorsTrapped ([&]
            { return receiver != nullptr && receiver->viewKeyUp (release) ? kResultTrue : kResultFalse; });
    }
    tresult PLUGIN_API getSize (ViewRect* size) override { return inner->getSize (size); }
    tresult PLUGIN_API onSize (ViewRect* newSize) override
    {
        return withXErrorsTrapped ([&] { return inner->onSize (newSize); });
    }
    tresult PLUGIN_API onFocus (TBool state) override
    {
        return withXErrorsTrapped ([&] { return inner->onFocus (state); });
    }
    tresult PLUGIN_API canResize() override { return inner->canResize(); }
    tresult PLUGIN_API checkSizeConstraint (ViewRect* rect) override { return inner->checkSizeConstraint (rect); }

    tresult PLUGIN_API setFrame (IPlugFrame* hostFrame) override
    {
        frame.setHostFrame (hostFrame);
        return inner->setFrame (hostFrame != nullptr ? &frame : nullptr);
    }

private:
    /** What the editor of this view does with the keys the host hands it. */
    ViewKeys::Receiver* editorKeys() const
    {
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        return editor != nullptr ? ViewKeys::Receiver::of (*editor) : nullptr;
    }

    /** The host's frame with a run loop of this view's own. Its life is the
        view's; the client asks it for interfaces without releasing them, so it
        counts no references. */
    class Frame final : public IPlugFrame, public Linux::IRunLoop
    {
    public:
        explicit Frame (ViewWithOwnRunLoop& v) : view (v) {}

        ~Frame()
        {
            for (auto& [client, trapping] : handlers)
            {
                if (hostLoop != nullptr)
                    hostLoop->unregisterEventHandler (trapping);
                trapping->release();
            }
        }

        void setHostFrame (IPlugFrame* f)
        {
            host = f;
            hostLoop = nullptr;
            if (host != nullptr)
                host->queryInterface (Linux::IRunLoop::iid, (void**) &hostLoop);
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }
            if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) && hostLoop != nullptr)
            {
                *obj = static_cast<Linux::IRunLoop*> (this);
                return kResultOk;
            }
            return host != nullptr ? host->queryInterface (iid, obj) : kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1000; }
        uint32 PLUGIN_API release() override { return 1000; }

        tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
        {
            return host != nullptr ? host->resizeView (&view, newSize) : kResultFalse;
        }

        /** The client registers one handler for each of its descriptors; the
            host gets one trapping handler in its place, for all of them. */
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* h, Linux::FileDescriptor fd) override
        {
            if (hostLoop == nullptr)
                return kResultFalse;
            if (h == nullptr)
                return kInvalidArgument;
            auto& trapping = handlers[h];
            if (trapping == nullptr)
                trapping = new TrappingEventHandler (h);
            return hostLoop->registerEventHandler (trapping, fd);
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* h) override
        {
            const auto found = handlers.find (h);
            if (found == handlers.end())
                return hostLoop != nullptr ? hostLoop->unregisterEventHandler (h) : kResultFalse;
            auto* trapping = found->second;
            handlers.erase (found);
            const auto result = hostLoop != nullptr ? hostLoop->unregisterEventHandler (trapping) : kResultFalse;
            trapping->release();
            return result;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* h, Linux::TimerInterval ms) override
        {
            return hostLoop != nullptr ? hostLoop->registerTimer (h, ms) : kResultFalse;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* h) override
        {
            return hostLoop != nullptr ? hostLoop->unregisterTimer (h) : kResultFalse;
        }

    private:
        ViewWithOwnRunLoop& view;
        IPlugFrame* host = nullptr;
        Linux::IRunLoop* hostLoop = nullptr;
        std::map<Linux::IEventHandler*, TrappingEventHandler*> handlers; // the client's, and what the host got
    };

    IPlugView* inner;
    AudioProcessor* const processor; // whose editor the view shows; the inner view keeps it alive
    Frame frame;
    std::atomic<int> refCount { 1 };

    JUCE_DECLARE_NON_COPYABLE (ViewWithOwnRunLoop)
};
} // namespace juce

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#endif
