#include "PresetTestSupport.h"

#include "BDPStruct.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PresetTestSupport;

// Two instances sharing the product's file: what one stores, renames or
// deletes reaches the other's list of presets when that one's box opens
// (refreshUserPresetsFromFile), and never the other's live values.

namespace
{
struct Instances
{
    TempDataFolder temp;
    FakeClock clock;
    std::unique_ptr<UberParamManager> there = buildFront();
    std::unique_ptr<UberParamManager> here = buildFront();

    /** Stores the live state of `front`, with Depth set first, as a new user preset. */
    void storeAs (UberParamManager& front, const juce::String& name, double depth)
    {
        setDepth (front, depth);
        int slot;
        {
            const juce::ScopedLock sl (UberParamManager::file_guard);
            slot = front.getParamManager().getFreeUserPreset (front.getConfigFileName());
        }
        ASSERT_GE (slot, 0);
        ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (slot, name));
    }

    /** "Warm" (Depth 4) and "Cold" (Depth 6) stored there. */
    void storeWarmAndColdThere()
    {
        ASSERT_NO_FATAL_FAILURE (storeAs (*there, "Warm", 4.0));
        ASSERT_NO_FATAL_FAILURE (storeAs (*there, "Cold", 6.0));
    }

    /** The file's preset entries as an older version leaves them: without `attributes`. */
    void writtenByAnOlderVersion (std::initializer_list<const char*> attributes)
    {
        const auto file = temp.file ("Solvrin.conf");
        auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        for (auto* entry : root->getChildByName ("presets")->getChildIterator())
            for (const auto* attribute : attributes)
                entry->removeAttribute (attribute);
        ASSERT_TRUE (root->writeTo (file));
    }

    static void setDepth (UberParamManager& front, double depth)
    {
        auto& p = *front.getParamManager()[BDP.depth];
        front.changeParameterFromUI (BDP.depth, p.logicalToNormalized (depth));
    }

    /** Depth as the user reads it (the host sets values through floats). */
    static double depth (UberParamManager& front)
    {
        const auto& p = *front.getParamManager()[BDP.depth];
        return p.roundToPrecision (p.getLogicalValue());
    }

    /** The slot of the user preset listed under `name`, -1 when none is. */
    static int slotOf (UberParamManager& front, const juce::String& name)
    {
        const auto& pm = front.getParamManager();
        for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
            if (!pm.isEmptyUserPreset (i) && pm.presets[(size_t)i].name == name)
                return i;
        return -1;
    }

    /** The user presets the box lists, in its order. */
    static juce::String listed (UberParamManager& front)
    {
        const auto& pm = front.getParamManager();
        juce::StringArray names;
        for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
            if (!pm.isEmptyUserPreset (i))
                names.add (pm.presets[(size_t)i].name);
        return names.joinIntoString (", ");
    }

    /** Selects the user preset listed under `name` in `front`. */
    static void select (UberParamManager& front, const juce::String& name)
    {
        const int slot = slotOf (front, name);
        ASSERT_GE (slot, 0) << name;
        front.selectPresetFromUI (slot);
    }

    /** `there` overwrites its user preset `name` with Depth `depth`, under `newName`. */
    void overwriteThere (const juce::String& name, const juce::String& newName, double depth)
    {
        select (*there, name);
        setDepth (*there, depth);
        ASSERT_TRUE (there->overwriteCurrentUserPresetFromUI (newName));
    }

    void deleteThere (const juce::String& name)
    {
        select (*there, name);
        ASSERT_TRUE (there->deleteCurrentUserPreset());
    }

    /** A new front built over the file, as a host's restart does, with `state` restored. */
    static std::unique_ptr<UberParamManager> restartWith (const juce::XmlElement& state)
    {
        auto restarted = buildFront();
        restarted->refreshUserPresetsFromFile();
        restarted->loadState (state);
        return restarted;
    }

    /** A restart with the state `here` saves now. */
    std::unique_ptr<UberParamManager> restartHere()
    {
        juce::XmlElement state ("state");
        here->saveState (state);
        return restartWith (state);
    }

    /** What `front` shows: its current preset's name, the listed user presets and Depth. */
    static juce::String shown (UberParamManager& front)
    {
        return front.getCurrentPresetName() + " | " + listed (front) + " | " + juce::String (depth (front), 1);
    }
};
} // namespace

