/*
 * Drives the shortcut dialog's overlay without a window and checks three places for each change:
 * the overlay's own rows and slots, the text stored in the "shortcuts" section, and the key
 * handler that acts on the parameters. The fixture loads an overlay from the configuration and
 * paints it once into an image, because clicks are aimed at rectangles that painting fills in.
 * Tests then arm a slot, send it a key, a timer tick or a menu result, and read the outcome back.
 * A change reaches the panel's handler when a test calls applyTo, so that call has to come before
 * any key is pressed on the panel. Rows are addressed by index: 1 is Delta, 2 Depth, 3 Freq, 4 Q
 * and 5 Focus Listen.
 */
#include "KeyRig.h"

#include "BD_ShortcutOverlay.h"
#include "support/RecordingGraphicsContext.h"

namespace
{
// The marker separates a key that was never written from one stored as "0", which is how a cleared
// slot is kept.
juce::String stored (UberParamManager& front, const juce::String& key)
{
    juce::String out;
    return front.getConfigValue ("shortcuts", key, out) ? out : juce::String ("<absent>");
}

// The caller's row is itself the loop variable, so on a match it already holds the right row when
// the slot index is returned. An unknown id gives -1 for both.
int slotIndexOf (const BD_ShortcutOverlay& o, const juce::String& id, int& row)
{
    for (row = 0; row < (int) o.rows.size(); ++row)
        for (int j = 0; j < (int) o.rows[(size_t) row].slots.size(); ++j)
            if (o.rows[(size_t) row].slots[(size_t) j].id == id)
                return j;
    row = -1;
    return -1;
}

/** Writes the overlay to the test's render folder, for a look. */
void writePng (const juce::Image& image, const juce::String& name)
{
    auto dir = juce::File (SOLVRIN_PRODUCT_RENDER_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (name);
    // A FileOutputStream opened on an existing file appends to it, so a picture left by an earlier
    // run has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

/** The overlay of the product editor on a real processor's configuration, painted once so its areas exist. */
struct ShortcutOverlay : KeyRig
{
    // Declared before the overlay, which keeps a pointer to it, so that it is destroyed after the
    // overlay.
    BD_LookAndFeel look;
    std::unique_ptr<BD_ShortcutOverlay> overlay;
    // Counts onChange calls of the overlays built by makeOverlay. Tests set it to 0 after their
    // preparations, so that they count just the step under test.
    int changes = 0;

    // The rig is set up first, since makeOverlay loads through front.
    void SetUp() override
    {
        KeyRig::SetUp();
        overlay = makeOverlay();
    }

    void TearDown() override { overlay.reset(); }

    /** An empty configuration: the file gone and the process-wide tree dropped. */
    void resetConfig()
    {
        // Both steps are needed: with the tree kept, old values would still be served from memory,
        // and with the file kept, the next load would read them back from disk.
        TempDataFolder::dropStoreTree();
        folder.file ("Solvrin.conf").deleteFile();
    }

    // Builds an overlay in the order it depends on: the manager and the rows come before loadAll,
    // which fills those rows from the configuration, and the size comes before painting, which
    // lays out the areas. The change callback is attached after the load, so nothing in the load
    // can count as a change.
    std::unique_ptr<BD_ShortcutOverlay> makeOverlay (float scale = 1.0f)
    {
        auto o = std::make_unique<BD_ShortcutOverlay>();
        o->paramManager = &front;
        o->addProductRows();
        o->loadAll();
        o->onChange = [this] { ++changes; };
        // Stands in for the real keyboard, so that a timer tick cannot bind a modifier somebody
        // happens to hold while the tests run. Tests replace it to simulate a held Shift or Alt.
        o->currentModifiers = [] { return juce::ModifierKeys(); };
        look.setScale (scale);
        o->themeLookAndFeel = &look;
        o->scale = scale;
        // The height follows the number of rows: six rows give 30 * 6 + 170 = 350 at scale 1 and
        // 700 at scale 2, with the fraction cut off at 1.25 (437.5 becomes 437).
        o->setSize ((int) (280 * scale), (int) ((30 * (int) o->rows.size() + 170) * scale));
        // The picture is thrown away here; the call is made for the slot, row switch and toggle
        // areas that paint leaves behind.
        render (*o);
        return o;
    }

    static juce::Image render (BD_ShortcutOverlay& o)
    {
        juce::Image image (juce::Image::ARGB, o.getWidth(), o.getHeight(), true);
        juce::Graphics g (image);
        o.paint (g);
        return image;
    }

    // Arms a slot by its id through selectSlot, without a click. A failed ASSERT leaves just this
    // helper and not the calling test, which goes on with the failure recorded.
    void arm (const juce::String& id)
    {
        int row = -1;
        const int slot = slotIndexOf (*overlay, id, row);
        ASSERT_GE (slot, 0) << id;
        overlay->selectSlot (row, slot);
        ASSERT_TRUE (overlay->hasSelection());
    }

    // Reads the key held by the overlay, not the stored text. The id must exist: there is no check
    // here, and the -1 of a miss would become a huge index.
    int key (const juce::String& id)
    {
        int row = -1;
        const int slot = slotIndexOf (*overlay, id, row);
        return overlay->rows[(size_t) row].slots[(size_t) slot].keyCode;
    }

    // Hands the overlay a mouse press at the centre of the area, in the overlay's own coordinates.
    // It calls mouseDown directly, so no window or hit test is involved, and the area must come
    // from a paint at the current size.
    void click (juce::Rectangle<int> area, bool right = false)
    {
        const auto pos = area.getCentre().toFloat();
        const auto mods = juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier
                                                    : juce::ModifierKeys::leftButtonModifier);
        const auto now = juce::Time::getCurrentTime();
        overlay->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f,
                                              0.0f, 0.0f, 0.0f, 0.0f, overlay.get(), overlay.get(), now, pos, now, 1,
                                              false));
    }
};

