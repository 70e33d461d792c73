#include "KeyRig.h"

#include "BD_ShortcutOverlay.h"

namespace
{
juce::String stored (UberParamManager& front, const juce::String& key)
{
    juce::String out;
    return front.getConfigValue ("shortcuts", key, out) ? out : juce::String ("<absent>");
}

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
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

/** The overlay of the product editor on a real processor's configuration, painted once so its areas exist. */
struct ShortcutOverlay : KeyRig
{
    BD_LookAndFeel look;
    std::unique_ptr<BD_ShortcutOverlay> overlay;
    int changes = 0;

    void SetUp() override
    {
        KeyRig::SetUp();
        overlay = makeOverlay();
    }

    void TearDown() override { overlay.reset(); }

    /** An empty configuration: the file gone and the process-wide tree dropped. */
    void resetConfig()
    {
        folder.file ("Solvrin.conf").deleteFile();
        TempDataFolder::dropStoreTree();
    }

    std::unique_ptr<BD_ShortcutOverlay> makeOverlay (float scale = 1.0f)
    {
        auto o = std::make_unique<BD_ShortcutOverlay>();
        o->paramManager = &front;
        o->addProductRows();
        o->loadAll();
        o->onChange = [this] { ++changes; };
        o->currentModifiers = [] { return juce::ModifierKeys(); };
        look.setScale (scale);
        o->themeLookAndFeel = &look;
        o->scale = scale;
        o->setSize ((int) (280 * scale), (int) ((30 * (int) o->rows.size() + 170) * scale));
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

    void arm (const juce::String& id)
    {
        int row = -1;
        const int slot = slotIndexOf (*overlay, id, row);
        ASSERT_GE (slot, 0) << id;
        overlay->selectSlot (row, slot);
        ASSERT_TRUE (overlay->hasSelection());
    }

    int key (const juce::String& id)
    {
        int row = -1;
        const int slot = slotIndexOf (*overlay, id, row);
        return overlay->rows[(size_t) row].slots[(size_t) slot].keyCode;
    }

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
    EXPECT_EQ (overlay->rows[2].enabledKey, "depth_down_enabled");
    EXPECT_FALSE (overlay->enabled);
    EXPECT_TRUE (overlay->visualizeFocus);
    EXPECT_TRUE (overlay->mouseFocus);

    // Applied to the panel, nothing acts until Enable is switched on.
    keys.enabled = true;
    overlay->applyTo (keys);
    EXPECT_FALSE (keys.enabled);
    set (BDP.depth, 3.0);
    EXPECT_FALSE (press ('w'));
    EXPECT_EQ (value (BDP.depth), 3.0);
}

TEST_F (ShortcutOverlay, AKeyIsNeverOnTwoSlotsWhateverCaseTheSystemReports)
{
    for (int reported : {'W', 'w'}) // X11 reports the letter in lower case
    {
        SCOPED_TRACE (reported);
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
        EXPECT_EQ (changes, 1);

        overlay->applyTo (keys);
        keys.enabled = true; // as if Enable were on
        set (BDP.depth, 5.0);
        const double freq = value (BDP.freq);
        press ('w');
        releaseAll();
        EXPECT_EQ (value (BDP.depth), 5.0);
        EXPECT_GT (value (BDP.freq), freq);
    }
}

TEST_F (ShortcutOverlay, ArmedSlotKeysClearRefuseOrAssign)
{
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool assigns;
        juce::String storedDepthUp; // after the key
        bool staysArmed;
    };
    const Case cases[] = {
        {"backspace clears", juce::KeyPress (juce::KeyPress::backspaceKey), true, "0", false},
        {"delete clears", juce::KeyPress (juce::KeyPress::deleteKey), true, "0", false},
        {"escape leaves it", juce::KeyPress (juce::KeyPress::escapeKey), false, "<absent>", false},
        {"ctrl+k refused", juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0), false, "<absent>", true},
        {"tab refused", juce::KeyPress (juce::KeyPress::tabKey), false, "<absent>", true},
        {"return refused", juce::KeyPress (juce::KeyPress::returnKey), false, "<absent>", true},
        {"alt+k assigns K", juce::KeyPress ('k', juce::ModifierKeys::altModifier, 0), true, "75", false},
        {"F5 assigns its code", juce::KeyPress (juce::KeyPress::F5Key), true,
         juce::String (juce::KeyPress::F5Key), false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetConfig();
        overlay = makeOverlay();
        changes = 0;

        arm ("depth_up");
        EXPECT_TRUE (overlay->keyPressed (c.key, overlay.get()));
        EXPECT_EQ (stored (front, "depth_up"), c.storedDepthUp);
        EXPECT_EQ (changes, c.assigns ? 1 : 0);
        EXPECT_EQ (overlay->hasSelection(), c.staysArmed);
        EXPECT_EQ (overlay->isTimerRunning(), c.staysArmed);
    }