TEST (UserPresetsAcrossInstances, WhatAnotherInstanceStoredOrDeletedIsListedWhenTheBoxOpensAndTheLiveStateStays)
{
    struct Case
    {
        const char* what;
        std::function<void (Instances&)> here;      // before the other instance acts
        std::function<void (Instances&)> elsewhere; // the other instance, or the file itself
        bool told;                                  // the list (and the host's programs) changed
        const char* listed;
        double liveDepth;                           // here, after the box opened
        std::function<void (Instances&)> then;      // more checks, here
    };

    const auto nothing = [] (Instances&) {};
    const Case cases[] = {
        {"a preset stored elsewhere", nothing, [] (Instances& s) { s.storeAs (*s.there, "Bright", 8.0); }, true,
         "Warm, Cold, Bright", 1.0,
         [] (Instances& s)
         {
             Instances::select (*s.here, "Bright");
             EXPECT_EQ (Instances::depth (*s.here), 8.0);
         }},
        {"a preset deleted elsewhere, visited here before",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Cold");
             s.here->selectPresetFromUI (0);
         },
         [] (Instances& s) { s.deleteThere ("Cold"); }, true, "Warm", 0.0,
         [] (Instances& s)
         {
             // Undo never lands on the slot that is gone.
             const int gone = s.there->getParamManager().num_factory_presets + 1;
             while (s.here->canUndo())
             {
                 s.here->undo();
                 EXPECT_NE (s.here->getParamManager().current_preset, gone);
             }
         }},
        {"a preset overwritten and renamed elsewhere", nothing,
         [] (Instances& s) { s.overwriteThere ("Warm", "Warmer", 5.0); }, true, "Warmer, Cold", 1.0,
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warmer");
             EXPECT_EQ (Instances::depth (*s.here), 5.0);
         }},
        {"the current preset here, edited, deleted elsewhere",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warm");
             Instances::setDepth (*s.here, 9.0);
         },
         [] (Instances& s) { s.deleteThere ("Warm"); }, true, "Cold", 9.0,
         [] (Instances& s)
         {
             EXPECT_EQ (s.here->getCurrentPresetName(), "Warm");
             EXPECT_EQ (s.here->getParamManager().current_preset, s.here->getParamManager().num_factory_presets);
         }},
        {"the current preset here, edited, overwritten elsewhere",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warm");
             Instances::setDepth (*s.here, 9.0);
         },
         [] (Instances& s) { s.overwriteThere ("Warm", "Warmer", 5.0); }, true, "Warmer, Cold", 9.0,
         [] (Instances& s)
         {
             // What is stored now is what a reset brings back.
             s.here->resetCurrentPresetFromUI();
             EXPECT_EQ (Instances::depth (*s.here), 5.0);
         }},
        {"the current preset here, edited, deleted elsewhere, then its slot taken by another",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warm");
             Instances::setDepth (*s.here, 9.0);
         },
         [] (Instances& s)
         {
             s.deleteThere ("Warm");
             s.here->refreshUserPresetsFromFile();
             s.storeAs (*s.there, "Bright", 8.0);
         },
         true, "Bright, Cold", 9.0,
         [] (Instances& s)
         {
             // The edit stays the unsaved "Warm"; "Bright" is listed in the
             // slot, nothing is stored over it unnamed, and chosen it comes
             // with its own values.
             EXPECT_EQ (s.here->getCurrentPresetName(), juce::String ("Warm"));
             EXPECT_FALSE (s.here->overwriteCurrentUserPresetFromUI ("Warm"));
             s.here->refreshUserPresetsFromFile();
             EXPECT_EQ (Instances::listed (*s.here), juce::String ("Bright, Cold"));
             Instances::select (*s.here, "Bright");
             EXPECT_EQ (s.here->getCurrentPresetName(), juce::String ("Bright"));
             EXPECT_EQ (Instances::depth (*s.here), 8.0);
         }},
        {"the current preset here, edited, renamed elsewhere",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warm");
             Instances::setDepth (*s.here, 9.0);
         },
         [] (Instances& s)
         {
             Instances::select (*s.there, "Warm");
             ASSERT_TRUE (s.there->overwriteCurrentUserPresetFromUI ("Moved"));
         },
         true, "Moved, Cold", 9.0,
         [] (Instances& s)
         {
             // The same preset under its new name, edit included, after a restart too.
             EXPECT_EQ (Instances::shown (*s.here), juce::String ("Moved | Moved, Cold | 9.0"));
             EXPECT_EQ (Instances::shown (*s.restartHere()), juce::String ("Moved | Moved, Cold | 9.0"));
         }},
        {"the current preset here, edited, renamed, deleted and its slot given to a new preset elsewhere, unseen",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Warm");
             Instances::setDepth (*s.here, 9.0);
         },
         [] (Instances& s)
         {
             s.overwriteThere ("Warm", "Moved", 4.0);
             s.deleteThere ("Moved");
             s.storeAs (*s.there, "Bright", 8.0);
         },
         true, "Bright, Cold", 9.0,
         [] (Instances& s)
         {
             // The slot holds a new preset, not "Warm" under another name:
             // the edit stays the unsaved "Warm" beside it, after a restart too.
             EXPECT_EQ (Instances::shown (*s.here), juce::String ("Warm | Bright, Cold | 9.0"));
             EXPECT_FALSE (s.here->overwriteCurrentUserPresetFromUI ("Warm"));
             EXPECT_EQ (Instances::shown (*s.restartHere()), juce::String ("Warm | Bright, Cold | 9.0"));
             Instances::select (*s.here, "Bright");
             EXPECT_EQ (Instances::shown (*s.here), juce::String ("Bright | Bright, Cold | 8.0"));
         }},
        {"an edit kept here while another preset is current",
         [] (Instances& s)
         {
             Instances::select (*s.here, "Cold");
             Instances::setDepth (*s.here, 2.0);
             s.here->selectPresetFromUI (0);
         },
         [] (Instances& s) { s.storeAs (*s.there, "Bright", 8.0); }, true, "Warm, Cold, Bright", 0.0,
         [] (Instances& s)
         {
             Instances::select (*s.here, "Cold");
             EXPECT_EQ (Instances::depth (*s.here), 2.0);
         }},
        {"an edit kept here of a preset stored here",
         [] (Instances& s)
         {
             s.storeAs (*s.here, "Mine", 3.0);
             Instances::setDepth (*s.here, 7.0);
             s.here->selectPresetFromUI (0);
         },
         [] (Instances& s) { s.storeAs (*s.there, "Bright", 8.0); }, true, "Warm, Cold, Mine, Bright", 0.0,
         [] (Instances& s)
         {
             Instances::select (*s.here, "Mine");
             EXPECT_EQ (Instances::depth (*s.here), 7.0);
         }},
        // A document the reading gate refuses (one cut short would be set
        // aside, and the next look would find no file).
        {"a file that cannot be read", nothing,
         [] (Instances& s)
         {
             s.temp.file ("Solvrin.conf")
                 .replaceWithText ("<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><presets/></QuillonBraeLabs>");
         },
         false, "Warm, Cold", 1.0, nothing},
        {"the data folder deleted", nothing, [] (Instances& s) { s.temp.dataFolder().deleteRecursively(); }, true, "",
         1.0, nothing},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;

            // Stored before: both instances list them (here as when it was built).
            ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());
            s.here->refreshUserPresetsFromFile();
            ASSERT_EQ (Instances::listed (*s.here), juce::String ("Warm, Cold"));
            Instances::setDepth (*s.here, 1.0);

            ASSERT_NO_FATAL_FAILURE (c.here (s));
            ASSERT_NO_FATAL_FAILURE (c.elsewhere (s));
            const double before = Instances::depth (*s.here);

            EXPECT_EQ (s.here->refreshUserPresetsFromFile(), c.told);
            EXPECT_EQ (Instances::listed (*s.here), juce::String (c.listed));
            EXPECT_EQ (Instances::depth (*s.here), before);
            EXPECT_EQ (Instances::depth (*s.here), c.liveDepth);
            EXPECT_FALSE (s.here->refreshUserPresetsFromFile()) << "told once";
            c.then (s);
        }();
    }
}