TEST_F (ShortcutOverlay, AFreshConfigurationHasTheDefaultKeysAllRowsOnAndTheKeysOff)
{
    const std::pair<const char*, int> defaults[] = {{"active", 'E'},     {"delta", 'D'},  {"depth_down", 'Q'},
                                                    {"depth_up", 'W'},   {"freq_down", 'Y'}, {"freq_up", 'X'},
                                                    {"q_down", 'A'},     {"q_up", 'S'},
                                                    {"focus_listen", BD_ModifierKeyHandler::altKeyCode}};
    for (auto& [id, code] : defaults)
        EXPECT_EQ (key (id), code) << id;

    for (auto& row : overlay->rows)
        EXPECT_TRUE (row.enabled) << row.label;
    // A row with two slots has one switch, stored under the name of its first slot.
    EXPECT_EQ (overlay->rows[2].enabledKey, "depth_down_enabled");
    EXPECT_FALSE (overlay->enabled);
    EXPECT_TRUE (overlay->visualizeFocus);
    EXPECT_TRUE (overlay->mouseFocus);

    // Applied to the panel, nothing acts until Enable is switched on.
    keys.enabled = true;
    // The handler was switched on just before, so the false expected next can come from nothing
    // but applyTo.
    overlay->applyTo (keys);
    EXPECT_FALSE (keys.enabled);
    set (BDP.depth, 3.0);
    EXPECT_FALSE (press ('w'));
    EXPECT_EQ (value (BDP.depth), 3.0);
}

TEST_F (ShortcutOverlay, AKeyIsNeverOnTwoSlotsWhateverCaseTheSystemReports)
{
    // Each pass types W on Freq up while Depth up holds it. The key must move, not be shared, and
    // must be stored as the upper-case code 87 in both passes.
    for (int reported : {'W', 'w'}) // X11 reports the letter in lower case
    {
        SCOPED_TRACE (reported);
        // The arguments are row, slot and menu item, where item 1 resets to the default. The
        // second pass needs this because the first one leaves Freq up on W and Depth up empty.
        overlay->slotMenuResult (3, 1, 1); // freq_up back to X
        overlay->slotMenuResult (2, 1, 1); // depth_up back to W
        changes = 0;

        arm ("freq_up");
        EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (reported), overlay.get()));

        EXPECT_EQ (key ("freq_up"), 'W');
        EXPECT_EQ (key ("depth_up"), 0);
        EXPECT_EQ (stored (front, "freq_up"), "87");
        EXPECT_EQ (stored (front, "depth_up"), "0");
        EXPECT_FALSE (overlay->hasSelection());
        // Two slots changed, the one that got W and the one that lost it, yet the change is
        // reported once.
        EXPECT_EQ (changes, 1);

        overlay->applyTo (keys);
        keys.enabled = true; // as if Enable were on
        // Depth at 5 and a rising frequency show that the panel follows the move: W now steps Freq
        // and no longer touches Depth.
        set (BDP.depth, 5.0);
        const double freq = value (BDP.freq);
        press ('w');
        releaseAll();
        EXPECT_EQ (value (BDP.depth), 5.0);
        EXPECT_GT (value (BDP.freq), freq);
    }
}

