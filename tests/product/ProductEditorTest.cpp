#include "PluginEditor.h"
#include "ShownEditor.h"

#include "BDPStruct.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"
#include "support/FullDisk.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>
#include "support/Await.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "support/MessagePump.h"

// The product editor as a host shows it: one processor, editors made and
// destroyed by each test, on a private display (tests/support/with_xvfb.sh).
namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
using MessagePump::pumpUntil;

/** Records what the host hears of one parameter, in order, each event with
    what `note` says at that moment (when set). */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        add ("set " + juce::String (index) + " " + juce::String (value, 2));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        add ("end " + juce::String (index));
    }
    juce::StringArray events;
    std::function<juce::String()> note;

private:
    void add (const juce::String& event) { events.add (note ? event + " " + note() : event); }
};

class ProductEditorTest : public ::testing::Test
{
protected:
    std::unique_ptr<SolvrinEditor> makeEditor() { return std::make_unique<SolvrinEditor> (processor.get()); }

    UberParamManager& upm() { return processor->getUberParamManager(); }
    double value (int index) { return upm().getParamManager()[index]->getValue(); }

    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String v = "<absent>";
        upm().getConfigValue (section, key, v);
        return v;
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};
} // namespace

//==============================================================================
TEST_F (ProductEditorTest, TheEditorAndItsPanelTakeTheirSizeFromTheScale)
{
    const struct
    {
        float scale;
        int width, height, toolbar, panelHeight;
    } cases[] = {
        { 1.0f, 544, 295, 28, 267 },
        { 1.25f, 680, 369, 35, 334 },
        { 1.5f, 816, 443, 42, 400 },
        { 2.0f, 1088, 590, 56, 534 },
    };

    auto editor = makeEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        editor->setScale (c.scale);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (editor->toolbarHeight, c.toolbar);
        EXPECT_EQ (editor->mainComponent.getBounds(), juce::Rectangle<int> (0, c.toolbar, c.width, c.panelHeight));

        // At 1.5 the panel is a pixel shorter than the editor: that row is the
        // editor's black.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (c.toolbar + c.panelHeight < c.height)
        {
            EXPECT_EQ (image.getPixelAt (c.width / 2, c.height - 1), juce::Colour (0xff000000));
        }
    }
}

TEST_F (ProductEditorTest, TheBrandToolbarButtonsSitTwentyFivePixelsApartInTheFrameworksPlaces)
{
    auto editor = makeEditor();
    editor->setScale (1.0f);

    EXPECT_FALSE (editor->helpButton.isVisible());
    EXPECT_FALSE (editor->settingsButton.isVisible());
    EXPECT_TRUE (editor->bdHelpButton.isVisible());
    EXPECT_TRUE (editor->bdSettingsButton.isVisible());

    EXPECT_EQ (editor->bdSettingsButton.getX(), editor->settingsButton.getX());
    EXPECT_EQ (editor->bdHelpButton.getX(), editor->helpButton.getX());
    const BD_Button* rightToLeft[] = { &editor->bdHelpButton, &editor->themeButton, &editor->oversamplingButton,
                                       &editor->deltaButton };
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (rightToLeft[i]->getX(), rightToLeft[i - 1]->getX() - 25) << i;
    for (auto* b : { &editor->deltaButton, &editor->oversamplingButton, &editor->themeButton, &editor->bdHelpButton,
                     &editor->bdSettingsButton })
        EXPECT_EQ (b->getBounds().withX (0), juce::Rectangle<int> (0, 3, 24, 22));

    EXPECT_EQ (editor->toolbarButtons.size(), 3);
    EXPECT_EQ (editor->toolbarButtons[0], &editor->themeButton);
    EXPECT_EQ (editor->toolbarButtons[1], &editor->deltaButton);
    EXPECT_EQ (editor->toolbarButtons[2], &editor->oversamplingButton);
}