// A host takes a changed list of programs as the current one loaded again as
// stored, and applies it again at the next session load: the live state may be
// taken for its preset only while it is that preset as the file holds it.
TEST (UserPresetsAcrossInstances, TheLiveStateIsItsStoredPresetOnlyWhileItIsThatPresetAsTheFileHoldsIt)
{
    const struct
    {
        const char* what;
        std::function<void (Instances&)> act; // here chose "Cold" (Depth 6) before
        bool storedPreset;
    } cases[] = {
        {"untouched, a preset stored elsewhere", [] (Instances& s) { s.storeAs (*s.there, "Bright", 8.0); }, true},
        {"renamed elsewhere", [] (Instances& s) { s.overwriteThere ("Cold", "Colder", 6.0); }, true},
        {"edited here", [] (Instances& s) { Instances::setDepth (*s.here, 2.0); }, false},
        {"edited here and turned back",
         [] (Instances& s)
         {
             Instances::setDepth (*s.here, 2.0);
             Instances::setDepth (*s.here, 6.0);
         },
         true},
        {"edited and stored here",
         [] (Instances& s)
         {
             Instances::setDepth (*s.here, 2.0);
             ASSERT_TRUE (s.here->saveCurrentUserPresetFromUI());
         },
         true},
        {"edited here, left and chosen again (the edit kept in the list)",
         [] (Instances& s)
         {
             Instances::setDepth (*s.here, 2.0);
             Instances::select (*s.here, "Warm");
             Instances::select (*s.here, "Cold");
         },
         false},
        {"overwritten elsewhere", [] (Instances& s) { s.overwriteThere ("Cold", "Cold", 9.0); }, false},
        {"deleted elsewhere", [] (Instances& s) { s.deleteThere ("Cold"); }, false},
        {"deleted elsewhere, another preset stored in its slot",
         [] (Instances& s)
         {
             s.deleteThere ("Cold");
             s.storeAs (*s.there, "Qw sw 11", 6.0);
         },
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());
            s.here->refreshUserPresetsFromFile();
            EXPECT_TRUE (s.here->isLiveStateTheStoredPreset()) << "as built";
            Instances::setDepth (*s.here, 1.0);
            EXPECT_FALSE (s.here->isLiveStateTheStoredPreset()) << "edited as built";
            ASSERT_NO_FATAL_FAILURE (Instances::select (*s.here, "Cold"));
            EXPECT_TRUE (s.here->isLiveStateTheStoredPreset()) << "chosen";

            ASSERT_NO_FATAL_FAILURE (c.act (s));
            s.here->refreshUserPresetsFromFile();
            EXPECT_EQ (s.here->isLiveStateTheStoredPreset(), c.storedPreset);
        }();
    }
}

