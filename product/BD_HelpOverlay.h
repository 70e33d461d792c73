#pragma once

#include "BD_HelpProvider.h"
#include "BD_HelpTip.h"

#include <optional>
#include <vector>

class BD_Slider;
class BD_ShortcutOverlay;

/** A fixed screen area that help mode explains: editor coordinates, the tip's
    title and text, and the side code where the tip goes (0 below, 1 left,
    2 above, 3 right, -1 the tip's choice, which is above). */
struct BD_HelpArea
{
    juce::Rectangle<int> area;
    juce::String title;
    juce::String text;
    int side = -1;
};

/**
    Help mode: an invisible layer over the whole editor that lets every click
    through and, ten times a second, finds the control or area under the mouse
    and shows its tip (a BD_HelpTip window of its own) beside it.

    The editor owns the overlay while help mode is on, fills its three lists
    (buttons that are BD_HelpProviders, knobs with areas fixed when registered,
    and fixed areas), sets its scales and tip colour, calls start() and adds it
    as the front child. Buttons are searched before knobs and knobs before
    areas; of several areas the smallest wins. While keyboard shortcuts are on,
    the text of a button or knob ends with a hint naming its keys in the
    shortcut editor.

    Message thread only; the lists and the tip allocate.
*/
class BD_HelpOverlay : public juce::Component, public juce::Timer
{
public:
    /** A button, shown by its hit bounds (BD_Button) or bounds moved down by
        yOffset (the toolbar height for a control of the main panel). */
    struct ProviderEntry
    {
        juce::Component* component = nullptr;
        int yOffset = 0;
        int side = -1;
    };

    /** A knob, shown by an area in editor coordinates fixed when registered. */
    struct SliderEntry
    {
        BD_Slider* slider = nullptr;
        juce::Rectangle<int> area;
        int side = -1;
    };

    /** An item found under the mouse: identity (a provider's index, 10000 + an
        area's, 20000 + a knob's), texts, rectangle in overlay coordinates, side. */
    struct Match
    {
        int id = -1;
        juce::String title;
        juce::String text;
        juce::Rectangle<int> area;
        int side = -1;
    };

    /** What one poll reads from the desktop. */
    struct PollInput
    {
        bool windowFocused = false; // the editor's window has a peer and is the active one (BD_WindowFocus)
        int clickCount = 0;         // the desktop's mouse-click counter
        juce::Point<int> mouse;     // relative to the overlay
        bool dragging = false;      // the main mouse source is dragging
    };

    BD_HelpOverlay();
    ~BD_HelpOverlay() override;

    //==============================================================================
    /** Puts the tip on the desktop (temporary, always on top, ignoring clicks and
        keys; framed where the desktop shows translucent windows, else opaque) and
        starts polling every 100 ms. */
    void start();

    /** Takes the user-interface scale and the editor's dialog factor (the tip is
        drawn at their product) and tints the tip a little brighter than the
        editor's background. */
    void setScales (float uiScale, float dialogScaleFactor, juce::Colour editorBackground);

    //==============================================================================
    void clearEntries();
    void addProvider (juce::Component& control, int yOffset, int side);
    void addSlider (BD_Slider& knob, juce::Rectangle<int> area, int side);
    void addArea (juce::Rectangle<int> area, const juce::String& title, const juce::String& text, int side);

    /** The toolbar's three areas, each below its controls: "Undo / Redo", "Preset
        Management" (the preset arrows and box) and "A/B Compare" (the State A
        button and the copy button); empty rectangles leave a union alone. */
    void addToolbarAreas (juce::Rectangle<int> undo, juce::Rectangle<int> redo, juce::Rectangle<int> prevPreset,
                          juce::Rectangle<int> nextPreset, juce::Rectangle<int> presetBox, juce::Rectangle<int> stateA,
                          juce::Rectangle<int> copyAToB);

    /** Where the tip of a control goes in an editor of the given size: right of it
        in the left quarter, left of it in the right quarter, else below it in the
        top half and above it in the bottom half (integer halves and quarters). */
    static int sideFor (juce::Rectangle<int> bounds, int editorWidth, int editorHeight) noexcept;

    /** A knob's area in editor coordinates: its design bounds times half its
        scale (half alone while the scale is not positive), each value rounded,
        moved down by the toolbar height. */
    static juce::Rectangle<int> knobArea (const BD_Slider& knob, int toolbarHeight);

    //==============================================================================
    /** The item under a point in overlay coordinates, if any. */
    std::optional<Match> findItemAt (juce::Point<int> position) const;

    /** One poll: hides the tip on a click, a lost focus, a drag onto another item
        or when nothing is under the mouse, and shows it for a new item (or again
        for the current one) at freshly computed bounds. */
    void poll (const PollInput& input);

    void timerCallback() override;
    void paint (juce::Graphics&) override {}

    //==============================================================================
    /** The shortcut hint for a control: "Hold", "Press" or an up/down pair naming
        the keys of its shortcut ids in `rows` (each with `enabled` and `slots`,
        each slot with `id` and `keyCode`), or an empty string when shortcuts are
        off, the control has no id, its row is off or no key is assigned. */
    template <typename Row>
    static juce::String shortcutHint (const BD_HelpProvider* provider, bool shortcutsOn, const std::vector<Row>& rows)
    {
        if (provider == nullptr || provider->shortcutId.isEmpty() || !shortcutsOn)
            return {};

        bool found1 = false, found2 = false, row1Enabled = true;
        int key1 = 0, key2 = 0;
        for (const auto& row : rows)
            for (const auto& slot : row.slots)
            {
                if (!found1 && slot.id == provider->shortcutId)
                {
                    found1 = true;
                    key1 = slot.keyCode;
                    row1Enabled = row.enabled;
                }
                if (!found2 && provider->shortcutId2.isNotEmpty() && slot.id == provider->shortcutId2)
                {
                    found2 = true;
                    key2 = slot.keyCode;
                }
            }

        if (!row1Enabled)
            return {};
        return hintForKeys (provider->shortcutId, provider->shortcutId2, key1, key2);
    }

    /** The shortcut hint for a control from the editor's shortcut editor, or an
        empty string without one. */
    juce::String buildShortcutSuffix (const BD_HelpProvider* provider) const;

    /** The hint text for the keys found (0 = none): see shortcutHint(). */
    static juce::String hintForKeys (const juce::String& id1, const juce::String& id2, int key1, int key2);

    //==============================================================================
    BD_HelpTip tip;
    std::vector<BD_HelpArea> areas;
    std::vector<ProviderEntry> providers;
    std::vector<SliderEntry> sliders;
    float scale = 1.0f;
    float dialogFactor = 1.0f;
    int currentId = -1;
    int lastClickCount = 0;
    juce::String currentTitle, currentText;
    juce::Rectangle<int> currentArea;
    int currentSide = -1;
    BD_ShortcutOverlay* shortcuts = nullptr;

private:
    void hideTip();
    void showTip();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_HelpOverlay)
};
