/*
 * Lets the user rebind keyboard shortcuts and draws the panel for it. Rows of slots come from
 * addRow and take their keys from the configuration; paint draws them and records where each
 * switch, row toggle and slot lies, and mouseDown looks clicks up in those rectangles, so hit
 * testing follows the last paint. A left click arms a slot through selectSlot, after which
 * keyPressed or the modifier timer ends in assignKey, which stores and reports the change. The
 * selected row and slot are the shared state: both are -1 while nothing is armed, and the timer is
 * stopped whenever they are reset.
 */
#include "BD_ShortcutOverlay.h"

#include "BD_ModifierKeyHandler.h"
#include "BD_Palette.h"
#include "UberParamManager.h"

#include <cmath>

namespace
{
constexpr int modifierPollMs = 33;

const char* const introText = "Shortcuts work great in combination with mouse adjustments. With both hands on the "
                              "keyboard, you can quickly tune parameters without reaching for the mouse. Enable "
                              "\"Show Focus\" to see when shortcuts are active.";

/** A check box of the overlay: outline, and a filled inner square when on. */
void drawCheckBox (juce::Graphics& g, juce::Rectangle<int> box, bool on, juce::Colour accent, float s, float f)
{
    // The outline scales with f, but corner radius and inset scale with s. With s = 1, a 14 pixel
    // box is inset by 2 on each side, which leaves a 10 pixel filled square.
    const auto colour = on ? accent : BD::WHITE_DARK.colour();
    g.setColour (colour);
    g.drawRoundedRectangle (box.toFloat(), 2.0f * s, 1.5f * f);
    if (on)
        g.fillRoundedRectangle (box.reduced ((int) (2.0f * s)).toFloat(), s);
}

/** A slot's caption, centred in its box. A key name wider than the box
    ("Return", "Backspace") is set smaller, down to 10 design pixels, and then
    narrowed, instead of being cut short behind an ellipsis. */
void drawSlotCaption (juce::Graphics& g, const juce::String& caption, juce::Rectangle<int> box, float f)
{
    const auto area = box.reduced ((int) (2.0f * f), 0);
    auto font = juce::Font (14.0f * f);
    const float width = font.getStringWidthFloat (caption);
    // With f = 1 a 36 pixel slot leaves 32 for text. A caption 40 wide at height 14 is set at 14 *
    // 32 / 40 = 11.2; one 50 wide would need 8.96, so it stops at 10 and drawFittedText squeezes
    // the rest, down to 0.7 of its width.
    if (width > (float) area.getWidth())
        font = font.withHeight (juce::jmax (10.0f * f, font.getHeight() * (float) area.getWidth() / width));

    g.setFont (font);
    g.drawFittedText (caption, area, juce::Justification::centred, 1, 0.7f);
}
} // namespace

// The overlay is its own key listener, so keys reach the two-argument keyPressed. It must want
// keyboard focus, or the grab in selectSlot would have no effect.
BD_ShortcutOverlay::BD_ShortcutOverlay()
{
    setWantsKeyboardFocus (true);
    addKeyListener (this);
}

BD_ShortcutOverlay::~BD_ShortcutOverlay()
{
    stopTimer();
    removeKeyListener (this);
}

//==============================================================================
bool BD_ShortcutOverlay::readConfig (const juce::String& key, juce::String& out) const
{
    return paramManager != nullptr && paramManager->getConfigValue (section, key, out);
}

// Accepts plain digits within surrounding blanks: " 69 " is read as 69, while "-5", "E" and "6.9"
// give the default.
int BD_ShortcutOverlay::keyCodeFromStoredText (const juce::String& text, int defaultKey)
{
    const auto t = text.trim();
    if (t.isEmpty() || t.length() > 12 || !t.containsOnly ("0123456789"))
        return defaultKey;

    // Twelve digits at most fit a 64-bit integer without overflow. The code is narrowed to int
    // after isUsableKeyCode has accepted the wide value, so a large number cannot wrap into
    // another key.
    const auto code = t.getLargeIntValue();
    return BD_ModifierKeyHandler::isUsableKeyCode (code) ? (int) code : defaultKey;
}