    // Nothing armed: keys go elsewhere.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('w'), overlay.get()));
}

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
        overlay->timerCallback();
        EXPECT_EQ (stored (front, "focus_listen"), c.stored);
    }

    // Shift binds and is shown by name.
    EXPECT_EQ (BD_ModifierKeyHandler::keyCodeToDisplayString (BD_ModifierKeyHandler::shiftKeyCode), "Shift");
}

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
    EXPECT_FALSE (keys.isBindingEnabled ("depth_up"));
    EXPECT_FALSE (keys.isBindingEnabled ("depth_down"));
    EXPECT_TRUE (keys.isBindingEnabled ("freq_up"));

    keys.mouseOver = false; // Mouse Focus is off now
    set (BDP.depth, 4.0);
    press ('w');
    press ('q');
    EXPECT_EQ (value (BDP.depth), 4.0);
}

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

TEST_F (ShortcutOverlay, StoredKeyTextsOutsideTheUsableCodesMeanTheDefault)
{
    const struct
    {
        const char* text;
        int code;
    } cases[] = {
        {"", 'W'},         {"0", 0},          {"87", 'W'},           {"119", 'W'}, // an older lower-case store
        {"75", 'K'},       {"983041", 0xF0001}, {"268435578", 0x1000007A},         // an extended (function) key
        {"abc", 'W'},      {"-5", 'W'},       {"1114112", 'W'},      {"268500000", 'W'},
        {"99999999999999999999", 'W'}, {"4.5", 'W'}, {" 75 ", 'K'}, // no other slot has K
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (BD_ShortcutOverlay::keyCodeFromStoredText (c.text, 'W'), c.code);

        resetConfig();
        front.setConfigValue ("shortcuts", "depth_up", c.text);
        overlay = makeOverlay();
        EXPECT_EQ (key ("depth_up"), c.code);
    }
}

TEST_F (ShortcutOverlay, AStoredCodeIsTakenAsTheSameKeyTypedOnTheSlotWouldBe)
{
    // Each code both ways: typed on the armed Depth-up slot (default W), and
    // stored for that slot by an edited or imported file. Keys the overlay
    // refuses or that only cancel stay off the slot either way, so no slot is
    // left with a key that the panel cannot show.
    const struct
    {
        const char* what;
        int code;
        int key; // of the slot afterwards
    } cases[] = {
        { "backspace clears", juce::KeyPress::backspaceKey, 0 },
        { "delete clears", juce::KeyPress::deleteKey, 0 },
        { "escape leaves the default", juce::KeyPress::escapeKey, 'W' },
        { "tab refused", juce::KeyPress::tabKey, 'W' },
        { "return refused", juce::KeyPress::returnKey, 'W' },
        { "space refused", juce::KeyPress::spaceKey, 'W' },
        { "a control character refused", 1, 'W' },
        { "DEL refused", 127, 'W' },
        { "a letter", 'K', 'K' },
        { "a lower-case letter", 'k', 'K' },
        { "a digit", '7', '7' },
        { "a function key", juce::KeyPress::F5Key, juce::KeyPress::F5Key },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetConfig();
        overlay = makeOverlay();
        arm ("depth_up");
        overlay->keyPressed (juce::KeyPress (c.code), overlay.get());
        EXPECT_EQ (key ("depth_up"), c.key) << "typed";

        resetConfig();
        front.setConfigValue ("shortcuts", "depth_up", juce::String (c.code));
        overlay = makeOverlay();
        EXPECT_EQ (key ("depth_up"), c.key) << "stored";
        EXPECT_NE (BD_ModifierKeyHandler::keyCodeToDisplayString (key ("depth_up")).trim(), "");
    }
}