// A restored session is its preset as stored while it holds the values
// choosing that preset applies: a host may then hear of a changed list of
// programs. An edit, saved with the session or made after it, is not, until
// an undo brings the stored values back.
TEST (UserPresetsAcrossInstances, ARestoredStateIsItsStoredPresetWhileItHoldsThatPresetsValues)
{
    constexpr int masterbus = 1; // Depth 6
    using Act = std::function<void (Instances&, UberParamManager&)>;
    const Act nothing = [] (Instances&, UberParamManager&) {};
    const Act chooseMasterbus = [] (Instances&, UberParamManager& f) { f.selectPresetFromUI (masterbus); };
    const Act chooseCold = [] (Instances&, UberParamManager& f) { Instances::select (f, "Cold"); };
    const Act edit = [] (Instances&, UberParamManager& f) { Instances::setDepth (f, 2.0); };
    const Act undo = [] (Instances&, UberParamManager& f) { ASSERT_TRUE (f.undo()); };
    const auto then = [] (Act first, Act second)
    {
        return [first, second] (Instances& s, UberParamManager& f)
        {
            first (s, f);
            second (s, f);
        };
    };
    const struct
    {
        const char* what;
        Act beforeSaving, afterRestoring; // on the instance that saves, on the one that restores
        bool storedPreset;
    } cases[] = {
        {"the default as an instance comes", nothing, nothing, true},
        {"a factory preset as chosen", chooseMasterbus, nothing, true},
        {"a factory preset edited", then (chooseMasterbus, edit), nothing, false},
        {"a factory preset edited, the edit undone after the restore", then (chooseMasterbus, edit), undo, true},
        {"a user preset as chosen", chooseCold, nothing, true},
        {"a user preset edited", then (chooseCold, edit), nothing, false},
        {"a user preset edited after the restore", chooseCold, edit, false},
        {"a user preset edited after the restore, the edit undone", chooseCold, then (edit, undo), true},
        {"a user preset overwritten elsewhere before the session opens",
         then (chooseCold, [] (Instances& s, UberParamManager&) { s.overwriteThere ("Cold", "Cold", 9.0); }), nothing,
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());
            s.here->refreshUserPresetsFromFile();
            ASSERT_NO_FATAL_FAILURE (c.beforeSaving (s, *s.here));
            const auto restored = s.restartHere();
            ASSERT_NO_FATAL_FAILURE (c.afterRestoring (s, *restored));
            EXPECT_EQ (restored->isLiveStateTheStoredPreset(), c.storedPreset) << Instances::shown (*restored);
        }();
    }

    // A state that cannot be read brings the default as shipped: that preset as stored.
    Instances s;
    s.here->selectPresetFromUI (masterbus);
    const char unreadable[] = "not a state";
    s.here->loadStateFromBlock (unreadable, (int) sizeof (unreadable), "Solvrin");
    EXPECT_TRUE (s.here->isLiveStateTheStoredPreset()) << Instances::shown (*s.here);
}

// A host's list shows the current program unmarked whatever the live state
// holds: chosen there again, the preset comes back as stored, as the editor's
// reset brings it; while the live state is that preset as stored, the choice
// changes nothing (no step to undo either). A host's setting of the current
// program within its burst of calls around a restore, the restored values
// untouched since, is part of the restore: the restored edit stays. After an
// edit, or a while after the restore, it is the musician's choice again.
TEST (UserPresetsAcrossInstances, TheHostChoosingTheCurrentProgramAgainBringsItBackAsStored)
{
    const auto pastTheBurst = [] (Instances& s) { s.clock.advance (UberParamManager::restoreBurstMs + 1); };
    const auto withinTheBurst = [] (Instances& s) { s.clock.advance (UberParamManager::restoreBurstMs - 1); };
    const auto editedAgain = [] (Instances&, UberParamManager& front) { Instances::setDepth (front, 3.0); };

    const struct
    {
        const char* what;
        bool restart, edit; // the session saved and opened again first; Depth turned to 2 before saving
        std::function<void (Instances&)> wait;                              // none: chosen at once
        std::function<void (Instances&, UberParamManager&)> afterRestoring; // on the restored front
        bool reloads;
        double depthAfter;
    } cases[] = {
        { "edited", false, true, {}, {}, true, 6.0 },
        { "as chosen", false, false, {}, {}, false, 6.0 },
        { "restored with an edit, chosen in the host's burst around the restore", true, true, withinTheBurst, {},
          false, 2.0 },
        { "restored with an edit, chosen a while after the restore", true, true, pastTheBurst, {}, true, 6.0 },
        { "restored with an edit, edited again, chosen at once", true, true, {}, editedAgain, true, 6.0 },
        { "restored as chosen", true, false, {}, {}, false, 6.0 },
        { "restored as chosen, chosen a while after the restore", true, false, pastTheBurst, {}, false, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());
            s.here->refreshUserPresetsFromFile();
            ASSERT_NO_FATAL_FAILURE (Instances::select (*s.here, "Cold")); // Depth 6
            if (c.edit)
                Instances::setDepth (*s.here, 2.0);
            auto front = c.restart ? s.restartHere() : std::move (s.here);
            if (c.afterRestoring)
                c.afterRestoring (s, *front);
            if (c.wait)
                c.wait (s);
            const auto newestStep = front->getUndoItemText (0);

            front->selectPresetFromHost (front->getParamManager().current_preset);
            EXPECT_EQ (Instances::shown (*front), "Cold | Warm, Cold | " + juce::String (c.depthAfter, 1));
            EXPECT_EQ (front->isLiveStateTheStoredPreset(), c.depthAfter == 6.0);
            EXPECT_EQ (front->getUndoItemText (0) != newestStep, c.reloads) << front->getUndoItemText (0);
        }();
    }
}