// Set paramManager before adding rows, or call loadAll afterwards; otherwise the slots stay on
// their defaults. Rows are appended, so adding the same row twice shows it twice.
void BD_ShortcutOverlay::addRow (const juce::String& label, std::initializer_list<std::pair<juce::String, int>> slots)
{
    RowDef row;
    row.label = label;

    for (auto& [id, defaultKey] : slots)
    {
        SlotDef slot;
        slot.id = id;
        slot.defaultKey = defaultKey;
        slot.keyCode = defaultKey;
        juce::String stored;
        if (readConfig (id, stored))
            slot.keyCode = keyCodeFromStoredText (stored, defaultKey);
        row.slots.push_back (slot);
    }

    // The row's switch is stored under its first slot's id: the Depth row uses
    // "depth_down_enabled". Reordering the slots of a row would therefore lose its stored switch.
    // A row without slots has no such key and its switch is not stored.
    if (!row.slots.empty())
        row.enabledKey = row.slots.front().id + "_enabled";

    juce::String stored;
    // Any stored text but "0" means on, and a missing entry keeps the row on.
    if (row.enabledKey.isNotEmpty() && readConfig (row.enabledKey, stored))
        row.enabled = stored != "0";

    rows.push_back (row);
}

// The ids serve both as configuration keys and as binding names in applyTo, so renaming one
// abandons the key a user has stored and must be matched in the handler.
void BD_ShortcutOverlay::addProductRows()
{
    addRow ("Active", {{"active", 'E'}});
    addRow ("Delta", {{"delta", 'D'}});
    addRow ("Depth", {{"depth_down", 'Q'}, {"depth_up", 'W'}});
    addRow ("Freq", {{"freq_down", 'Y'}, {"freq_up", 'X'}});
    addRow ("Q", {{"q_down", 'A'}, {"q_up", 'S'}});
    addRow ("Focus Listen", {{"focus_listen", BD_ModifierKeyHandler::altKeyCode}});
}

// Refreshes the existing rows without saving, repainting or calling onChange, so a caller who
// needs the panel to follow must use applyTo itself.
void BD_ShortcutOverlay::loadAll()
{
    if (paramManager == nullptr)
        return;

    juce::String stored;
    for (auto& row : rows)
    {
        // A slot with no stored entry goes back to its default, dropping whatever key it held. Row
        // switches and the three general switches differ: without an entry they keep their present
        // value.
        for (auto& slot : row.slots)
            slot.keyCode = readConfig (slot.id, stored) ? keyCodeFromStoredText (stored, slot.defaultKey)
                                                        : slot.defaultKey;

        if (row.enabledKey.isNotEmpty() && readConfig (row.enabledKey, stored))
            row.enabled = stored != "0";
    }

    // These three are on for exactly "1"; any other stored text turns them off, unlike the row
    // switches, where any text but "0" is on.
    if (readConfig ("enabled", stored))
        enabled = stored == "1";
    if (readConfig ("visualize_focus", stored))
        visualizeFocus = stored == "1";
    if (readConfig ("mouse_focus", stored))
        mouseFocus = stored == "1";
}

void BD_ShortcutOverlay::saveAll()
{
    if (paramManager == nullptr)
        return;

    // Every key and switch of the overlay, chosen together: they go to the
    // file in one write on the file write queue.
    for (auto& row : rows)
    {
        // Codes are written as decimal numbers, 'E' as "69", which is the form
        // keyCodeFromStoredText reads back. A cleared slot is written as "0" rather than left out,
        // since a missing entry would bring the default back at the next load.
        for (auto& slot : row.slots)
            paramManager->setConfigValue (section, slot.id, juce::String (slot.keyCode));
        if (row.enabledKey.isNotEmpty())
            paramManager->setConfigValue (section, row.enabledKey, row.enabled ? "1" : "0");
    }
}

void BD_ShortcutOverlay::storeSwitch (const char* key, bool value)
{
    if (paramManager != nullptr)
        paramManager->setConfigValue (section, key, value ? "1" : "0");
}

// Callers store the new value first, so a listener that reads the configuration from onChange
// finds it there. An empty onChange must be skipped, as calling an empty std::function throws.
void BD_ShortcutOverlay::changed()
{
    if (onChange)
        onChange();
    repaint();
}

//==============================================================================
bool BD_ShortcutOverlay::hasSelection() const noexcept
{
    // The row index is checked before it is used to reach the row's slots, so stale or negative
    // indices give false instead of an access outside the vectors.
    return selectedRow >= 0 && selectedRow < (int) rows.size() && selectedSlot >= 0
           && selectedSlot < (int) rows[(size_t) selectedRow].slots.size();
}

