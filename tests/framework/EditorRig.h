#pragma once

#include "FileWriteQueue.h"
#include "PluginProcessor.h"
#include "QuillonBraeLabsEditor.h"
#include "parameters/TempDataFolder.h"
#include "support/RecordingEditorServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include "support/Await.h"
#include "support/AwaitWrites.h"
#include "support/MessagePump.h"

/**
    Shared pieces of the editor tests: a sandbox HOME and data folder with the
    process-wide configuration tree dropped before and after each test,
    recording services in place of the clock, clipboard, opener, file choosers
    and update transport, and a message loop pumped until a condition holds.
*/
namespace EditorRig
{
/** A framework editor as a product would make it: it applies the stored scale. */
class TestEditor : public QuillonBraeLabsEditor
{
public:
    explicit TestEditor (QuillonBraeLabsAudioProcessor* p) : QuillonBraeLabsEditor (p) { setScale (scale); }

    void timerCallback() override
    {
        QuillonBraeLabsEditor::timerCallback();
        ++ticks;
        if (onTick)
            onTick();
    }

    void setScale (float s) override
    {
        ++setScaleCalls;
        QuillonBraeLabsEditor::setScale (s);
    }

    std::atomic<int> ticks { 0 };
    int setScaleCalls = 0;
    std::function<void()> onTick;
};

using MessagePump::pumpUntil;

/** Saves the current preset into every free user slot, named prefix + slot
    number; false when a save failed. The free slot is found under
    UberParamManager::file_guard, taken after the front's lock, in the order
    every operation of the front takes them. */
inline bool fillEveryUserSlot (UberParamManager& front, const juce::String& prefix)
{
    // A preset write of an editor's, on the file write queue, ends first:
    // the slots found free below are then those it left free.
    FileWriteQueue::waitForAll();
    auto& pm = front.getParamManager();
    const juce::ScopedLock frontLock (front.getLock());
    const juce::ScopedLock fileLock (UberParamManager::file_guard);
    for (int slot; (slot = pm.getFreeUserPreset (front.getConfigFileName())) >= 0;)
        if (!front.saveCurrentFactoryPresetAsUserFromUI (slot, prefix + juce::String (slot)))
            return false;
    return true;
}

/** Sandbox, services and one processor; editors are made by the test. */
class EditorTest : public ::testing::Test
{
protected:
    // What the processor stored as it was built (its missing settings) is
    // written before the test looks at the data folder or writes into it.
    EditorTest() { EXPECT_TRUE (writesDone()) << "the writes of the processor's construction"; }

    /** Writes a product configuration value before any editor reads it. */
    void storeConfig (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        processor->getUberParamManager().setConfigValue (section, key, value);
        EXPECT_TRUE (writesDone()) << "the write of " << section << " " << key;
    }

    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value = "<absent>";
        processor->getUberParamManager().getConfigValue (section, key, value);
        return value;
    }

    /** An editor once what it stored as it opened (its missing settings) is written. */
    std::unique_ptr<TestEditor> makeEditor()
    {
        auto editor = std::make_unique<TestEditor> (processor.get());
        EXPECT_TRUE (writesDone()) << "the writes of the editor's opening";
        return editor;
    }

    TempDataFolder home;
    RecordingEditorServices services;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};
} // namespace EditorRig