// "Save As New" opened here while the first user slot was free; another
// instance (or process) stores a preset there before the name is confirmed.
// The new preset takes the slot that is free when it is written, and the
// other's stays.
TEST (UserPresetsAcrossInstances, ANewPresetTakesASlotThatIsStillFreeWhenItIsWrittenAndLeavesTheOthers)
{
    Instances s;
    const int first = s.here->getParamManager().num_factory_presets;
    {
        const juce::ScopedLock sl (UberParamManager::file_guard);
        ASSERT_EQ (s.here->getParamManager().getFreeUserPreset (s.here->getConfigFileName()), first);
    }
    Instances::setDepth (*s.there, 8.0);
    ASSERT_TRUE (s.there->saveCurrentFactoryPresetAsUserFromUI (first, "Theirs"));

    Instances::setDepth (*s.here, 3.0);
    ASSERT_TRUE (s.here->saveCurrentPresetAsNewUserFromUI ("Mine"));
    EXPECT_EQ (s.here->getParamManager().current_preset, first + 1);

    auto reader = buildFront();
    ASSERT_TRUE (reader->refreshUserPresetsFromFile());
    EXPECT_EQ (Instances::listed (*reader), "Theirs, Mine");
    Instances::select (*reader, "Theirs");
    EXPECT_EQ (Instances::depth (*reader), 8.0);
    Instances::select (*reader, "Mine");
    EXPECT_EQ (Instances::depth (*reader), 3.0);
}

// A file written before presets carried an identity (or by such a version of
// the product beside this one): a changed name in the current preset's slot
// is followed as a rename, as it always was.
TEST (UserPresetsAcrossInstances, InAFileWithoutPresetIdentitiesTheCurrentPresetFollowsARename)
{
    struct Case
    {
        const char* what;
        std::function<void (Instances&)> rename;
    };
    const Case cases[] = {
        {"renamed by a version that writes no identity",
         [] (Instances& s)
         {
             const auto file = s.temp.file ("Solvrin.conf");
             ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("\"Warm\"", "\"Moved\"")));
         }},
        {"renamed here and now",
         [] (Instances& s)
         {
             s.there->refreshUserPresetsFromFile();
             Instances::select (*s.there, "Warm");
             ASSERT_TRUE (s.there->overwriteCurrentUserPresetFromUI ("Moved"));
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());

            ASSERT_NO_FATAL_FAILURE (s.writtenByAnOlderVersion ({ "_Id_" }));

            s.here->refreshUserPresetsFromFile();
            Instances::select (*s.here, "Warm");
            Instances::setDepth (*s.here, 9.0);

            ASSERT_NO_FATAL_FAILURE (c.rename (s));
            EXPECT_TRUE (s.here->refreshUserPresetsFromFile());
            EXPECT_EQ (Instances::shown (*s.here), juce::String ("Moved | Moved, Cold | 9.0"));
            EXPECT_EQ (Instances::shown (*s.restartHere()), juce::String ("Moved | Moved, Cold | 9.0"));
        }();
    }
}

// A file written before entries carried a revision (or by such a version of
// the product beside this one): its presets load as they are, and each
// entry counts as a revision of its own until its slot is written again,
// which gives it one; an overwrite elsewhere under the same name is then
// told apart from what this instance saw.
TEST (UserPresetsAcrossInstances, AnEntryWithoutARevisionCountsAsOneUntilItsSlotIsWrittenAgain)
{
    Instances s;
    ASSERT_NO_FATAL_FAILURE (s.storeWarmAndColdThere());

    ASSERT_NO_FATAL_FAILURE (s.writtenByAnOlderVersion ({ "_Id_", "_Rev_" }));

    s.here->refreshUserPresetsFromFile();
    s.there->refreshUserPresetsFromFile();
    EXPECT_EQ (Instances::listed (*s.here), juce::String ("Warm, Cold"));
    Instances::select (*s.here, "Warm");
    EXPECT_EQ (Instances::depth (*s.here), 4.0);
    Instances::setDepth (*s.here, 7.0);

    ASSERT_NO_FATAL_FAILURE (s.overwriteThere ("Warm", "Warm", 9.0));
    const auto root = juce::parseXML (s.temp.file ("Solvrin.conf"));
    ASSERT_NE (root, nullptr);
    const auto* warm = root->getChildByName ("presets")->getChildElement (0);
    EXPECT_EQ (warm->getStringAttribute ("_Name_"), "Warm");
    EXPECT_TRUE (warm->hasAttribute ("_Rev_")) << "written again, the entry has a revision";

    EXPECT_FALSE (s.here->overwriteCurrentUserPresetFromUI ("Warm")) << "stored again elsewhere, unseen";
    EXPECT_EQ (s.here->getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::presetChanged);
    EXPECT_TRUE (s.here->overwriteCurrentUserPresetFromUI ("Warm")) << "seen now";

    auto reader = buildFront();
    reader->refreshUserPresetsFromFile();
    Instances::select (*reader, "Warm");
    EXPECT_EQ (Instances::depth (*reader), 7.0);
}

