/*
 * Drives UberParamManager through the calls an editor makes and checks that undo, redo and saved
 * state agree with each other. The fixture builds a front on the product's real parameters, with a
 * temporary data folder and a fake clock that the helpers move forward after each action. Each
 * test performs some steps, compares live values and history texts, then saves to XML and loads
 * that into a second front from makeFront. The second front must show the same values and history,
 * and its undo or redo must still work.
 */
#include "SolvrinParameters.h"

#include "BDPStruct.h"
#include "parameters/PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
/** What an editor does through the front, on the product's real parameters. */
struct EditorScenario : ::testing::Test
{
    // Declaration order matters: the folder and clock exist before `front` is built and outlive
    // it, and `pm` refers into `front`, so it has to come last.
    TempDataFolder temp;
    FakeClock clock;
    std::unique_ptr<UberParamManager> front = makeFront();
    ParamManager& pm = front->getParamManager();

    // Static so that it can initialize `front` and also build the second instance; both then have
    // the same parameters, knob maps and file name.
    static std::unique_ptr<UberParamManager> makeFront()
    {
        auto f = std::make_unique<UberParamManager> (SolvrinParameters::createParamManager(), "Solvrin.conf");
        SolvrinParameters::registerKnobMaps (*f);
        return f;
    }

    // Values are in parameter index order, so a result can be indexed with the BDP ids.
    std::vector<double> liveValues (const ParamManager& m) const
    {
        std::vector<double> v;

        for (int i = 0; i < m.getNumParameters(); ++i)
            v.push_back (m[i]->getLogicalValue());

        return v;
    }

    static std::vector<juce::String> undoTexts (const UberParamManager& f)
    {
        std::vector<juce::String> texts;

        // An empty text marks the end of the history. Index 0 is the next step to undo, so the
        // newest comes first.
        for (int i = 0; f.getUndoItemText (i).isNotEmpty(); ++i)
            texts.push_back (f.getUndoItemText (i));

        return texts;
    }

    static std::vector<juce::String> redoTexts (const UberParamManager& f)
    {
        std::vector<juce::String> texts;

        // Index 0 is the next step to redo, which is the one undone last.
        for (int i = 0; f.getRedoItemText (i).isNotEmpty(); ++i)
            texts.push_back (f.getRedoItemText (i));

        return texts;
    }

    /** Drags a knob the way a slider does: touch, several moves, release. */
    void drag (int index, std::initializer_list<double> logicalValues)
    {
        auto& p = *pm[index];
        front->touchParameterFromUI (index);

        for (const double v : logicalValues)
        {
            // The front takes normalized values, so the logical ones are converted with the
            // parameter's own mapping.
            front->changeParameterFromUI (index, p.logicalToNormalized (v));
            clock.advance (20);
        }

        // The moves between touch and release count as one gesture: dragging Depth through 2, 4
        // and 5 leaves a single undo step back to 0.0.
        front->releaseParameterFromUI (index);
        clock.advance (2000);
    }

    // Runs one action, then moves the clock on by the same amount as after a drag, so successive
    // actions are not simultaneous.
    void act (std::function<void()> action)
    {
        action();
        clock.advance (2000);
    }
};

// Every value is given as text, as in a code the user pastes. Freq 5500 and Depth 12.5 are the
// ones the first test looks for afterwards.
const char* pastedCode = "<Solvrin button_active_param=\"On\" knob_freq_param=\"5500\" knob_q_param=\"1.5\" "
                         "knob_depth_param=\"12.5\" button_compensate_param=\"Off\" button_focus_listen_param=\"Off\" "
                         "mode_param=\"M/S\" bypass_master=\"Off\" oversampling=\"Off\" delta=\"Off\" "
                         "delta_include_compensate=\"Off\"/>";
} // namespace

