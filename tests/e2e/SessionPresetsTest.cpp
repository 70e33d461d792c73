// The session, part four: two instances of the plug-in side by side, as two
// tracks of one project. The presets one stores or deletes through its preset
// menu are listed by the other's preset box when it opens, whether that one
// was built before or after, and are the host's programs of both; an edit of
// the other's current preset stays as it was.

#include "SessionFixture.h"

using namespace Session;

namespace
{
const juce::String factoryList ("Default | Masterbus | Vocals | Drums | Electric Guitar | Acoustic Guitar");

/** Opens the preset box of `h` with a click and reads its list (see readMenu). */
juce::String presetList (HostedEditor& h, const juce::String& screenshot)
{
    clickAt (h.at (150, 14));
    return readMenu (screenshot).joinIntoString (" | ");
}

/** Closes the menu of `h` showing now with Escape, once `h` has the keys. */
void closeMenuOf (HostedEditor& h)
{
    ASSERT_TRUE (h.keysInEditor());
    key ("Escape");
    EXPECT_TRUE (Await::noMenu());
}

/** The names the host reads for the programs a plug-in changes to, at the
    moment it hears of each change (JUCE's program-change parameter follows
    the plug-in's own). */
struct HeardPrograms final : juce::AudioProcessorParameter::Listener
{
    explicit HeardPrograms (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto* param : plugin.getParameters())
            if (param->getName (100) == "Program")
                program = param;
        if (program != nullptr)
            program->addListener (this);
    }

    ~HeardPrograms() override
    {
        if (program != nullptr)
            program->removeListener (this);
    }

    /** Told once or twice (as the client changes it, and as JUCE's host reads
        the parameters again): one name per change is kept. */
    void parameterValueChanged (int, float value) override
    {
        const auto name = plugin.getProgramName (juce::roundToInt (value * (float) (plugin.getNumPrograms() - 1)));
        if (heard.isEmpty() || heard[heard.size() - 1] != name)
            heard.add (name);
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter* program = nullptr;
    juce::StringArray heard;
};

/** The host's names of the first three user programs of `h`. */
juce::String userPrograms (HostedEditor& h)
{
    juce::StringArray names;
    for (int i = 6; i < 9; ++i)
        names.add (h.plugin->getProgramName (i));
    return names.joinIntoString (" | ");
}
} // namespace

TEST_F (SessionEndToEnd, PresetsAcrossInstances)
{
    open();
    ASSERT_FALSE (HasFatalFailure());
    auto& first = *hosted;
    HeardPrograms firstsPrograms (*first.plugin);
    ASSERT_NE (firstsPrograms.program, nullptr);

    // The first instance stores a preset through its preset menu; the lists
    // are read once the file holds it (they show what the file holds).
    const auto storeInFirst = [&] (const juce::String& name, const juce::String& step, const juce::String& stored)
    {
        clickAt (first.at (150, 14), 3);
        chooseFromMenu ("Save As New Global User Preset...");
        ASSERT_TRUE (typeIntoField ("CREATE USER PRESET", "New preset name:", name, step + "_create_user_preset"));
        key ("Return");
        EXPECT_TRUE (Await::noWindow ("CREATE USER PRESET"));
        EXPECT_TRUE (presetsStored (stored));
    };
    storeInFirst ("Bright Vox", "01", "Bright Vox");
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (reads (presetList (first, "02_first_list"), factoryList + " | --- | [x] Bright Vox"));
    closeMenuOf (first);

    // A second instance, built afterwards beside it, lists it too.
    HostedEditor second ({ 640, 60 }, "Solvrin 2");
    ASSERT_TRUE (second.isOpen()) << second.error;
    ASSERT_FALSE (second.screenBounds().intersects (first.screenBounds()))
        << "the second editor at " << second.screenBounds().toString() << " covers the first at "
        << first.screenBounds().toString();
    EXPECT_EQ (userPrograms (second), juce::String ("Bright Vox | USER002 | USER003"));
    EXPECT_TRUE (reads (presetList (second, "03_second_built_afterwards"), "[x] " + factoryList + " | --- | Bright Vox"));

    // It chooses that preset, and the host changes Depth: an edit not stored.
    chooseFromMenu ("Bright Vox");
    const float edited = second.param (Index::depth).getValue() > 0.5f ? 0.1f : 0.9f;
    second.param (Index::depth).setValueNotifyingHost (edited);
    const auto keepsTheEdit = [&] { return second.param (Index::depth).getValue() == edited; };
    ASSERT_TRUE (Await::until ("the edited Depth", keepsTheEdit));

    // The first stores another preset: the second, already built, lists it
    // when its box opens and keeps its own preset and edit. Its host hears
    // nothing of the new program while the edit lasts: a host takes a changed
    // list as the current program loaded again as stored, and would apply it
    // over the edit at the next session load.
    storeInFirst ("Dark Vox", "04", "Bright Vox | Dark Vox");
    ASSERT_FALSE (HasFatalFailure());

    // Each new preset became the first's program, and the host heard it
    // under its own name, not the name its slot had before.
    EXPECT_TRUE (Await::equals ("the programs the host heard the first change to",
                                [&] { return firstsPrograms.heard.joinIntoString (" | "); },
                                juce::String ("Bright Vox | Dark Vox")));
    EXPECT_TRUE (reads (presetList (second, "05_second_after_a_store"), factoryList + " | --- | [x] Bright Vox | Dark Vox"));
    closeMenuOf (second);
    EXPECT_TRUE (keepsTheEdit());
    EXPECT_EQ (second.plugin->getCurrentProgram(), 6);
    EXPECT_TRUE (Await::postedMessages());
    EXPECT_EQ (userPrograms (second), juce::String ("Bright Vox | USER002 | USER003"));

    // The first deletes it (it is the first's current preset): gone from the
    // second's box when it opens next; its programs never named it.
    clickAt (first.at (150, 14), 3);
    chooseFromMenu ("Delete Selected User Preset");
    const auto dialog = waitForDialog ("DELETE USER PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog DELETE USER PRESET";
    EXPECT_TRUE (clickText (dialog, "Yes, Delete", "06_delete_user_preset"));
    EXPECT_TRUE (Await::noWindow ("DELETE USER PRESET"));
    EXPECT_TRUE (presetsStored ("Bright Vox"));
    EXPECT_TRUE (reads (presetList (second, "07_second_after_a_delete"), factoryList + " | --- | [x] Bright Vox"));
    closeMenuOf (second);
    EXPECT_TRUE (keepsTheEdit());
    EXPECT_TRUE (Await::equals ("the second's programs", [&] { return userPrograms (second); },
                                juce::String ("Bright Vox | USER002 | USER003")));
}