void BD_ShortcutOverlay::selectSlot (int row, int slot)
{
    // The indices are stored before they are checked because hasSelection reads the members. If
    // they turn out to be outside the rows, both go back to -1, so no half-valid selection
    // remains.
    selectedRow = row;
    selectedSlot = slot;

    if (hasSelection())
    {
        // Focus brings ordinary keys to keyPressed. Shift or Alt held alone is picked up by
        // polling instead, hence the timer, which runs while a slot is armed.
        grabKeyboardFocus();
        startTimer (modifierPollMs);
    }
    else
    {
        selectedRow = selectedSlot = -1;
        stopTimer();
    }
    repaint();
}

// Disarms without saving or reporting, as no key has changed. Escape, a click on empty space and
// the opening of a slot menu end here.
void BD_ShortcutOverlay::clearSelection()
{
    selectedRow = selectedSlot = -1;
    stopTimer();
    repaint();
}

void BD_ShortcutOverlay::assignKey (int code)
{
    if (!hasSelection())
        return;

    // Both sides of the comparison below are normalised, because a stored code is kept as it
    // stands and could otherwise name the same key in another form.
    code = BD_ModifierKeyHandler::normaliseKeyCode (code);

    // With the Delta slot armed, pressing E sets the Active slot from 69 to 0, and Delta then
    // takes 69. A code of 0 skips the search, as clearing a slot takes no key from others.
    if (code > 0)
        for (auto& row : rows)
            for (auto& slot : row.slots)
                if (BD_ModifierKeyHandler::normaliseKeyCode (slot.keyCode) == code)
                    slot.keyCode = 0;

    // This must follow the loop: if the armed slot already held the key, the loop has just emptied
    // it, and this line gives the key back.
    rows[(size_t) selectedRow].slots[(size_t) selectedSlot].keyCode = code;
    // Disarmed before saving and reporting, so that onChange sees a finished change and a Shift
    // still held down is not assigned again at the next tick.
    selectedRow = selectedSlot = -1;
    stopTimer();

    saveAll();
    changed();
}

//==============================================================================
juce::PopupMenu BD_ShortcutOverlay::createSlotMenu (int row, int slot)
{
    juce::PopupMenu menu;
    menuLookAndFeel.setScale (scale);
    // The menu is returned and shown later, so it refers to a look and feel held as a member; a
    // local one would be gone by then.
    menu.setLookAndFeel (&menuLookAndFeel);

    int defaultKey = 0;
    if (row >= 0 && row < (int) rows.size() && slot >= 0 && slot < (int) rows[(size_t) row].slots.size())
        defaultKey = rows[(size_t) row].slots[(size_t) slot].defaultKey;

    // The item numbers 1 and 2 are what slotMenuResult tests, so both places must change together.
    menu.addItem (1, "Reset to Default (" + BD_ModifierKeyHandler::keyCodeToDisplayString (defaultKey) + ")");
    menu.addItem (2, "Clear");
    return menu;
}

void BD_ShortcutOverlay::slotMenuResult (int row, int slot, int result)
{
    // A menu closed without a choice reports 0 and changes nothing.
    if (result != 1 && result != 2)
        return;
    // The answer arrives some time after the click, so the indices are checked again against the
    // rows as they are now.
    if (row < 0 || row >= (int) rows.size() || slot < 0 || slot >= (int) rows[(size_t) row].slots.size())
        return;

    auto& s = rows[(size_t) row].slots[(size_t) slot];
    // Unlike assignKey, a reset does not look for other slots holding the same key: if E has been
    // moved to Delta, resetting Active leaves 69 on both.
    s.keyCode = result == 1 ? s.defaultKey : 0;
    saveAll();
    changed();
}

//==============================================================================
void BD_ShortcutOverlay::applyTo (BD_ModifierKeyHandler& handler) const
{
    for (auto& row : rows)
    {
        for (auto& slot : row.slots)
        {
            // The key is handed over even when its row is off; the row's switch travels
            // separately, so turning a row back on needs no new key.
            handler.setBindingKeyCode (slot.id, slot.keyCode);

            // The first row containing the id decides. Should an id appear in two rows, both
            // passes use the first row's switch, whereas the key set last stays in the handler.
            bool rowOn = true;
            for (auto& r : rows)
            {
                const auto has = std::any_of (r.slots.begin(), r.slots.end(),
                                              [&slot] (const SlotDef& d) { return d.id == slot.id; });
                if (has)
                {
                    rowOn = r.enabled;
                    break;
                }
            }
            handler.setBindingEnabled (slot.id, rowOn);
        }
    }

    handler.enabled = enabled;
    handler.requireMouseOver = mouseFocus;
}