TEST_F (ProductEditorTest, AStoredTickRateIsReplacedBySixtyAndAMissingThemeStoredAsClassic)
{
    upm().setConfigValue ("refreshRate", "fps", "25");
    auto editor = makeEditor();
    EXPECT_EQ (config ("refreshRate", "fps"), "60");
    EXPECT_EQ (editor->fps, 60);
    EXPECT_EQ (config ("theme", "selected"), "Classic");
    EXPECT_EQ (COLORS.name, "Classic");
}

TEST_F (ProductEditorTest, TheStoredThemeIsAppliedWhenTheEditorOpens)
{
    upm().setConfigValue ("theme", "selected", "Nordic");
    auto editor = makeEditor();
    EXPECT_EQ (COLORS.name, "Nordic");
    EXPECT_EQ (editor->assets.backgroundColour, Themes::createNordic().getColor ((SolvrinColor) 35));
    editor.reset();

    upm().setConfigValue ("theme", "selected", "classic"); // no such theme: Classic
    editor = makeEditor();
    EXPECT_EQ (COLORS.name, "Classic");
}

//==============================================================================
TEST_F (ProductEditorTest, ChannelModeButtonsCycleMidSideAndRememberTheLastMidSideMode)
{
    auto editor = makeEditor();
    auto& panel = editor->mainComponent;
    auto click = [&] (BD_Button& b)
    {
        panel.buttonClicked (&b);
        editor->timerCallback(); // the poll brings every button in line with the parameter
        return (int) value (BDP.ch_mode);
    };

    EXPECT_EQ (click (panel.linkedButton), 0); // the M/S button has never been lit
    EXPECT_EQ (click (panel.msButton), 2);
    EXPECT_EQ (click (panel.msButton), 3);
    EXPECT_EQ (click (panel.msButton), 4);
    EXPECT_EQ (click (panel.msButton), 2);
    EXPECT_EQ (click (panel.msButton), 3);
    EXPECT_EQ (click (panel.linkedButton), 0);
    EXPECT_EQ (click (panel.msButton), 3); // back to Mid only, not M/S
    EXPECT_EQ (click (panel.unlinkedButton), 1);
    EXPECT_EQ (click (panel.linkedButton), 0);

    // A host change lights the matching button only.
    upm().setParameterFromHost (BDP.ch_mode, upm().getParamManager()[BDP.ch_mode]->logicalToNormalized (4));
    editor->timerCallback();
    EXPECT_EQ (panel.linkedButton.getValue(), 0);
    EXPECT_EQ (panel.unlinkedButton.getValue(), 0);
    EXPECT_EQ (panel.msButton.getValue(), 3);
}

TEST_F (ProductEditorTest, SwitchButtonsToggleTheirParametersInsideAHostGestureOutsideTheUndoHistory)
{
    auto editor = makeEditor();
    auto& panel = editor->mainComponent;
    HostRecorder host;
    processor->addListener (&host);

    const struct
    {
        BD_Button* button;
        int index;
    } cases[] = { { &panel.activeButton, BDP.active },
                  { &panel.compensateButton, BDP.compensate },
                  { &panel.focusListenButton, BDP.focus_listen } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        host.events.clear();
        const double before = value (c.index);
        panel.buttonClicked (c.button);
        EXPECT_EQ (value (c.index), 1.0 - before);
        editor->timerCallback();
        panel.buttonClicked (c.button);
        EXPECT_EQ (value (c.index), before);

        const auto idx = juce::String (c.index);
        const auto set = [&] (double v) { return "set " + idx + " " + juce::String (v, 2); };
        const juce::StringArray expected { "begin " + idx, set (1.0 - before), "end " + idx,
                                           "begin " + idx, set (before), "end " + idx };
        EXPECT_EQ (host.events.joinIntoString (", "), expected.joinIntoString (", "));
    }
    EXPECT_FALSE (upm().canUndo());

    // Channel mode is an ordinary undoable change.
    panel.buttonClicked (value (BDP.ch_mode) == 0.0 ? &panel.unlinkedButton : &panel.linkedButton);
    EXPECT_TRUE (upm().canUndo());
    processor->removeListener (&host);
}

