// A host that keeps a plug-in instance in a static object of its own, built
// before the first instance, and lets go of it from that object's destructor
// as the process exits: after this program's and the libraries' other
// statics have gone. The instance has a setting whose write failed (another
// process held the file's lock), which stays chosen for a later write, and
// a preset save on its way to the disk. Exits with 0 from
// main; anything else at exit (an abort, a crash, a sanitizer's report) is
// the failure ExitReleaseTest looks for.
//
// Usage: solvrin_exit_release   (HOME and XDG_CONFIG_HOME point at a
//                               temporary folder: it writes the data folder)

#include "FileWriteQueue.h"
#include "PluginProcessor.h"
#include "parameters/HeldFileLock.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>

namespace
{
/** What the host holds until it exits: JUCE set up as the client's
    component sets it up, and the instance. Built before main. */
struct HeldUntilExit
{
    ~HeldUntilExit()
    {
        processor.reset();
        juce.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<SolvrinProcessor> processor;
};

HeldUntilExit held;
} // namespace

int main()
{
    held.juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    held.processor = std::make_unique<SolvrinProcessor>();

    auto& front = held.processor->getUberParamManager();

    {
        const HeldFileLock elsewhere (juce::File (ParamList::getConfigFileFullPath ("Solvrin.conf")), 50);
        front.setConfigValue ("exit", "failed", "not stored");
        FileWriteQueue::waitForAll();
    }

    held.processor->writeLater (
        [&front]
        {
            front.saveCurrentPresetAsNewUserFromUI ("Left At Exit");
            return QuillonBraeLabsAudioProcessor::noticeDisplay;
        });

    std::puts ("holding the instance until exit");
    return 0;
}