bool BD_ShortcutOverlay::isShiftTakenByShortcut() const
{
    for (auto& row : rows)
        for (auto& slot : row.slots)
            if (slot.id == "focus_lf")
                return row.enabled && slot.keyCode == BD_ModifierKeyHandler::shiftKeyCode;
    return false;
}

//==============================================================================
bool BD_ShortcutOverlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // With nothing armed the key is left for other handlers. While a slot is armed, every path
    // below returns true, so the pressed key does not also trigger something else.
    if (!hasSelection())
        return false;

    const int code = key.getKeyCode();

    // Tested ahead of the Ctrl check, so these keys clear the slot, and Escape cancels, whichever
    // modifiers are held.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        assignKey (0);
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        clearSelection();
        return true;
    }

    // Ctrl goes with commands, and Tab and Return move on in a dialog: none of
    // them becomes a slot's key, and the slot stays armed for the next key.
    if (key.getModifiers().isCtrlDown() || code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey)
        return true;

    // Any other key, Space included; Alt with a key counts as the key alone.
    assignKey (code);
    return true;
}

void BD_ShortcutOverlay::timerCallback()
{
    // The rows are public and may shrink while a slot is armed; the timer then ends itself.
    if (!hasSelection())
    {
        stopTimer();
        return;
    }

    const auto mods = currentModifiers ? currentModifiers() : juce::ModifierKeys();

    // Exactly one modifier must be down. Shift and Alt together, or either with Ctrl, assign
    // nothing, and polling goes on until one is held alone or the slot is disarmed.
    if (mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        assignKey (BD_ModifierKeyHandler::shiftKeyCode);
    else if (mods.isAltDown() && !mods.isCtrlDown() && !mods.isShiftDown())
        assignKey (BD_ModifierKeyHandler::altKeyCode);
}

//==============================================================================
void BD_ShortcutOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Areas are tried in order: general switches, row toggles, slots. The first hit ends the
    // search, and a click outside them all disarms. Before the first paint the areas are empty.
    // Flipping a switch leaves an armed slot armed.
    const auto pos = e.getPosition();

    const auto flip = [this] (bool& value, const char* key)
    {
        value = !value;
        storeSwitch (key, value);
        changed();
    };

    if (enableArea.contains (pos))
        return flip (enabled, "enabled");
    if (showFocusArea.contains (pos))
        return flip (visualizeFocus, "visualize_focus");
    if (mouseFocusArea.contains (pos))
        return flip (mouseFocus, "mouse_focus");

    for (auto& [row, area] : rowToggleAreas)
    {
        if (!area.contains (pos) || row < 0 || row >= (int) rows.size())
            continue;
        auto& r = rows[(size_t) row];
        r.enabled = !r.enabled;
        // Just this row's switch is written here; keys have not changed, so saveAll is not needed.
        if (paramManager != nullptr && r.enabledKey.isNotEmpty())
            paramManager->setConfigValue (section, r.enabledKey, r.enabled ? "1" : "0");
        changed();
        return;
    }

    for (auto& [key, area] : slotAreas)
    {
        if (!area.contains (pos))
            continue;

        // Copied into plain integers because the menu's callback runs later, when a repaint may
        // have cleared and refilled slotAreas.
        const int row = key.first, slot = key.second;

        if (e.mods.isRightButtonDown())
        {
            juce::PopupMenu::dismissAllActiveMenus();
            auto menu = createSlotMenu (row, slot);
            // Disarmed before the menu opens, so that a modifier held while it is showing cannot
            // be assigned by the timer.
            clearSelection();

            // The menu is asynchronous and can outlast the overlay; the safe pointer turns null on
            // deletion and the result is then dropped.
            juce::Component::SafePointer<BD_ShortcutOverlay> safe (this);
            // Slot areas are relative to the overlay, while the menu expects a screen area, hence
            // the added screen position.
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area + getScreenPosition()),
                                [safe, row, slot] (int result)
                                {
                                    if (auto* overlay = safe.getComponent())
                                        overlay->slotMenuResult (row, slot, result);
                                });
        }
        else
        {
            selectSlot (row, slot);
        }
        return;
    }

    clearSelection();
}