TEST_F (ShortcutOverlay, KeysOnAnArmedSlotClearCancelWaitOrBecomeItsKey)
{
    using juce::KeyPress;
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), alt (juce::ModifierKeys::altModifier);
    struct Case
    {
        const char* what;
        KeyPress key;
        // "<absent>" means that nothing was written; the loop also takes it to mean that no change
        // was reported.
        juce::String storedDepthUp; // after the key
        int keyCode;                // of the slot after the key (default W)
        bool staysArmed;
    };
    const Case cases[] = {
        {"space assigns", KeyPress (KeyPress::spaceKey, {}, ' '), "32", ' ', false},
        {"a letter assigns it upper case", KeyPress ('k', {}, 'k'), "75", 'K', false},
        {"alt+k assigns K", KeyPress ('k', alt, 0), "75", 'K', false},
        {"F5 assigns its code", KeyPress (KeyPress::F5Key), juce::String (KeyPress::F5Key), KeyPress::F5Key, false},
        {"backspace clears", KeyPress (KeyPress::backspaceKey), "0", 0, false},
        {"delete clears", KeyPress (KeyPress::deleteKey), "0", 0, false},
        {"escape cancels", KeyPress (KeyPress::escapeKey), "<absent>", 'W', false},
        {"tab waits", KeyPress (KeyPress::tabKey), "<absent>", 'W', true},
        {"return waits", KeyPress (KeyPress::returnKey), "<absent>", 'W', true},
        {"ctrl+k waits", KeyPress ('k', ctrl, 0), "<absent>", 'W', true},
        {"ctrl+space waits", KeyPress (KeyPress::spaceKey, ctrl, 0), "<absent>", 'W', true},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case needs an empty configuration, or a key stored by the case before would be
        // found where "<absent>" is expected.
        resetConfig();
        overlay = makeOverlay();
        changes = 0;

        arm ("depth_up");
        EXPECT_TRUE (overlay->keyPressed (c.key, overlay.get())) << "an armed slot uses every key";
        EXPECT_EQ (stored (front, "depth_up"), c.storedDepthUp);
        EXPECT_EQ (key ("depth_up"), c.keyCode);
        EXPECT_EQ (changes, c.storedDepthUp != "<absent>" ? 1 : 0);
        EXPECT_EQ (overlay->hasSelection(), c.staysArmed);
        // The timer runs exactly as long as the slot waits, as it is the timer that notices a
        // modifier held alone.
        EXPECT_EQ (overlay->isTimerRunning(), c.staysArmed);

        // Nothing armed any more (or not yet): the key goes elsewhere.
        overlay->selectSlot (-1, -1);
        EXPECT_FALSE (overlay->keyPressed (c.key, overlay.get()));
    }

    // Space typed on Depth up is the panel's key for it then.
    resetConfig();
    overlay = makeOverlay();
    arm ("depth_up");
    overlay->keyPressed (KeyPress (KeyPress::spaceKey, {}, ' '), overlay.get());
    overlay->applyTo (keys);
    keys.enabled = true;
    // One press is one step of 1.0, from 4.0 to 5.0.
    set (BDP.depth, 4.0);
    EXPECT_TRUE (press (KeyPress::spaceKey));
    EXPECT_EQ (value (BDP.depth), 5.0);
}