TEST_F (ProductEditorTest, AKnobDragOpensTheHostGestureBeforeItsUndoStepAndClosesItAfterTheRelease)
{
    auto editor = makeEditor();
    editor->setScale (1.0f);
    auto& panel = editor->mainComponent;

    BetterSlider* knob = nullptr;
    for (auto* s : panel.knobSliders)
        if (s->paramIndex == BDP.freq && s->isRotary())
            knob = s;
    ASSERT_NE (knob, nullptr);

    // The undo history shows where the panel's touch and release fall among
    // what the host hears: the touch opens an undo step, the release drops it
    // again when the value ended where it began.
    HostRecorder host;
    host.note = [this] { return "(undo " + juce::String (upm().undo_info.getUndoItemsCount()) + ")"; };
    processor->addListener (&host);

    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    const auto mouse = [&] (float up, int flags)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto at = centre.translated (0.0f, -up);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (flags),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, knob, knob, now,
                                 centre, now, 1, up != 0.0f);
    };
    constexpr int left = juce::ModifierKeys::leftButtonModifier;
    const auto freq = juce::String (BDP.freq);

    // A press and release on the spot: begin, touch, release, end.
    knob->mouseDown (mouse (0.0f, left));
    knob->mouseUp (mouse (0.0f, 0));
    EXPECT_EQ (host.events.joinIntoString (", "), "begin " + freq + " (undo 0), end " + freq + " (undo 0)");
    EXPECT_FALSE (upm().canUndo());

    // A drag upwards: the host's gesture spans the touch, every value and the release.
    host.events.clear();
    auto& parameter = *upm().getParamManager()[BDP.freq];
    const float before = parameter.getNormalizedValue();
    knob->mouseDown (mouse (0.0f, left));
    knob->mouseDrag (mouse (20.0f, left));
    knob->mouseDrag (mouse (40.0f, left));
    knob->mouseUp (mouse (40.0f, 0));

    ASSERT_GE (host.events.size(), 3) << host.events.joinIntoString (", ");
    EXPECT_EQ (host.events[0], "begin " + freq + " (undo 0)");
    for (int i = 1; i < host.events.size() - 1; ++i)
    {
        EXPECT_TRUE (host.events[i].startsWith ("set " + freq + " ")) << host.events[i];
        EXPECT_TRUE (host.events[i].endsWith ("(undo 1)")) << host.events[i];
    }
    EXPECT_EQ (host.events[host.events.size() - 1], "end " + freq + " (undo 1)");
    EXPECT_GT (parameter.getNormalizedValue(), before);

    // One step takes the whole drag back.
    ASSERT_TRUE (upm().undo());
    EXPECT_FLOAT_EQ (parameter.getNormalizedValue(), before);
    EXPECT_FALSE (upm().canUndo());
    processor->removeListener (&host);
}

TEST_F (ProductEditorTest, WithActiveAndFocusListenOffTheWholePanelLooksBypassed)
{
    auto editor = makeEditor();
    auto& panel = editor->mainComponent;
    auto bypassedCount = [&]
    {
        int n = 0;
        for (auto* k : panel.knobs)
            n += k->asset != nullptr && k->asset->isBypassed() ? 1 : 0;
        for (auto* b : panel.buttons)
            n += b->getAsset() != nullptr && b->getAsset()->isBypassed() ? 1 : 0;
        return n;
    };

    auto setFromHost = [&] (int index, float v)
    {
        upm().setParameterFromHost (index, v);
        editor->timerCallback();
    };

    setFromHost (BDP.focus_listen, 0.0f);
    setFromHost (BDP.active, 1.0f);
    EXPECT_EQ (bypassedCount(), 0);

    // From the editor.
    panel.buttonClicked (&panel.activeButton);
    ASSERT_EQ (value (BDP.active), 0.0);
    editor->timerCallback();
    EXPECT_EQ (bypassedCount(), 9);

    panel.buttonClicked (&panel.focusListenButton);
    editor->timerCallback();
    EXPECT_EQ (bypassedCount(), 0);
    EXPECT_EQ (panel.focusListenButton.getValue(), 1);
    EXPECT_EQ (panel.activeButton.getValue(), 0);

    // From the host.
    setFromHost (BDP.focus_listen, 0.0f);
    EXPECT_EQ (bypassedCount(), 9);
    setFromHost (BDP.active, 1.0f);
    EXPECT_EQ (bypassedCount(), 0);
}