//==============================================================================
void BD_ShortcutOverlay::paint (juce::Graphics& g)
{
    if (themeLookAndFeel == nullptr)
        return;

    auto& lf = *themeLookAndFeel;
    // Two scales are in play: f sizes text, rows and slots, s sizes most of the small gaps. With f
    // = 1.5, pad is 21 and a row 45 pixels high.
    const float f = lf.getCombinedScale();
    const float s = scale;

    const int pad = (int) (14.0f * f);
    const int rowH = (int) (30.0f * f);
    const int slotW = (int) (36.0f * f);
    const int gap = (int) (4.0f * f);
    const int d2 = (int) (2.0f * s), d4 = (int) (4.0f * s), d6 = (int) (6.0f * s), d8 = (int) (8.0f * s);

    const auto inner = getLocalBounds().reduced (pad);
    const int labelW0 = (int) ((float) inner.getWidth() * 0.55f);
    const auto accent = lf.menuAccentColour;
    const auto highlight = lf.menuHighlightColour;

    g.fillAll (lf.menuBackgroundColour);

    int y = inner.getY();
    // Heights and gaps are capped by this value, so y cannot pass the inner bottom edge; in a
    // window that is too low, later rows shrink to nothing.
    const auto remaining = [&inner, &y] { return juce::jmax (0, inner.getBottom() - y); };
    const auto horizontalLine = [&g, &inner] (int lineY)
    {
        g.setColour (BD::FFT_LINES);
        g.fillRect (inner.getX(), lineY, inner.getWidth(), 1);
    };

    // The three switches, each column as wide as its caption needs (equal
    // thirds would run "Show Focus" into the next check box), the captions a
    // little smaller when even that does not fit.
    const int h0 = juce::jmin (rowH, inner.getHeight());
    const char* const captions[] = {"Enable", "Show Focus", "Mouse Focus"};
    const bool states[] = {enabled, visualizeFocus, mouseFocus};

    auto captionFont = juce::Font (14.0f * f);
    float captionWidths[3] {};
    float needed = 0.0f;
    // Goes from 14 to 11 design pixels in steps of 0.5, which is seven measurements; the limit of
    // eight ends the loop should rounding leave the height just above 11. Leaving by break keeps
    // captionWidths in step with the font used for drawing.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        needed = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            captionWidths[k] = std::ceil (captionFont.getStringWidthFloat (captions[k]));
            needed += (float) (pad + d6) + captionWidths[k] + (k < 2 ? (float) d6 : 0.0f);
        }
        if (needed <= (float) inner.getWidth() || captionFont.getHeight() <= 11.0f * f)
            break;
        captionFont = captionFont.withHeight (captionFont.getHeight() - 0.5f * f);
    }

    // If the captions need 252 of 300 pixels, each column gains 48 / 3 = 16. When they need more
    // than there is, spare is 0 rather than negative.
    const float spare = juce::jmax (0.0f, (float) inner.getWidth() - needed) / 3.0f;
    juce::Rectangle<int>* areas[] = {&enableArea, &showFocusArea, &mouseFocusArea};
    int x0 = inner.getX();
    for (int k = 0; k < 3; ++k)
    {
        // The last column takes what is left up to the right edge, which absorbs the fractions cut
        // off from the first two.
        const int w = k == 2 ? inner.getRight() - x0 : (int) ((float) (pad + 2 * d6) + captionWidths[k] + spare);
        *areas[k] = {x0, y, juce::jmax (0, w), h0};
        x0 += w;
    }

    g.setFont (captionFont);
    for (int k = 0; k < 3; ++k)
    {
        const auto& area = *areas[k];
        const juce::Rectangle<int> box (area.getX(), area.getCentreY() - pad / 2, pad, pad);
        drawCheckBox (g, box, states[k], accent, s, f);
        g.setColour (states[k] ? BD::TEXT_LABEL : BD::WHITE_DARK);
        g.drawText (captions[k], area.getX() + pad + d6, box.getY(), juce::jmax (0, area.getWidth() - pad - d6), pad,
                    juce::Justification::centredLeft, true);
    }

    y += h0;
    y += juce::jmin (remaining(), d8);
    horizontalLine (y);
    y += juce::jmin (remaining(), d4);

    // The rows.
    slotAreas.clear();
    // Both maps are rebuilt on each paint; entries left from removed rows or an older size would
    // still answer clicks.
    rowToggleAreas.clear();

    const int checkW = juce::jmin (pad + d6, inner.getWidth());
    const int labelW = juce::jmin (labelW0, inner.getWidth() - checkW);
    const int slotSpaceX = inner.getX() + labelW;
    const int slotSpaceW = inner.getWidth() - checkW - labelW;

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        const int hi = juce::jmin (rowH, remaining());
        const juce::Rectangle<int> band (inner.getX(), y, inner.getWidth(), hi);

        if (i % 2 == 0)
        {
            g.setColour (BD::BG.brighter (0.05f));
            g.fillRect (band);
        }
        if (i == selectedRow)
        {
            g.setColour (highlight.withAlpha (0.15f));
            g.fillRect (band);
        }

        // The whole cell at the right edge answers clicks, not just the check box drawn in it.
        const juce::Rectangle<int> cell (inner.getRight() - checkW, y, checkW, hi);
        drawCheckBox (g, {cell.getX() + d2, y + (hi - pad) / 2, pad, pad}, row.enabled, accent, s, f);
        rowToggleAreas[i] = cell;

        g.setFont (juce::Font (14.0f * f));
        g.setColour (row.enabled ? BD::TEXT_LABEL : BD::WHITE_DARK);
        g.drawText (row.label, inner.getX() + d6, y, juce::jmax (0, labelW - 2 * d6), hi,
                    juce::Justification::centredLeft, true);

        const int n = (int) row.slots.size();
        const int groupW = n * slotW + juce::jmax (0, n - 1) * gap;
        // Centres the slots between label and check box. With both scales at 1 and 300 pixels
        // inside, the label takes 165 and the check cell 20, leaving 115; two slots need 36 + 4 +
        // 36 = 76, so they start 19 in.
        int x = slotSpaceX + (slotSpaceW - groupW) / 2;

        for (int j = 0; j < n; ++j)
        {
            const auto& slot = row.slots[(size_t) j];
            const juce::Rectangle<int> box (x, y + d2, slotW, rowH - d4);
            const bool selected = i == selectedRow && j == selectedSlot;

            juce::Colour colour;
            juce::String caption;
            if (selected)
            {
                colour = highlight;
                caption = "...";
            }
            else if (slot.keyCode < 1)
            {
                colour = BD::WHITE_DARK;
                caption = "-";
            }
            else
            {
                // A row that is off keeps showing its key, in grey, since the binding is still
                // stored.
                colour = row.enabled ? accent : BD::WHITE_DARK.colour();
                caption = BD_ModifierKeyHandler::keyCodeToDisplayString (slot.keyCode);
            }

            g.setColour (colour);
            g.drawRoundedRectangle (box.toFloat(), 3.0f * f, 1.5f * f);
            drawSlotCaption (g, caption, box, f);
            // The pair of row and slot is what mouseDown hands to selectSlot or the slot menu, so
            // it must match the order in rows.
            slotAreas[{i, j}] = box;
            x += slotW + gap;
        }

        y += hi;
    }

    // The hint and the explanation.
    g.setFont (juce::Font (12.0f * f));
    g.setColour (BD::WHITE_DARK);
    y += juce::jmin (remaining(), d8);
    const int hintH = juce::jmin (remaining(), (int) (14.0f * s));
    g.drawText ("Click to assign. Right-click to reset/clear.", inner.getX(), y, inner.getWidth(), hintH,
                juce::Justification::centred, true);
    y += hintH;
    y += juce::jmin (remaining(), d8);
    horizontalLine (y);
    y += juce::jmin (remaining(), d6);

    g.setColour (BD::WHITE_DARK);
    // Laid out as a paragraph: its line breaks move with the font's hinting
    // from one scale to the next, and a fitted text would end in an ellipsis
    // where one more line just fits. It may run into the bottom padding.
    juce::AttributedString paragraph;
    paragraph.append (introText, juce::Font (12.0f * f), BD::WHITE_DARK);
    paragraph.setWordWrap (juce::AttributedString::byWord);
    const auto textArea = juce::Rectangle<int> (inner.getX() + d8, y, juce::jmax (0, inner.getWidth() - 2 * d8),
                                                juce::jmax (0, getHeight() - y))
                              .toFloat();
    juce::TextLayout layout;
    // Wrapping at the text width yields the real height, which the draw call below uses as its
    // area, so the paragraph starts at y however much room is left.
    layout.createLayout (paragraph, textArea.getWidth());
    layout.draw (g, textArea.withHeight (layout.getHeight()));
}