// A modifier is bound from the timer, which asks currentModifiers, and not from keyPressed. It
// must be the one modifier held: Shift gives 983041 and Alt 983042, while Shift with Ctrl or Alt,
// or no modifier at all, writes nothing.
TEST_F (ShortcutOverlay, ShiftOrAltHeldAloneOnAnArmedSlotBindsTheModifier)
{
    struct Case
    {
        int mods;
        juce::String stored;
    };
    const Case cases[] = {
        {juce::ModifierKeys::shiftModifier, "983041"},
        {juce::ModifierKeys::altModifier, "983042"},
        {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, "<absent>"},
        {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, "<absent>"},
        {0, "<absent>"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        resetConfig();
        overlay = makeOverlay();
        overlay->currentModifiers = [m = c.mods] { return juce::ModifierKeys (m); };

        arm ("focus_listen");
        // Called by hand, so the test needs neither a message loop nor a wait.
        overlay->timerCallback();
        EXPECT_EQ (stored (front, "focus_listen"), c.stored);
    }

    // Shift binds and is shown by name.
    EXPECT_EQ (BD_ModifierKeyHandler::keyCodeToDisplayString (BD_ModifierKeyHandler::shiftKeyCode), "Shift");
}

// Enable starts off while the other switches start on, so the first click stores "1" and the next
// three store "0". Each click is one reported change, four in all.
TEST_F (ShortcutOverlay, SwitchesAndRowSwitchesAreStoredAndReachThePanel)
{
    click (overlay->enableArea);
    EXPECT_TRUE (overlay->enabled);
    EXPECT_EQ (stored (front, "enabled"), "1");
    click (overlay->showFocusArea);
    EXPECT_EQ (stored (front, "visualize_focus"), "0");
    click (overlay->mouseFocusArea);
    EXPECT_EQ (stored (front, "mouse_focus"), "0");

    click (overlay->rowToggleAreas.at (2)); // Depth
    EXPECT_FALSE (overlay->rows[2].enabled);
    EXPECT_EQ (stored (front, "depth_down_enabled"), "0");
    EXPECT_EQ (changes, 4);

    overlay->applyTo (keys);
    EXPECT_TRUE (keys.enabled);
    EXPECT_FALSE (keys.requireMouseOver);
    // The one switch of the Depth row turns off both of its bindings, while Freq keeps its own.
    EXPECT_FALSE (keys.isBindingEnabled ("depth_up"));
    EXPECT_FALSE (keys.isBindingEnabled ("depth_down"));
    EXPECT_TRUE (keys.isBindingEnabled ("freq_up"));

    keys.mouseOver = false; // Mouse Focus is off now
    // Enable is on and the pointer is not required, so Depth staying at 4.0 is down to its row
    // switch alone.
    set (BDP.depth, 4.0);
    press ('w');
    press ('q');
    EXPECT_EQ (value (BDP.depth), 4.0);
}

// A click on a slot arms it, a click on another slot moves the selection there, and a click
// outside the areas drops it and stops the timer. None of this is a change, so onChange stays
// silent.
TEST_F (ShortcutOverlay, SlotClicksArmAndDisarm)
{
    click (overlay->slotAreas.at ({2, 1}));
    EXPECT_EQ (overlay->selectedRow, 2);
    EXPECT_EQ (overlay->selectedSlot, 1);
    EXPECT_TRUE (overlay->isTimerRunning());

    click (overlay->slotAreas.at ({3, 0}));
    EXPECT_EQ (overlay->selectedRow, 3);
    EXPECT_EQ (overlay->selectedSlot, 0);

    click ({1, 1, 2, 2}); // the padding: no area
    EXPECT_FALSE (overlay->hasSelection());
    EXPECT_FALSE (overlay->isTimerRunning());
    EXPECT_EQ (changes, 0);
}

TEST_F (ShortcutOverlay, TheSlotMenuResetsToTheDefaultOrClears)
{
    // The item ids are the numbers slotMenuResult takes: 1 resets, 2 clears, and 0 stands for a
    // menu closed without a choice.
    auto menu = overlay->createSlotMenu (5, 0);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_EQ (it.getItem().text, "Reset to Default (Alt)");
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 2);
    EXPECT_EQ (it.getItem().text, "Clear");
    EXPECT_FALSE (it.next());

    // Alt given to Active, then Focus Listen reset: both hold Alt.
    arm ("active");
    overlay->currentModifiers = [] { return juce::ModifierKeys (juce::ModifierKeys::altModifier); };
    overlay->timerCallback();
    // Binding a key by typing or holding it takes it from its former slot. The reset below does
    // not, which is how both slots come to hold Alt.
    EXPECT_EQ (key ("focus_listen"), 0);
    overlay->slotMenuResult (5, 0, 1);
    EXPECT_EQ (key ("focus_listen"), BD_ModifierKeyHandler::altKeyCode);
    EXPECT_EQ (key ("active"), BD_ModifierKeyHandler::altKeyCode);
    EXPECT_EQ (stored (front, "focus_listen"), "983042");

    changes = 0;
    overlay->slotMenuResult (5, 0, 0); // dismissed
    EXPECT_EQ (changes, 0);
    overlay->slotMenuResult (5, 0, 2);
    EXPECT_EQ (stored (front, "focus_listen"), "0");
    EXPECT_EQ (changes, 1);
}