TEST_F (ProductEditorTest, HostAutomationOfDeltaLightsTheDeltaButtonOnTheNextTick)
{
    auto editor = makeEditor();
    const int otherBefore = editor->themeButton.getValue();

    upm().setParameterFromHost (BDP.delta, 1.0f);
    EXPECT_EQ (editor->deltaButton.getValue(), 0);
    editor->timerCallback();
    EXPECT_EQ (editor->deltaButton.getValue(), 1);

    upm().setParameterFromHost (BDP.depth, 0.5f);
    editor->timerCallback();
    EXPECT_EQ (editor->themeButton.getValue(), otherBefore);

    // A click turns it off again and tells the host.
    editor->buttonClicked (&editor->deltaButton);
    EXPECT_EQ (value (BDP.delta), 0.0);
}

//==============================================================================
TEST_F (ProductEditorTest, MetersShowTheBridgeReductionAndFollowTheThemeSlotsOfTheChannelMode)
{
    auto editor = makeEditor();
    auto& panel = editor->mainComponent;
    auto* bridge = processor->getEngine().getGuiBridge();

    const struct
    {
        double db;
        float shown;
    } cases[] = { { -6.0, 0.3f }, { -25.0, 1.0f }, { 0.0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        BD_Algorithm_GUI_Bridge::MeterData push (2, arma::Col<double> (1));
        push[0][0] = c.db;
        push[1][0] = c.db;
        bridge->pushData (push); // the panel reads the push before the newest
        bridge->pushData (push);
        panel.meterLeft.resetValuesHold();
        panel.meterRight.resetValuesHold();
        panel.timerCallbackDerived();
        EXPECT_NEAR (panel.meterLeft.getInputLevel(), c.shown, 1e-6);
        EXPECT_NEAR (panel.meterRight.getInputLevel(), c.shown, 1e-6);
        EXPECT_FALSE (bridge->hasNewData());
    }

    auto barColour = [&] (BD_BarMeter& m)
    {
        m.setValue (1.0f);
        const auto image = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (m.getWidth() / 2, m.getHeight() / 2);
    };
    panel.updateThemeColors();
    EXPECT_EQ (barColour (panel.meterLeft), COLORS.getColor ((SolvrinColor) 25));
    EXPECT_EQ (barColour (panel.meterRight), COLORS.getColor ((SolvrinColor) 27));

    upm().setParameterFromHost (BDP.ch_mode, upm().getParamManager()[BDP.ch_mode]->logicalToNormalized (2));
    panel.updateThemeColors();
    EXPECT_EQ (barColour (panel.meterLeft), COLORS.getColor ((SolvrinColor) 29));
    EXPECT_EQ (barColour (panel.meterRight), COLORS.getColor ((SolvrinColor) 31));
}

TEST_F (ProductEditorTest, TheBackgroundIsRasterisedOncePerSize)
{
    auto editor = makeEditor();
    editor->setScale (1.0f);
    auto& panel = editor->mainComponent;
    const int before = panel.backgroundRenders;

    for (int i = 0; i < 3; ++i)
        panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (panel.backgroundRenders, before + 1);

    editor->setScale (2.0f);
    for (int i = 0; i < 3; ++i)
        panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (panel.backgroundRenders, before + 2);
    EXPECT_EQ (panel.backgroundImage.getWidth(), 1088);
}

//==============================================================================
TEST_F (ProductEditorTest, ScreenshotsWithinOneSecondGetNamesOfTheirOwnAndWholePngs)
{
    auto editor = makeEditor();
    editor->setScale (1.25f);
    const auto folder = home.home().getChildFile ("Desktop");
    folder.createDirectory();

    const auto first = editor->saveScreenshot (folder);
    const auto second = editor->saveScreenshot (folder);
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (first, second);
    // The pattern is split where "??-" would read as a trigraph.
    EXPECT_TRUE (first.getFileName().matchesWildcard ("Solvrin_screenshot_????" "-??" "-??_??" "-??" "-??.png", false))
        << first.getFileName();

    for (const auto& f : { first, second })
    {
        const auto image = juce::ImageFileFormat::loadFrom (f);
        ASSERT_TRUE (image.isValid()) << f.getFileName();
        EXPECT_EQ (image.getWidth(), editor->getWidth());
        EXPECT_EQ (image.getHeight(), editor->getHeight());
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2); // no temporary left over
}

//==============================================================================
TEST_F (ProductEditorTest, AScreenshotThatCannotBeWrittenIsToldNamingTheFolder)
{
    const auto desktop = home.home().getChildFile ("Desktop");
    const auto userDirs = home.home().getChildFile (".config").getChildFile ("user-dirs.dirs");
    const auto setDesktop = [&] (const char* path)
    {
        userDirs.getParentDirectory().createDirectory();
        userDirs.replaceWithText ("XDG_DESKTOP_DIR=\"" + juce::String (path) + "\"\n");
    };
    const auto schreibtisch = home.home().getFullPathName() + "/Schreibtisch";

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool fullDisk;
        const char* told;
        int written;
    };

    const Case cases[] = {
        {"no Desktop folder", [] {}, false, "Screenshot not saved: the folder ~/Desktop does not exist.", 0},
        {"a file in the Desktop folder's place", [&] { desktop.replaceWithText ("in the way"); }, false,
         "Screenshot not saved: ~/Desktop is not a folder.", 0},
        {"XDG_DESKTOP_DIR naming a file, no Desktop folder",
         [&]
         {
             home.home().getChildFile ("notes").replaceWithText ("not a folder");
             setDesktop ("$HOME/notes");
         },
         false,
         "Screenshot not saved: ~/notes is not a folder.", 0},
        {"XDG_DESKTOP_DIR naming a link to nothing, no Desktop folder",
         [&]
         {
             ::symlink ((schreibtisch + "-gone").toRawUTF8(), schreibtisch.toRawUTF8());
             setDesktop ("$HOME/Schreibtisch");
         },
         false,
         "Screenshot not saved: the folder ~/Schreibtisch is a broken link.", 0},
        {"XDG_DESKTOP_DIR naming a pipe, a Desktop folder",
         [&]
         {
             ::mkfifo (schreibtisch.toRawUTF8(), 0600);
             desktop.createDirectory();
             setDesktop ("$HOME/Schreibtisch");
         },
         false, "Screenshot saved in ~/Desktop, as ~/Schreibtisch is not a folder.", 1},
        {"XDG_DESKTOP_DIR naming a missing folder, a Desktop folder",
         [&]
         {
             desktop.createDirectory();
             setDesktop ("$HOME/Schreibtisch");
         },
         false, "Screenshot saved in ~/Desktop, as ~/Schreibtisch does not exist.", 1},
        {"a full disk", [&] { desktop.createDirectory(); }, true,
         "Screenshot not saved: the disk is full or ~/Desktop can't be written.", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        desktop.deleteRecursively();
        ::unlink (schreibtisch.toRawUTF8());
        userDirs.deleteFile();
        c.prepare();

        // The first editor of the process writes its settings into the home.
        auto editor = makeEditor();
        editor->removeBanner();
        const auto before = home.home().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        {
            std::unique_ptr<FullDisk> full (c.fullDisk ? new FullDisk() : nullptr);
            editor->handleContextMenuClick (SolvrinEditor::screenshotMenuId, editor.get());
        }
        ASSERT_TRUE (pumpUntil ([&] { return editor->banner != nullptr; }));
        EXPECT_EQ (editor->banner->text, c.told);
        EXPECT_EQ (home.home().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before + c.written)
            << "nothing left behind";
        EXPECT_EQ (desktop.findChildFiles (juce::File::findFiles, false, "Solvrin_screenshot_*.png").size(), c.written);
    }
}

//==============================================================================
TEST_F (ProductEditorTest, IncludeCompensateChangesTheSignalPathOnlyAndIsStored)
{
    auto editor = makeEditor();
    const double hostValue = value (BDP.delta_include_compensate);
    const bool before = processor->getDeltaIncludeCompensate();
    EXPECT_EQ (before, processor->getEngineParamValue (BDP.delta_include_compensate) > 0.5f);

    editor->deltaModeMenuResult (SolvrinEditor::includeCompensateMenuId);
    EXPECT_EQ (processor->getDeltaIncludeCompensate(), ! before);
    EXPECT_EQ (processor->getEngineParamValue (BDP.delta_include_compensate) > 0.5f, ! before);
    EXPECT_EQ (config ("delta", "include_compensate"), before ? "0" : "1");
    EXPECT_EQ (value (BDP.delta_include_compensate), hostValue);
    EXPECT_FALSE (upm().canUndo());

    editor->deltaModeMenuResult (0); // dismissed
    EXPECT_EQ (processor->getDeltaIncludeCompensate(), ! before);
    editor->deltaModeMenuResult (SolvrinEditor::includeCompensateMenuId);
    EXPECT_EQ (processor->getDeltaIncludeCompensate(), before);
    EXPECT_EQ (config ("delta", "include_compensate"), before ? "1" : "0");
}

TEST_F (ProductEditorTest, IncludeCompensateWaitsForTheNextBlockWhileTheAudioThreadIsBusy)
{
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    auto editor = makeEditor();
    const bool before = processor->getDeltaIncludeCompensate();

    // Another thread holds the callback lock, as the host does around a block.
    juce::WaitableEvent locked, release;
    std::thread audio ([&]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        locked.signal();
        release.wait();
    });
    locked.wait();

    editor->deltaModeMenuResult (SolvrinEditor::includeCompensateMenuId);
    EXPECT_EQ (processor->getDeltaIncludeCompensate(), ! before);                        // what the menu shows
    EXPECT_EQ (processor->getEngineParamValue (BDP.delta_include_compensate) > 0.5f, before); // not written yet
    release.signal();
    audio.join();

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getEngineParamValue (BDP.delta_include_compensate) > 0.5f, ! before);
}

