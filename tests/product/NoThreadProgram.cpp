// A session of the plug-in in which no thread can be started for the file
// write queue: the test's seam makes the start fail, or the system's own
// limit does (RLIMIT_NPROC, which binds an unprivileged user only:
// tools/threadlimit/run-unprivileged.sh runs this program as one). A preset,
// a setting and a shared preference are saved; then, by the case asked for:
//   session  with the editor open, the musician pastes a named code and
//            chooses the setting and the preference; the message loop runs
//            on: the three are on the disk and the preset shown stored, with
//            no later post and no teardown ("stored after N ms"), before the
//            host tears the instance down;
//   exit     the host calls exit() at once, the instance alive;
//   return   the host returns from main, the processor held in a static
//            object built before main.
// In the last two the preset write is handed to the processor as the
// editor hands it (no editor was opened: JUCE's timer thread, which an
// editor starts and which a host that exits leaves running, is no part of
// what is looked at).
// Exits with 0 when it went through (what is on the disk is the test's to
// read); 1 when the session's saves did not land within the bound; 3 when no
// thread start could be made to fail; anything else at exit (a crash, a
// sanitizer's report) is a failure NoThreadTest looks for.
//
// Usage: solvrin_no_thread seam|limit session|exit|return
//        (HOME and XDG_CONFIG_HOME point at a temporary folder)

#include "PluginEditor.h"

#include "BDPStruct.h"
#include "FileWriteQueue.h"
#include "FileWriteQueueSeam.h"
#include "GlobalParamList.h"
#include "PluginProcessor.h"
#include "support/NamedCode.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <sys/resource.h>

namespace
{
constexpr int boundMs = 20000;

/** What a host holds until it exits (the case "return"). Built before main. */
struct HeldUntilExit
{
    ~HeldUntilExit()
    {
        editor.reset();
        processor.reset();
        juce.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<SolvrinProcessor> processor;
    std::unique_ptr<SolvrinEditor> editor;
};

HeldUntilExit held;

/** What a host that calls exit() leaves as it is (the case "exit"): held
    where the host's own pointers would be, so that the leak checker of the
    sanitizer build finds it still in use at exit, as it is. */
struct LeftAtExit
{
    juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    SolvrinProcessor* processor = nullptr;
};

LeftAtExit leftAtExit;

/** The message loop runs until condition holds or timeoutMs passed. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** From now on the file write queue can start no thread. */
bool noThreadFromNow (const std::string& how)
{
    if (!FileWriteQueue::waitForAll (boundMs) || !FileWriteQueueSeam::endThread (boundMs))
    {
        std::puts ("the queue's thread did not end");
        return false;
    }

    if (how == "seam")
    {
        FileWriteQueueSeam::failThreadStarts (true);
        return true;
    }

    // This user may run no task more than it runs now: any new thread fails.
    rlimit limit {};
    ::getrlimit (RLIMIT_NPROC, &limit);
    limit.rlim_cur = 1;

    if (::setrlimit (RLIMIT_NPROC, &limit) != 0)
    {
        std::puts ("the limit could not be set");
        return false;
    }

    try
    {
        std::thread probe ([] {});
        probe.join();
        std::puts ("a thread still starts: the limit binds no privileged user");
        return false;
    }
    catch (const std::system_error&)
    {
        std::puts ("no thread can be started");
        return true;
    }
}

/** A new user preset, prepared at the click and handed to the processor's
    writes as the editor hands it (QuillonBraeLabsEditor::writePresetLater). */
void savePresetAsTheEditorDoes (SolvrinProcessor& processor, const juce::String& name)
{
    auto* front = &processor.getUberParamManager();
    auto write = std::make_shared<UberParamManager::PresetWrite> (front->prepareNewUserPreset (name));
    processor.writeLater ([write] { write->performFileWork(); },
                          [front, write]
                          {
                              front->finishPresetWrite (*write);
                              return (int) QuillonBraeLabsAudioProcessor::noticeDisplay;
                          });
}

bool isShownStored (const UberParamManager& front, const juce::String& name)
{
    const auto& pm = front.getParamManager();

    for (int i = pm.num_factory_presets; i < (int) pm.presets.size(); ++i)
        if (pm.presets[(size_t) i].saved && pm.presets[(size_t) i].name == name)
            return true;

    return false;
}

juce::File dataFile (const char* name)
{
    return juce::File (ParamList::getConfigFileFullPath (name));
}

bool isOnTheDisk()
{
    const auto conf = dataFile ("Solvrin.conf").loadFileAsString();
    return conf.contains ("No Thread Preset") && conf.contains ("chosen=\"with no thread\"")
           && dataFile ("global.conf").loadFileAsString().contains ("<mouseSensitivity>42</mouseSensitivity>");
}
} // namespace

int main (int argc, char** argv)
{
    // Told at once: a crash at exit must not take what was said with it.
    std::setvbuf (stdout, nullptr, _IONBF, 0);

    const std::string how = argc == 3 ? argv[1] : "";
    const std::string what = argc == 3 ? argv[2] : "";

    if ((how != "seam" && how != "limit") || (what != "session" && what != "exit" && what != "return"))
    {
        std::fputs ("usage: solvrin_no_thread seam|limit session|exit|return\n", stderr);
        return 2;
    }

    // "exit": a host that calls exit() leaves its objects as they are.
    auto* juce = new juce::ScopedJuceInitialiser_GUI();
    auto* processor = new SolvrinProcessor();
    auto& front = processor->getUberParamManager();
    auto& globals = processor->getGlobalParams();

    if (what != "exit")
    {
        held.juce.reset (juce);
        held.processor.reset (processor);
    }
    else
    {
        leftAtExit = { juce, processor };
    }

    if (what == "session")
    {
        held.editor = std::make_unique<SolvrinEditor> (processor);
        pumpUntil ([&] { return held.editor->curtain.getParentComponent() == nullptr; }, boundMs);
    }

    if (!noThreadFromNow (how))
        return 3;

    // The three saves: a preset (a named code pasted in the editor), a
    // setting, a shared preference.
    if (what == "session")
        held.editor->paste (namedCode (front, "No Thread Preset", 0.6f));
    else
        savePresetAsTheEditorDoes (*processor, "No Thread Preset");

    front.setConfigValue ("nothread", "chosen", "with no thread");
    globals[GlobalParamList::mouseSensitivity]->setLogicalValue (42, true);
    globals.saveConfigLater (GlobalParamList::mouseSensitivity);

    if (what == "exit")
    {
        std::puts ("exit() with the saves on their way");
        std::exit (0);
    }

    if (what == "return")
    {
        std::puts ("returning from main with the saves on their way");
        return 0;
    }

    const auto started = std::chrono::steady_clock::now();
    const bool landed = pumpUntil ([&] { return isOnTheDisk() && isShownStored (front, "No Thread Preset"); }, boundMs);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started);

    if (!landed)
    {
        std::printf ("not stored after %d ms: on the disk %s, shown stored %s\n", (int) ms.count(),
                     isOnTheDisk() ? "yes" : "no", isShownStored (front, "No Thread Preset") ? "yes" : "no");
        return 1;
    }

    std::printf ("stored after %d ms\n", (int) ms.count());

    // The host tears the instance down.
    held.editor.reset();
    held.processor.reset();
    held.juce.reset();
    return 0;
}