// Changes a bit of everything (a key moved from one slot to another, a modifier, Enable and the Q
// row's switch) and expects a second overlay, loaded through the same manager, to match the first
// slot by slot.
TEST_F (ShortcutOverlay, AReloadFromTheConfigurationReproducesTheState)
{
    arm ("freq_up");
    overlay->keyPressed (juce::KeyPress ('w'), overlay.get());
    arm ("focus_listen");
    overlay->currentModifiers = [] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); };
    overlay->timerCallback();
    click (overlay->enableArea);
    click (overlay->rowToggleAreas.at (4));

    auto again = makeOverlay();
    ASSERT_EQ (again->rows.size(), overlay->rows.size());
    for (size_t i = 0; i < again->rows.size(); ++i)
    {
        EXPECT_EQ (again->rows[i].enabled, overlay->rows[i].enabled) << i;
        for (size_t j = 0; j < again->rows[i].slots.size(); ++j)
            EXPECT_EQ (again->rows[i].slots[j].keyCode, overlay->rows[i].slots[j].keyCode) << i << "," << j;
    }
    EXPECT_EQ (again->enabled, overlay->enabled);
    EXPECT_EQ (again->visualizeFocus, overlay->visualizeFocus);
    EXPECT_EQ (again->mouseFocus, overlay->mouseFocus);
}

// Three rules are held for each stored text: a usable code is taken as it stands, an unusable one
// falls back to the slot's default, and loading never writes the file. The corrected text reaches
// the store with the next real change, so "abc" loads as W and is stored as "87" after a key is
// typed on another slot.
TEST_F (ShortcutOverlay, StoredKeysAreUsedAsTheyStandAndALoadLeavesTheFileAsItWas)
{
    // Depth up (default W) as an edited or imported file may hold it.
    const struct
    {
        const char* text;
        int code;                // the slot's key after the load
        const char* storedAfter; // after a change on another slot rewrote every slot
    } cases[] = {
        {"32", ' ', "32"},
        {"9", '\t', "9"},
        {"13", '\r', "13"},
        {"27", 27, "27"},
        {"8", 8, "8"},
        {"0", 0, "0"},
        {"", 'W', "87"},
        {"abc", 'W', "87"},
        {"69", 'E', "69"}, // Active keeps E as well
        {"983041", BD_ModifierKeyHandler::shiftKeyCode, "983041"},
        {"119", 'w', "119"}, // a lower-case letter: the panel answers to either case
        {" 75 ", 'K', "75"},
        {"268435578", 0x1000007A, "268435578"}, // an extended (function or cursor) key
        // No key at all: the default.
        {"-5", 'W', "87"},
        {"4.5", 'W', "87"},
        {"1114112", 'W', "87"},
        {"268500000", 'W', "87"},
        {"99999999999999999999", 'W', "87"},
        {"1", 'W', "87"},     // a control character: JUCE reports the key's symbol instead
        {"127", 'W', "87"},   // DEL: JUCE reports Delete as an extended code
        {"55296", 'W', "87"}, // a UTF-16 surrogate
    };

    const auto file = folder.file ("Solvrin.conf");
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        // The conversion is checked by itself first, with W as the fallback, and then through a
        // whole load.
        EXPECT_EQ (BD_ShortcutOverlay::keyCodeFromStoredText (c.text, 'W'), c.code);

        resetConfig();
        folder.storeConfig ("shortcuts", "depth_up", c.text);
        // Without this the load could be served from the tree in memory, and the file's text would
        // not be put to the test.
        TempDataFolder::dropStoreTree();
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        overlay = makeOverlay();
        EXPECT_EQ (key ("depth_up"), c.code);
        // Loading does not resolve duplicates: with "69" stored for Depth up, both slots hold E.
        EXPECT_EQ (key ("active"), 'E');
        overlay->applyTo (keys);
        EXPECT_EQ (keys.getBindingKeyCode ("depth_up"), c.code);

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after == before) << "the load rewrote the file:\n" << after.toString();

        // Assigning J (74) to Q up writes all slots, and with them Depth up's text in its plain
        // form: " 75 " becomes "75".
        arm ("q_up");
        overlay->keyPressed (juce::KeyPress ('j'), overlay.get());
        EXPECT_EQ (stored (front, "q_up"), "74");
        EXPECT_EQ (stored (front, "depth_up"), c.storedAfter);
    }
}

