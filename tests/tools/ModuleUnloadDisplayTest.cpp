// The built module's editor in a window of the test's own, opened and closed
// through the VST3 interfaces as a host drives them, the module loaded and
// unloaded with dlopen and dlclose (JUCE's own hosting keeps modules loaded
// until the process ends), on a private display. The test plays the host's
// run loop, so its thread is the module's message thread.

#include <gtest/gtest.h>
#include "support/ScreenText.h"
#include "support/TempHome.h"
#include "support/WindowManagerProbe.h"
#include "Vst3HostObjects.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef KeyPress // X's event number would hide juce::KeyPress

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The VST3 interfaces are classes without virtual destructors, by design: a
// host's objects are released, never deleted through them.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace
{
using namespace Steinberg;
using namespace Vst3HostObjects;

const std::string modulePath = SOLVRIN_BUILT_VST3 "/Contents/x86_64-linux/Solvrin.so";

/** The host's run loop: the module's file descriptors and timers, served on
    the test's thread while run() runs. */
class RunLoop final : public HostObject<Linux::IRunLoop, Linux::IRunLoop_iid>
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handler->addRef();
        handlers.push_back ({handler, fd});
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            if (it->handler == handler)
            {
                it = handlers.erase (it);
                handler->release();
            }
            else
            {
                ++it;
            }
        }
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        handler->addRef();
        timers.push_back ({handler, (int) ms, now() + (int) ms});
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        for (auto it = timers.begin(); it != timers.end();)
        {
            if (it->handler == handler)
            {
                it = timers.erase (it);
                handler->release();
            }
            else
            {
                ++it;
            }
        }
        return kResultOk;
    }

    /** Serves what is ready until `condition` holds or `ms` have passed; returns the condition. */
    template <typename Condition> bool runUntil (Condition&& condition, int ms)
    {
        const auto end = now() + ms;
        while (!condition())
        {
            if (now() > end)
                return condition();
            runOnce (10);
        }
        return true;
    }

    void run (int ms)
    {
        runUntil ([] { return false; }, ms);
    }

    bool served() const { return handlers.empty() && timers.empty(); }

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        int period, due;
    };

    static int now()
    {
        using namespace std::chrono;
        return (int) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    void runOnce (int timeoutMs)
    {
        std::vector<pollfd> fds;
        for (auto& h : handlers)
            fds.push_back ({h.fd, POLLIN, 0});
        ::poll (fds.data(), fds.size(), timeoutMs);
        // A handler may unregister others (or itself) as it runs.
        const auto ready = handlers;
        for (size_t i = 0; i < ready.size(); ++i)
        {
            const bool registered = std::any_of (handlers.begin(), handlers.end(), [&] (const Handler& h) {
                return h.handler == ready[i].handler && h.fd == ready[i].fd;
            });
            if (registered && (fds[i].revents & POLLIN) != 0)
                ready[i].handler->onFDIsSet (ready[i].fd);
        }
        const auto due = timers;
        for (auto& t : due)
        {
            const auto it = std::find_if (timers.begin(), timers.end(),
                                          [&] (const Timer& x) { return x.handler == t.handler; });
            if (it != timers.end() && now() >= it->due)
            {
                it->due = now() + it->period;
                t.handler->onTimer();
            }
        }
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

/** The host's frame around the view: it offers the run loop and takes any size. */
class Frame final : public IPlugFrame
{
public:
    explicit Frame (RunLoop& loop) : runLoop (loop) {}

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        return view->onSize (newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (sameIid (wanted, IPlugFrame_iid) || sameIid (wanted, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }
        if (sameIid (wanted, Linux::IRunLoop_iid))
        {
            *obj = &runLoop;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    RunLoop& runLoop;
};

/** The names of this process's threads. */
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    const std::string taskDir = "/proc/self/task";
    if (auto* dir = ::opendir (taskDir.c_str()))
    {
        while (auto* e = ::readdir (dir))
        {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream comm (taskDir + "/" + e->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            names.push_back (name);
        }
        ::closedir (dir);
    }
    return names;
}

bool isLoaded (const std::string& path)
{
    void* handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose (handle);
    return true;
}

/** The test's own X client: the host's window, another program's window, and what reaches them. */
struct Client
{
    Client() : display (XOpenDisplay (nullptr)) {}

    /** The X server hands this client's window ids to the next client that
        connects (the next test's), and the window manager lets go of the
        windows it managed in its own time, by id: behind on a loaded machine
        it would unmap the next test's window of the same id and wipe its
        WM_STATE. So the windows go first, and the client ends once the window
        manager has handled that. */
    ~Client()
    {
        if (display == nullptr)
            return;
        for (const auto w : made)
            XDestroyWindow (display, w);
        XSync (display, False);
        if (!made.empty())
            awaitWindowManager();
        XCloseDisplay (display);
    }

    ::Window window (int x, int y, int w, int h)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) w,
                                                 (unsigned) h, 0, 0, 0x404040);
        XSelectInput (display, window, KeyPressMask);
        XMapWindow (display, window);
        XSync (display, False);
        made.push_back (window);
        return window;
    }

    /** Waits, without any run loop, until the window manager (when one runs)
        has handled everything sent before: it answers a
        _NET_REQUEST_FRAME_EXTENTS of a fresh window, and handles its requests
        in order. */
    void awaitWindowManager()
    {
        if (!xHasWindowManager (display))
            return;
        const WindowManagerProbe probe (display);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        for (bool answered = false; !answered && std::chrono::steady_clock::now() < end;)
        {
            if (XPending (display) == 0)
            {
                // Woken by the window manager's answer, or at the end.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
                    end - std::chrono::steady_clock::now());
                pollfd connection { ConnectionNumber (display), POLLIN, 0 };
                ::poll (&connection, 1, (int) std::max<long long> (0, left.count()));
                continue;
            }
            XEvent event {};
            XNextEvent (display, &event);
            answered = probe.isAnswer (event);
        }
    }

    bool viewable (::Window w)
    {
        XWindowAttributes a {};
        return XGetWindowAttributes (display, w, &a) != 0 && a.map_state == IsViewable;
    }

    void focus (::Window w)
    {
        XSetInputFocus (display, w, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    /** The keys that reached `w` so far, as their names ("x", "c"). */
    std::string keysAt (::Window w)
    {
        while (XPending (display) > 0)
        {
            XEvent e {};
            XNextEvent (display, &e);
            if (e.type == 2 /* KeyPress */ && e.xkey.window == w)
                typed[w] += XKeysymToString (XLookupKeysym (&e.xkey, 0));
        }
        return typed[w];
    }

    /** Whether some client holds the keyboard grabbed now. */
    bool keyboardGrabbed()
    {
        const auto result = XGrabKeyboard (display, DefaultRootWindow (display), False, GrabModeAsync,
                                           GrabModeAsync, CurrentTime);
        if (result == GrabSuccess)
            XUngrabKeyboard (display, CurrentTime);
        XSync (display, False);
        return result == AlreadyGrabbed;
    }

    Display* display;
    std::map<::Window, std::string> typed;
    std::vector<::Window> made;
};

/** Waits, without any run loop, until `condition` holds or `ms` have passed. */
template <typename Condition> bool await (Condition&& condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

// A host closes the editor and unloads the module while the editor's grab of
// Ctrl+C holds the keyboard (Ctrl and C held down over the host's window):
// the module leaves no thread of its own running and no grab behind, and the
// keys typed next reach another program, and the host's window, as typed.
TEST (ModuleUnload, AModuleUnloadedWhileItsGrabHoldsTheKeyboardLeavesNoThreadNorGrabBehind)
{
    TempHome home;
    Client client;
    ASSERT_NE (client.display, nullptr);
    const auto host = client.window (40, 60, 700, 500);
    const auto other = client.window (800, 60, 200, 200);
    ASSERT_TRUE (await ([&] { return client.viewable (host) && client.viewable (other); }, 30000))
        << "awaited: the host's window and another program's window viewable";
    ASSERT_FALSE (isLoaded (modulePath));

    void* handle = ::dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << ::dlerror();
    auto* moduleEntry = (bool (*) (void*)) ::dlsym (handle, "ModuleEntry");
    auto* moduleExit = (bool (*)()) ::dlsym (handle, "ModuleExit");
    auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (handle, "GetPluginFactory");
    ASSERT_TRUE (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);
    ASSERT_TRUE (moduleEntry (handle));
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    // The processor and its controller, connected, as a host builds them.
    PClassInfo audioClass;
    ASSERT_EQ (factory->getClassInfo (0, &audioClass), kResultOk);
    Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (audioClass.cid, Vst::IComponent_iid, (void**) &component), kResultOk);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    TUID controllerClass;
    ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerClass, Vst::IEditController_iid, (void**) &controller), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);
    auto* componentPoint = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // The editor in the host's window.
    RunLoop runLoop;
    Frame frame (runLoop);
    auto* view = controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->setFrame (&frame), kResultOk);
    ASSERT_EQ (view->attached ((void*) host, kPlatformTypeX11EmbedWindowID), kResultOk);
    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultOk);

    // The pointer on the editor and the keys in the host's window: the
    // editor grabs Ctrl+C there. Held down, the C leaves the keyboard with
    // the grab.
    client.focus (host);
    runLoop.run (1000);
    const auto mouse = "xdotool mousemove " + std::to_string (40 + size.getWidth() / 2) + " "
                       + std::to_string (60 + size.getHeight() / 2);
    ASSERT_EQ (std::system (mouse.c_str()), 0);
    bool held = false;
    runLoop.runUntil (
        [&]
        {
            if (std::system ("xdotool keydown ctrl keydown c") != 0)
                return false;
            held = client.keyboardGrabbed();
            if (!held)
                std::system ("xdotool keyup c keyup ctrl");
            return held;
        },
        30000);
    ASSERT_TRUE (held) << "awaited: Ctrl+C over the editor held by its grab";
    const auto running = threadNames();
    ASSERT_EQ (std::count (running.begin(), running.end(), "key grabs"), 1) << "the module's grab thread";

    // Closed and unloaded as a host does it, Ctrl and C still down.
    view->removed();
    view->setFrame (nullptr);
    view->release();
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
    factory->release();
    EXPECT_TRUE (moduleExit());
    EXPECT_TRUE (runLoop.served()) << "the module left handlers in the host's run loop";
    EXPECT_EQ (::dlclose (handle), 0);

    EXPECT_FALSE (isLoaded (modulePath));
    const auto names = threadNames();
    EXPECT_EQ (std::count (names.begin(), names.end(), "key grabs"), 0) << "the grab thread outlived the module";

    // The keys go where they are typed: into another program, and Ctrl+C
    // into the host's window, grabbed by nobody.
    ASSERT_EQ (std::system ("xdotool keyup c keyup ctrl"), 0);
    client.focus (other);
    ASSERT_EQ (std::system ("xdotool key x"), 0);
    EXPECT_TRUE (await ([&] { return client.keysAt (other) == "x"; }, 30000))
        << "awaited: x at another program; it got \"" << client.keysAt (other) << "\"";
    client.focus (host);
    client.keysAt (host);
    client.typed[host].clear();
    ASSERT_EQ (std::system ("xdotool key ctrl+c"), 0);
    EXPECT_TRUE (await ([&] { return client.keysAt (host).find ("c") != std::string::npos; }, 30000))
        << "awaited: Ctrl+C at the host's window; it got \"" << client.keysAt (host) << "\"";
}