// `here` stored "alpha" (Depth 6) and chose it; `there` knows it too. Then
// `there` (another track, or another process) changes what the slot holds
// while `here` does not look, and `here` writes that slot: saves over it,
// overwrites or renames it, deletes it, or does so after its session was
// restored. A write goes ahead only while the slot holds the preset `here`
// last saw stored there, as it was stored: its identity, its name and its
// values (another instance's overwrite under the same name included).
// Otherwise nothing is written, `here` is told, and its box takes what the
// file holds; its live values stay. Where the slot still holds the same
// preset (renamed or stored again elsewhere), `here` has seen it now and
// the same write tried again goes ahead; where it holds another preset, or
// none, the live state goes on unsaved and the write stays refused.
TEST (UserPresetsAcrossInstances, AWriteThatNamesASlotNeverReplacesWhatTheInstanceDidNotSeeThere)
{
    struct Case
    {
        const char* what;
        bool restored;                              // `here` is a restart from its state saved before `there` acts
        std::function<void (Instances&)> elsewhere; // `there`, or another program, after `here` chose "alpha"
        std::function<bool (Instances&)> write;     // `here`, its Depth turned to 7 before
        bool stored;                                // told stored
        const char* file;                           // the user presets the file holds afterwards
        const char* shown;                          // `here` afterwards: its name | what its box lists | Depth
        bool detached;                              // refused, the live state no longer the slot's preset
        const char* retried; // refused: the file after the same write tried again (null: refused again)
    };

    const auto replacedByNewPreset = [] (const char* name)
    {
        return [name] (Instances& s)
        {
            s.deleteThere ("alpha");
            s.storeAs (*s.there, name, 18.0);
        };
    };
    const auto renamedThere = [] (const char* name, double depth)
    {
        return [name, depth] (Instances& s) { s.overwriteThere ("alpha", name, depth); };
    };
    const auto save = [] (Instances& s) { return s.here->saveCurrentUserPresetFromUI(); };
    const auto overwriteAs = [] (const char* name)
    { return [name] (Instances& s) { return s.here->overwriteCurrentUserPresetFromUI (name); }; };
    const auto deleteCurrent = [] (Instances& s) { return s.here->deleteCurrentUserPreset(); };
    const auto deleteFromBox = [] (Instances& s)
    { return s.here->deleteUserPresetFromUI (s.here->getParamManager().num_factory_presets, "alpha"); };

    const Case cases[] = {
        {"saved over after the slot went to a new preset", false, replacedByNewPreset ("made-by-B"), save, false,
         "made-by-B 18.0", "alpha | made-by-B | 7.0", true, nullptr},
        {"overwritten under a new name after the slot went to a new preset", false, replacedByNewPreset ("made-by-B"),
         overwriteAs ("alpha-renamed"), false, "made-by-B 18.0", "alpha | made-by-B | 7.0", true, nullptr},
        {"deleted after the slot went to a new preset", false, replacedByNewPreset ("made-by-B"), deleteCurrent, false,
         "made-by-B 18.0", "alpha | made-by-B | 7.0", true, nullptr},
        {"deleted from the box after the slot went to a new preset", false, replacedByNewPreset ("made-by-B"),
         deleteFromBox, false, "made-by-B 18.0", "alpha | made-by-B | 7.0", true, nullptr},
        {"deleted after it was deleted elsewhere", false, [] (Instances& s) { s.deleteThere ("alpha"); },
         deleteCurrent, false, "", "alpha |  | 7.0", false, nullptr},
        {"renamed at once by both", false, renamedThere ("alpha-B", 9.0), overwriteAs ("alpha-A"), false,
         "alpha-B 9.0", "alpha-B | alpha-B | 7.0", false, "alpha-A 7.0"},
        {"saved over after a rename elsewhere", false, renamedThere ("beta", 6.0), save, false, "beta 6.0",
         "beta | beta | 7.0", false, "beta 7.0"},
        {"deleted, a file that holds two entries of its slot", false,
         [] (Instances& s)
         {
             // Another program put a deleted entry of the slot before the live one.
             const auto file = s.temp.file ("Solvrin.conf");
             auto root = juce::parseXML (file);
             ASSERT_NE (root, nullptr);
             auto* section = root->getChildByName ("presets");
             auto* stale = new juce::XmlElement (*section->getChildElement (0));
             stale->setAttribute ("_Name_", "old");
             stale->setAttribute ("_Deleted_", 1);
             section->insertChildElement (stale, 0);
             ASSERT_TRUE (root->writeTo (file));
         },
         deleteCurrent, true, "", "Default |  | 0.0", false, nullptr},
        {"saved over while the slot holds it as chosen", false, [] (Instances& s) { s.storeAs (*s.there, "other", 3.0); },
         save, true, "alpha 7.0, other 3.0", "alpha | alpha, other | 7.0", false, nullptr},
        {"saved over after it was stored again elsewhere under its name", false, renamedThere ("alpha", 9.0), save,
         false, "alpha 9.0", "alpha | alpha | 7.0", false, "alpha 7.0"},
        {"overwritten under its name after it was stored again elsewhere under its name", false,
         renamedThere ("alpha", 9.0), overwriteAs ("alpha"), false, "alpha 9.0", "alpha | alpha | 7.0", false,
         "alpha 7.0"},
        {"renamed after it was stored again elsewhere under its name", false, renamedThere ("alpha", 9.0),
         overwriteAs ("alpha-A"), false, "alpha 9.0", "alpha | alpha | 7.0", false, "alpha-A 7.0"},
        {"deleted after it was stored again elsewhere under its name", false, renamedThere ("alpha", 9.0),
         deleteCurrent, false, "alpha 9.0", "alpha | alpha | 7.0", false, ""},
        {"restored, saved over after the slot went to a new preset of its name", true, replacedByNewPreset ("alpha"),
         save, false, "alpha 18.0", "alpha | alpha | 7.0", true, nullptr},
        {"restored, saved over after a plain rename elsewhere", true, renamedThere ("beta", 6.0), save, true,
         "beta 7.0", "beta | beta | 7.0", false, nullptr},
    };

    // What the file holds, as a new instance finds it: each user preset's name and Depth.
    const auto held = []
    {
        auto reader = buildFront();
        reader->refreshUserPresetsFromFile();
        juce::StringArray presets;
        const auto& pm = reader->getParamManager();
        for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
            if (!pm.isEmptyUserPreset (i))
                presets.add (pm.presets[(size_t)i].name + " "
                             + juce::String (pm[BDP.depth]->roundToPrecision (pm.presets[(size_t)i].getValue (BDP.depth)), 1));
        return presets.joinIntoString (", ");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c, &held]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeAs (*s.here, "alpha", 6.0));
            s.there->refreshUserPresetsFromFile();
            juce::XmlElement state ("state");
            s.here->saveState (state);
            const auto markAllTold = [&s]
            { s.here->getWriteReport().markTold ([] (const WriteReport::Failure&) { return true; }); };
            markAllTold();

            ASSERT_NO_FATAL_FAILURE (c.elsewhere (s));

            if (c.restored)
                s.here = Instances::restartWith (state);

            Instances::setDepth (*s.here, 7.0);
            EXPECT_EQ (c.write (s), c.stored);

            // Told: a refused write as a failed one, with its own reason. A
            // restored state detached from its slot writes nothing at all.
            const auto failure = s.here->getWriteReport().lastFailure();
            EXPECT_EQ (failure.sequence != 0, !c.stored && !c.restored);
            if (!c.stored)
            {
                if (!c.restored)
                {
                    EXPECT_EQ (failure.outcome.fault, ConfigFileWriter::Fault::presetChanged);
                    EXPECT_EQ (ConfigFileWriter::describe (failure.outcome), "another instance changed it meanwhile");
                }
                EXPECT_EQ (s.here->getParamManager().current_preset_detached, c.detached) << "shown unsaved";
                EXPECT_FALSE (s.here->isLiveStateTheStoredPreset());
            }

            // What the file holds, and what each box lists.
            EXPECT_EQ (held(), juce::String (c.file));
            auto reader = buildFront();
            reader->refreshUserPresetsFromFile();
            if (!c.stored)
            {
                EXPECT_EQ (Instances::shown (*s.here), juce::String (c.shown)) << "as the refusal left it";
            }
            s.here->refreshUserPresetsFromFile();
            s.there->refreshUserPresetsFromFile();
            EXPECT_EQ (Instances::shown (*s.here), juce::String (c.shown));
            EXPECT_EQ (Instances::listed (*s.there), Instances::listed (*reader));
            EXPECT_EQ (Instances::listed (*s.here), Instances::listed (*reader));

            if (c.stored)
                return;

            // The same write again: over the same preset, seen now, it goes
            // ahead with the live values; nothing is stored over another
            // preset, or over none, in the name of the live state.
            markAllTold();
            EXPECT_EQ (c.write (s), c.retried != nullptr) << "tried again";
            EXPECT_EQ (s.here->getWriteReport().lastFailure().sequence, failure.sequence) << "nothing new told";
            EXPECT_EQ (held(), juce::String (c.retried != nullptr ? c.retried : c.file)) << "tried again";
            if (c.detached)
            {
                EXPECT_FALSE (s.here->saveCurrentUserPresetFromUI());
                EXPECT_FALSE (s.here->deleteCurrentUserPreset());
                EXPECT_EQ (held(), juce::String (c.file));
            }
        }();
    }
}