TEST_F (ShortcutOverlay, AKeyStoredForSeveralSlotsStaysOnOne)
{
    // The slot whose default the key is keeps it (a reset to the default is
    // how the overlay itself puts a key on two slots), else the first slot in
    // row order; the others are left without a key, as an assignment leaves them.
    const juce::StringArray ids { "active", "delta", "depth_down", "depth_up", "freq_down",
                                  "freq_up", "q_down", "q_up", "focus_listen" };
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<int> keys; // in the order of ids
    } cases[] = {
        { "E on all nine slots",
          { { "active", "69" }, { "delta", "69" }, { "depth_down", "69" }, { "depth_up", "69" }, { "freq_down", "69" },
            { "freq_up", "69" }, { "q_down", "69" }, { "q_up", "69" }, { "focus_listen", "69" } },
          { 'E', 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Alt given to Active, Focus Listen reset to Alt",
          { { "active", "983042" }, { "focus_listen", "983042" } },
          { 0, 'D', 'Q', 'W', 'Y', 'X', 'A', 'S', BD_ModifierKeyHandler::altKeyCode } },
        { "Freq up on A, Q down at its default A", { { "freq_up", "65" } }, { 'E', 'D', 'Q', 'W', 'Y', 0, 'A', 'S', 0xF0002 } },
        { "X on three slots, one of them its own", { { "depth_up", "88" }, { "freq_down", "120" } },
          { 'E', 'D', 'Q', 0, 0, 'X', 'A', 'S', 0xF0002 } },
        { "K on two slots, neither its own", { { "depth_up", "75" }, { "q_up", "107" } },
          { 'E', 'D', 'Q', 'K', 'Y', 'X', 'A', 0, 0xF0002 } },
        { "keys swapped: no key twice", { { "active", "68" }, { "delta", "69" }, { "depth_down", "87" }, { "depth_up", "81" } },
          { 'D', 'E', 'W', 'Q', 'Y', 'X', 'A', 'S', 0xF0002 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetConfig();
        for (auto& [id, text] : c.stored)
            front.setConfigValue ("shortcuts", id, text);
        overlay = makeOverlay();

        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ (key (ids[i]), c.keys[(size_t) i]) << ids[i];

        // The panel gets the same keys.
        overlay->applyTo (keys);
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ (keys.getBindingKeyCode (ids[i]), c.keys[(size_t) i]) << ids[i];
    }

    // One press of E then drives Active alone.
    resetConfig();
    for (auto& id : ids)
        front.setConfigValue ("shortcuts", id, "69");
    overlay = makeOverlay();
    overlay->applyTo (keys);
    keys.enabled = true;
    set (BDP.depth, 5.0);
    const double active = value (BDP.active), delta = value (BDP.delta), depth = value (BDP.depth);
    press ('e');
    releaseAll();
    EXPECT_NE (value (BDP.active), active);
    EXPECT_EQ (value (BDP.delta), delta);
    EXPECT_EQ (value (BDP.depth), depth);
}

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
        overlay->enabled = true;
        overlay->rows[3].enabled = false;
        overlay->selectSlot (2, 1);
        const auto image = render (*overlay);

        EXPECT_EQ (overlay->getWidth(), (int) (280 * scale));
        EXPECT_EQ (overlay->getHeight(), (int) (350 * scale));
        ASSERT_EQ (overlay->slotAreas.size(), 9u);
        ASSERT_EQ (overlay->rowToggleAreas.size(), 6u);

        // Every slot lies inside the overlay, right of the labels and left of the row switches.
        for (auto& [index, area] : overlay->slotAreas)
        {
            EXPECT_TRUE (overlay->getLocalBounds().contains (area));
            EXPECT_LT (area.getRight(), overlay->rowToggleAreas.at (index.first).getX());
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