TEST_F (ProductEditorTest, ClosingTheEditorWithTheDeltaMenuOpenIsClean)
{
    ShownEditor shown (*processor);
    // Menus close at once in a process whose windows have no keyboard focus.
    ASSERT_TRUE (Await::activate (shown.window));

    shown.editor->showDeltaModeMenu();
    ASSERT_TRUE (Await::menu());
    shown.window.clearContentComponent(); // deletes the editor with its menu up
    EXPECT_TRUE (Await::noMenu());
    EXPECT_TRUE (Await::postedMessages()); // what the menu's closing posted runs harmlessly
}

//==============================================================================
TEST_F (ProductEditorTest, ClosingOneOfTwoEditorsLeavesTheOtherStyledAndThemeable)
{
    auto otherProcessor = std::make_unique<SolvrinProcessor>();
    auto first = makeEditor();
    auto second = std::make_unique<SolvrinEditor> (otherProcessor.get());
    auto* sharedDefault = &juce::LookAndFeel::getDefaultLookAndFeel();

    const auto* slots = COLORS.getColorPtr ((SolvrinColor) 0);
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), sharedDefault);

    second->applyThemeFromConfig ("Copper");
    EXPECT_EQ (COLORS.name, "Copper");
    EXPECT_EQ (COLORS.getColorPtr ((SolvrinColor) 0), slots);
    second->createComponentSnapshot (second->getLocalBounds(), true, 1.0f);
    second.reset();
}