TEST_F (ShortcutOverlay, AResetMayLeaveAKeyOnTwoSlotsWhichTheNextLoadKeepsAndThePanelAnswersOnce)
{
    // D typed on Freq up takes it from Delta; Delta's reset gives it back
    // without taking it from Freq up.
    arm ("freq_up");
    overlay->keyPressed (juce::KeyPress ('d'), overlay.get());
    EXPECT_EQ (key ("delta"), 0);
    // Item 1 on row 1, slot 0 resets Delta to D while Freq up still holds it.
    overlay->slotMenuResult (1, 0, 1);
    EXPECT_EQ (key ("delta"), 'D');
    EXPECT_EQ (key ("freq_up"), 'D');
    EXPECT_EQ (stored (front, "delta"), "68");
    EXPECT_EQ (stored (front, "freq_up"), "68");

    // The next load (from the file) keeps both, and leaves the file as it was.
    TempDataFolder::dropStoreTree();
    const auto file = folder.file ("Solvrin.conf");
    juce::MemoryBlock before, after;
    ASSERT_TRUE (file.loadFileAsData (before));
    overlay = makeOverlay();
    EXPECT_EQ (key ("delta"), 'D');
    EXPECT_EQ (key ("freq_up"), 'D');
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before);

    // A change elsewhere stores both as they are.
    arm ("q_up");
    overlay->keyPressed (juce::KeyPress ('j'), overlay.get());
    EXPECT_EQ (stored (front, "delta"), "68");
    EXPECT_EQ (stored (front, "freq_up"), "68");

    // The panel answers D with its first binding: Delta's toggle, not Freq's step.
    overlay->applyTo (keys);
    keys.enabled = true; // as if Enable were on
    EXPECT_EQ (keys.getBindingKeyCode ("delta"), 'D');
    EXPECT_EQ (keys.getBindingKeyCode ("freq_up"), 'D');
    // Both values are taken before the press, so the test can tell which of the two bindings
    // answered.
    const double delta = value (BDP.delta), freq = value (BDP.freq);
    EXPECT_TRUE (press ('d'));
    releaseAll();
    EXPECT_NE (value (BDP.delta), delta);
    EXPECT_EQ (value (BDP.freq), freq);
}

// The two kinds of switch read unknown text in opposite ways: a row is off for "0" alone, while
// Mouse Focus is on for "1" alone. So "no" leaves the row on and Mouse Focus off.
TEST_F (ShortcutOverlay, RowSwitchAndSwitchTextsAreReadExactly)
{
    const struct
    {
        const char* text;
        bool rowOn, switchOn;
    } cases[] = {{"0", false, false}, {"1", true, true}, {"", true, false}, {"no", true, false}, {"yes", true, false}};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        resetConfig();
        front.setConfigValue ("shortcuts", "q_down_enabled", c.text);
        front.setConfigValue ("shortcuts", "mouse_focus", c.text);
        overlay = makeOverlay();
        EXPECT_EQ (overlay->rows[4].enabled, c.rowOn);
        EXPECT_EQ (overlay->mouseFocus, c.switchOn);
    }
}

// This overlay has no parameter manager, size or paint. Loading and assigning must cope with that:
// the slot still takes K and the change is still reported once, so a listener can pass it on to
// the panel.
TEST_F (ShortcutOverlay, WithoutAConfigurationChangesStillReachThePanel)
{
    BD_ShortcutOverlay bare;
    bare.addProductRows();
    bare.loadAll();
    int calls = 0;
    bare.onChange = [&calls] { ++calls; };
    bare.selectSlot (0, 0);
    bare.assignKey ('K');
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (bare.rows[0].slots[0].keyCode, 'K');
    EXPECT_FALSE (bare.isShiftTakenByShortcut());
}