// Both instances on the user preset "Shared 1", beside "Kept"; `there`
// deletes it. Whatever `here` then does or sees, its list holds no "Shared 1"
// any more, and the name is free for a new preset here, in any letter case:
// a name is taken only by a preset the box lists (the factory presets and the
// user presets the file holds as this instance last read it), not by a slot
// kept for the live state, nor by an entry marked deleted in the file.
TEST (UserPresetsAcrossInstances, ANameOnlyADeletedPresetHeldIsFreeForANewPreset)
{
    struct Case
    {
        const char* what;
        std::function<void (Instances&)> elsewhere; // `there`, after the deletion
        std::function<void (Instances&, const juce::XmlElement& stateBefore)> here;
        const char* listed;  // the user presets `here` lists afterwards
        const char* created; // listed by every instance once `here` created "Shared 1"
    };

    const auto nothing = [] (Instances&) {};
    const auto overwriteRefused = [] (Instances& s, const juce::XmlElement&)
    {
        EXPECT_FALSE (s.here->overwriteCurrentUserPresetFromUI ("Shared 1"));
        EXPECT_EQ (s.here->getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::presetChanged);
    };
    const Case cases[] = {
        {"its overwrite here refused", nothing, overwriteRefused, "Kept", "Shared 1, Kept"},
        {"its save here refused", nothing,
         [] (Instances& s, const juce::XmlElement&) { EXPECT_FALSE (s.here->saveCurrentUserPresetFromUI()); }, "Kept",
         "Shared 1, Kept"},
        {"seen here when the box opened", nothing,
         [] (Instances& s, const juce::XmlElement&) { EXPECT_TRUE (s.here->refreshUserPresetsFromFile()); }, "Kept",
         "Shared 1, Kept"},
        {"here restarted with a state that has it current", nothing,
         [] (Instances& s, const juce::XmlElement& state) { s.here = Instances::restartWith (state); }, "Kept",
         "Shared 1, Kept"},
        {"its slot given to a new preset there, the overwrite here refused",
         [] (Instances& s) { s.storeAs (*s.there, "Other", 2.0); }, overwriteRefused, "Other, Kept",
         "Other, Kept, Shared 1"},
        {"here started after the deletion", nothing,
         [] (Instances& s, const juce::XmlElement&)
         {
             s.here = buildFront();
             s.here->refreshUserPresetsFromFile();
         },
         "Kept", "Shared 1, Kept"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&c]
        {
            Instances s;
            ASSERT_NO_FATAL_FAILURE (s.storeAs (*s.there, "Shared 1", 4.0));
            ASSERT_NO_FATAL_FAILURE (s.storeAs (*s.there, "Kept", 6.0));
            s.here->refreshUserPresetsFromFile();
            Instances::select (*s.here, "Shared 1");
            Instances::setDepth (*s.here, 9.0);
            juce::XmlElement state ("state");
            s.here->saveState (state);

            s.deleteThere ("Shared 1");
            ASSERT_NO_FATAL_FAILURE (c.elsewhere (s));
            ASSERT_NO_FATAL_FAILURE (c.here (s, state));
            EXPECT_EQ (Instances::listed (*s.here), juce::String (c.listed));

            struct Name
            {
                const char* name;
                bool ignoreCase, taken;
            };
            const Name names[] = {
                {"Shared 1", true, false}, {"Shared 1", false, false}, {"sHARED 1", true, false},
                {"Kept", false, true},     {"kEPT", true, true},       {"kEPT", false, false},
                {"masterbus", true, true}, {"Masterbus", false, true},
            };
            for (const auto& n : names)
                EXPECT_EQ (s.here->isPresetNameTaken (n.name, n.ignoreCase), n.taken)
                    << n.name << (n.ignoreCase ? ", ignoring case" : ", in its case");
            for (const auto& name : juce::StringArray::fromTokens (c.listed, ",", ""))
                EXPECT_TRUE (s.here->isPresetNameTaken (name.trim().toUpperCase(), true)) << name << " is listed";

            // Created here, it is listed by every instance, and taken now.
            Instances::setDepth (*s.here, 3.0);
            ASSERT_TRUE (s.here->saveCurrentPresetAsNewUserFromUI ("Shared 1"));
            EXPECT_EQ (s.here->getCurrentPresetName(), "Shared 1");
            EXPECT_TRUE (s.here->isPresetNameTaken ("sHARED 1", true));
            EXPECT_EQ (Instances::listed (*s.here), juce::String (c.created));
            s.there->refreshUserPresetsFromFile();
            EXPECT_EQ (Instances::listed (*s.there), juce::String (c.created));
            auto reader = buildFront();
            reader->refreshUserPresetsFromFile();
            EXPECT_EQ (Instances::listed (*reader), juce::String (c.created));
            Instances::select (*reader, "Shared 1");
            EXPECT_EQ (Instances::depth (*reader), 3.0);
        }();
    }
}