TEST_F (ProductEditorTest, TheProcessorCreatesTheProductEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
    EXPECT_NE (dynamic_cast<SolvrinEditor*> (editor.get()), nullptr);
    editor.reset();
}

//==============================================================================
// The editor in a desktop window at each scale and in three themes, written
// to SOLVRIN_PRODUCT_SCREEN_DIR (solvrin_<theme>_<scale>.png) for a person to
// look at; the checks hold the broad shape: the panel's background fills the
// area under the toolbar and the toolbar's product buttons show.
TEST_F (ProductEditorTest, TheEditorInAWindowAtEveryScaleAndInThreeThemes)
{
    const juce::File folder (SOLVRIN_PRODUCT_SCREEN_DIR);
    folder.createDirectory();

    for (const juce::String theme : { "Classic", "Nordic", "Copper" })
    {
        upm().setConfigValue ("theme", "selected", theme);
        for (float s : { 1.0f, 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (theme + " " + juce::String (s));
            ShownEditor shown (*processor, s);
            ASSERT_TRUE (shown.shown());
            auto* editor = shown.editor;

            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            const auto name = "solvrin_" + theme.toLowerCase() + "_" + juce::String (juce::roundToInt (s * 100)) + ".png";
            auto file = folder.getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);

            EXPECT_EQ (image.getWidth(), editor->getWidth());
            int dark = 0, samples = 0;
            for (int y = editor->toolbarHeight + 4; y < image.getHeight() - 4; y += 7)
                for (int x = 4; x < image.getWidth() - 4; x += 7, ++samples)
                    dark += image.getPixelAt (x, y) == juce::Colour (0xff000000) ? 1 : 0;
            EXPECT_LT (dark, samples / 20); // the background picture, not the editor's black
            const auto delta = editor->deltaButton.getBounds();
            EXPECT_NE (image.getPixelAt (delta.getCentreX(), delta.getCentreY()), juce::Colour (0xff000000));

            shown.window.clearContentComponent();
        }
    }
}