namespace
{
/** One instance of the loaded module as a host builds it: the processor and
    its controller, connected; let go of as a host tears it down, and the
    module closed. */
struct LoadedInstance
{
    LoadedInstance()
    {
        handle = ::dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        moduleEntry = (bool (*) (void*)) ::dlsym (handle, "ModuleEntry");
        moduleExit = (bool (*)()) ::dlsym (handle, "ModuleExit");
        auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (handle, "GetPluginFactory");
        if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || !moduleEntry (handle))
            return;
        factory = getFactory();
        PClassInfo audioClass;
        TUID controllerClass;
        if (factory == nullptr || factory->getClassInfo (0, &audioClass) != kResultOk
            || factory->createInstance (audioClass.cid, Vst::IComponent_iid, (void**) &component) != kResultOk
            || component->initialize (nullptr) != kResultOk || component->getControllerClassId (controllerClass) != kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController_iid, (void**) &controller) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;
        componentPoint = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        ready = true;
    }

    ~LoadedInstance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (moduleExit != nullptr)
            moduleExit();
        if (handle != nullptr)
            ::dlclose (handle);
    }

    void* handle = nullptr;
    bool (*moduleEntry) (void*) = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool ready = false;
};
} // namespace

// As Ardour loads a session over a configuration file the plug-in sets aside:
// it asks whether the plug-in has an editor by building a view and letting
// it go unshown (VST3PI::has_editor), more than once. The editor such a view
// builds ticks, and takes nothing to tell; the view the musician opens
// afterwards tells where the file's bytes went, in its banner on the screen.
TEST (ModuleUnload, AViewBuiltAndLetGoUnshownTakesNoNoticeAndTheViewOpenedAfterwardsTellsIt)
{
    TempHome home;
    ASSERT_TRUE (home.dataFolder().createDirectory());
    const std::string half = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n  <presets>\r\n"
                             "    <preset _No_=\"1000\" _Name_=\"Kept\" knob_dep";
    ASSERT_TRUE (home.file ("Solvrin.conf").replaceWithData (half.data(), half.size()));
    Client client;
    ASSERT_NE (client.display, nullptr);
    const auto host = client.window (40, 60, 700, 500);
    ASSERT_TRUE (await ([&] { return client.viewable (host); }, 30000)) << "awaited: the host's window viewable";

    LoadedInstance instance;
    ASSERT_TRUE (instance.ready);
    const auto setAside = [&]
    { return home.dataFolder().findChildFiles (juce::File::findFiles, false, "Solvrin.conf.unreadable-*"); };
    ASSERT_TRUE (await ([&] { return setAside().size() == 1; }, 30000)) << "awaited: the file set aside";

    // Each view held as long as thirty ticks of its editor take (half a
    // second), as a host busy with the rest of the session holds it.
    for (int asked = 0; asked < 3; ++asked)
    {
        auto* unseen = instance.controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (unseen, nullptr);
        EXPECT_EQ (unseen->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        await ([] { return false; }, 500);
        unseen->release();
    }

    RunLoop runLoop;
    Frame frame (runLoop);
    auto* view = instance.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->setFrame (&frame), kResultOk);
    ASSERT_EQ (view->attached ((void*) host, kPlatformTypeX11EmbedWindowID), kResultOk);
    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultOk);

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (client.display, host, DefaultRootWindow (client.display), 0, 0, &x, &y, &child);
    const juce::Rectangle<int> toolbar (x, y, size.getWidth(), 90);
    const juce::File screens (SOLVRIN_UNLOAD_SCREEN_DIR);
    juce::String read;
    auto nextLook = std::chrono::steady_clock::now();
    const bool told = runLoop.runUntil (
        [&]
        {
            if (std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + std::chrono::seconds (1);
            const auto shot = DesktopSession::grabScreen (screens, "view_opened_after_unseen_views");
            read = ScreenText::read (shot, toolbar).joinIntoString (" ");
            return read.contains ("could not be read") && read.contains ("was kept as");
        },
        60000);
    EXPECT_TRUE (told) << "the banner read \"" << read << "\"";

    view->removed();
    view->setFrame (nullptr);
    view->release();
}