TEST_F (EditorScenario, EveryStepUndoesAndRedoesAndTheStateTravelsWhole)
{
    const auto start = liveValues (pm);

    drag (BDP.depth, {2.0, 4.0, 5.0});
    act ([&] { front->selectPresetFromUI (2); }); // "Vocals"
    act ([&] { front->copyABFromUI(); });
    act ([&] { front->setBFromUI(); });
    act (
        [&]
        {
            const auto code = juce::parseXML (pastedCode);
            front->setStateFromPaste (*code, true);
        });

    int slot = -1;
    {
        // The guard covers only the search for a free slot; the inner scope releases it before the
        // save below.
        const juce::ScopedLock sl (UberParamManager::file_guard);
        slot = pm.getFreeUserPreset (front->getConfigFileName());
    }
    // Later checks index `presets[6]` directly, so the test stops here if another slot is offered.
    ASSERT_EQ (slot, 6);
    ASSERT_TRUE (front->saveCurrentFactoryPresetAsUserFromUI (slot, "My Vocals"));

    const auto end = liveValues (pm);
    EXPECT_EQ (end[(size_t)BDP.depth], 12.5);
    EXPECT_EQ (end[(size_t)BDP.freq], 5500.0);
    EXPECT_EQ (pm.current_preset, 6);
    EXPECT_TRUE (pm.b_active);
    EXPECT_FALSE (pm.ab_linked);

    const std::vector<juce::String> stepsBack{
        "Restore \"Vocals\" preset values",
        "Restore A/B back to A",
        "Revert A>B to initial state",
        "Change the current preset back to \"Default\"",
        "Change \"Depth\" parameter value back to 0.0",
    };
    // Five texts for five actions, newest first: the save as "My Vocals" changes the current
    // preset but adds no undo step.
    EXPECT_EQ (undoTexts (*front), stepsBack);

    // The assertion ends the test if a step fails, which also keeps the loop from spinning while
    // canUndo stays true.
    while (front->canUndo())
        ASSERT_TRUE (front->undo());

    EXPECT_EQ (liveValues (pm), start);
    EXPECT_EQ (pm.current_preset, 0);
    EXPECT_FALSE (pm.b_active);
    EXPECT_TRUE (pm.ab_linked);

    // Undoing the paste renamed the then current preset (the user slot) back
    // to the name the paste step holds; redo restores the slot's own name.
    const std::vector<juce::String> stepsForward{
        "Change \"Depth\" parameter value back to 0.0",
        "Change the current preset back to \"Vocals\"",
        "Restore overwritten values by copy A>B operation",
        "Restore A/B back to B",
        "Restore \"My Vocals\" preset values",
    };
    EXPECT_EQ (redoTexts (*front), stepsForward);

    while (front->canRedo())
        ASSERT_TRUE (front->redo());

    // Redo has to reach the saved slot 6 as well as the values, although the save itself was not a
    // step.
    EXPECT_EQ (liveValues (pm), end);
    EXPECT_EQ (pm.current_preset, 6);
    EXPECT_EQ (pm.presets[6].name, "My Vocals");
    EXPECT_TRUE (pm.b_active);
    EXPECT_FALSE (pm.ab_linked);
    EXPECT_EQ (undoTexts (*front), stepsBack);

    // The state after all that, in a fresh instance.
    juce::XmlElement state ("Solvrin");
    // Everything has been redone by now, so the saved history holds five undo steps and nothing to
    // redo.
    front->saveState (state);
    auto fresh = makeFront();
    fresh->loadState (state);
    auto& other = fresh->getParamManager();

    EXPECT_EQ (liveValues (other), end);
    EXPECT_EQ (other.current_preset, 6);
    EXPECT_FALSE (other.presets[6].saved); // the file, not the state, keeps a preset saved
    EXPECT_TRUE (other.b_active);
    EXPECT_FALSE (other.ab_linked);

    for (int i = 0; i < pm.getNumPresets(); ++i)
    {
        EXPECT_EQ (other.presets[(size_t)i].name, pm.presets[(size_t)i].name) << i;
        EXPECT_EQ (other.presets[(size_t)i].values, pm.presets[(size_t)i].values) << i;
    }

    EXPECT_EQ (other.preset_a.values, pm.preset_a.values);
    EXPECT_EQ (other.preset_b.values, pm.preset_b.values);
    // The cached flag of the loaded instance is compared with a fresh computation on the original,
    // so loading has to bring the cache up to date.
    EXPECT_TRUE (fresh->isABEqualCached() == front->getParamManager().isABEqual());
    EXPECT_EQ (undoTexts (*fresh), stepsBack);
    EXPECT_TRUE (redoTexts (*fresh).empty());

    // And the restored history still works in the new instance.
    while (fresh->canUndo())
        ASSERT_TRUE (fresh->undo());

    // Undoing in the second instance reaches the first one's starting values, so the steps carry
    // their old values through the XML, not just their texts.
    EXPECT_EQ (liveValues (other), start);
}

TEST_F (EditorScenario, AHalfUndoneHistoryComesBackHalfUndone)
{
    drag (BDP.depth, {3.0});
    drag (BDP.q, {4.0});
    drag (BDP.freq, {1000.0});
    // Two of three drags are undone: Depth stays at 3.0 as the only undo step, and Q and then Freq
    // wait to be redone.
    front->undo();
    front->undo();

    juce::XmlElement state ("Solvrin");
    front->saveState (state);
    auto fresh = makeFront();
    fresh->loadState (state);

    EXPECT_EQ (undoTexts (*fresh), undoTexts (*front));
    EXPECT_EQ (redoTexts (*fresh), redoTexts (*front));
    EXPECT_EQ (liveValues (fresh->getParamManager()), liveValues (pm));

    // Both instances redo the Q drag, showing that the saved position within the history works and
    // not only its texts.
    ASSERT_TRUE (fresh->redo());
    ASSERT_TRUE (front->redo());
    EXPECT_EQ (liveValues (fresh->getParamManager()), liveValues (pm));
}