//==============================================================================
TEST_F (ProductEditorTest, TheGlobalMenuStartsWithShortcutsAndItsScreenshotEntryWritesThePicture)
{
    auto editor = makeEditor();
    const auto menu = editor->buildGlobalContextMenu (SolvrinEditor::createBrandMenu());
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 9001);
    EXPECT_EQ (items.getItem().text, "Shortcuts...");
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSeparator);
    bool screenshotEntry = false;
    while (items.next())
        screenshotEntry = screenshotEntry || items.getItem().itemID == 9100;
    EXPECT_TRUE (screenshotEntry);

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (desktop.isAChildOf (home.home()));
    desktop.createDirectory();
    editor->handleContextMenuClick (9100, editor.get());
    const auto files = desktop.findChildFiles (juce::File::findFiles, false, "Solvrin_screenshot_*.png");
    ASSERT_EQ (files.size(), 1);
    const auto image = juce::ImageFileFormat::loadFrom (files[0]);
    EXPECT_EQ (image.getWidth(), editor->getWidth());
    EXPECT_EQ (image.getHeight(), editor->getHeight());
}

TEST_F (ProductEditorTest, ALatencyChangeIsAnnouncedOnTheNextTick)
{
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    auto editor = makeEditor();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto setQuality = [&] (int step)
    {
        upm().setParameterFromHost (BDP.oversampling, upm().getParamManager()[BDP.oversampling]->logicalToNormalized (step));
        buffer.clear();
        processor->processBlock (buffer, midi);
        editor->timerCallback();
        return editor->banner != nullptr ? editor->banner->text : juce::String();
    };

    ASSERT_EQ (setQuality (0), juce::String());
    const auto on = setQuality (2);
    ASSERT_GT (processor->getLatencySamples(), 0);
    EXPECT_EQ (on, "Plugin latency changed to " + juce::String (processor->getLatencySamples()) + " samples.");
    EXPECT_EQ (setQuality (0), "Latency compensation removed (zero latency).");
}