TEST_F (ShortcutOverlay, PaintsItsRowsAndSlotsAtEveryScale)
{
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE (scale);
        overlay = makeOverlay (scale);
        // State and keys are written straight into the fields, past the store and onChange,
        // because just the painting is looked at here. The picture gets a row switched off and an
        // armed slot besides the named keys.
        overlay->enabled = true;
        overlay->rows[3].enabled = false;
        overlay->selectSlot (2, 1);
        // Keys that type nothing visible, by name: to look at in the picture.
        overlay->rows[0].slots[0].keyCode = ' ';
        overlay->rows[1].slots[0].keyCode = '\r';
        overlay->rows[4].slots[0].keyCode = 8;
        overlay->rows[4].slots[1].keyCode = '\t';
        overlay->rows[5].slots[0].keyCode = 27;
        // Painted again after the fields changed, so the areas checked below belong to this
        // picture.
        const auto image = render (*overlay);

        EXPECT_EQ (overlay->getWidth(), (int) (280 * scale));
        EXPECT_EQ (overlay->getHeight(), (int) (350 * scale));
        // Active, Delta and Focus Listen have one slot each, and Depth, Freq and Q two each: 3 + 6
        // = 9 slots in 6 rows.
        ASSERT_EQ (overlay->slotAreas.size(), 9u);
        ASSERT_EQ (overlay->rowToggleAreas.size(), 6u);

        // Every slot lies inside the overlay, right of the labels and left of the row switches.
        for (auto& [index, area] : overlay->slotAreas)
        {
            EXPECT_TRUE (overlay->getLocalBounds().contains (area));
            EXPECT_LT (area.getRight(), overlay->rowToggleAreas.at (index.first).getX());
            // The labels take 55 % of the width inside the padding: at scale 1 that is 0.55 * (280
            // - 28) = 138.6, cut to 138, and slots start to the right of it.
            EXPECT_GT (area.getX(), (int) (0.55f * (float) (overlay->getWidth() - 28 * scale)));
        }
        // The two Depth slots side by side, a gap apart.
        EXPECT_EQ (overlay->slotAreas.at ({2, 1}).getX() - overlay->slotAreas.at ({2, 0}).getRight(),
                   (int) (4 * scale));
        // The last row and the text below it fit.
        EXPECT_LT (overlay->rowToggleAreas.at (5).getBottom(), overlay->getHeight() - (int) (60 * scale));

        // The background is the theme's menu colour.
        EXPECT_EQ (image.getPixelAt (2, 2), look.menuBackgroundColour);

        writePng (image, "shortcut_overlay_scale_" + juce::String (scale) + ".png");
    }
}

// Paints into a recorder instead of an image, so that the drawn text, its position and its font
// can be compared. A key without a name of its own, such as F5, shows the same "-" as an empty
// slot.
TEST_F (ShortcutOverlay, EverySlotNamesItsKeyInFullInsideItsBoxAtEveryScale)
{
    using H = BD_ModifierKeyHandler;
    const struct
    {
        int code;
        const char* caption;
    } cases[] = {
        {' ', "Space"},        {'\t', "Tab"},  {'\r', "Return"},          {27, "Esc"},
        {8, "Backspace"},      {'w', "W"},     {'7', "7"},                {'*', "*"},
        {H::shiftKeyCode, "Shift"}, {H::altKeyCode, "Alt"}, {juce::KeyPress::F5Key, "-"}, {0, "-"},
    };

    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        overlay = makeOverlay (scale);
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.caption) + " at scale " + juce::String (scale));
            EXPECT_EQ (H::keyCodeToDisplayString (c.code), c.caption);

            overlay->rows[2].slots[1].keyCode = c.code; // Depth up
            RecordingGraphicsContext recorder;
            {
                juce::Graphics g (recorder);
                overlay->paint (g);
            }
            const auto box = overlay->slotAreas.at ({2, 1}).toFloat();
            juce::String caption;
            float height = 0.0f;
            // Gathers the text drawn over the Depth up box and joins it, since a caption may
            // arrive in several pieces. Text of other rows is skipped. If nothing was drawn there,
            // the caption stays empty and the height 0, and both checks below fail.
            for (auto& op : recorder.opsOfKind (RecordingGraphicsContext::Kind::text))
            {
                if (! op.bounds.intersects (box))
                    continue;
                caption += op.text;
                height = op.font.getHeight();
                // The run starts inside the box, its baseline too (the
                // recorder only estimates each glyph's width).
                EXPECT_TRUE (box.contains (op.start)) << op.start.toString() << " in " << box.toString();
            }
            EXPECT_EQ (caption, c.caption) << "drawn: " << recorder.allText();
            // Small enough to fit, large enough to read.
            EXPECT_GE (height, 9.0f * scale);
        }
    }
}
