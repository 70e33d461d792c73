/*
 * Finds which registered item lies under the mouse and drives a separate tip window from the
 * result. Each timer tick gathers the desktop's state into one value for poll(), which looks the
 * item up and compares its id with currentId. Only a changed id refreshes the cached title, text,
 * screen area and side, which showTip() copies to the tip. Nothing is polled until start() runs,
 * and registered controls are held by raw pointer, so they must outlive their entries.
 */
#include "BD_HelpOverlay.h"

#include "BD_Button.h"
#include "BD_ModifierKeyHandler.h"
#include "BD_ShortcutOverlay.h"
#include "BD_Slider.h"
#include "BD_WindowFocus.h"
#include "WindowPositions.h"

BD_HelpOverlay::BD_HelpOverlay()
{
    setInterceptsMouseClicks (false, false);
    tip.setOpaque (false);
    tip.setInterceptsMouseClicks (false, false);
}

BD_HelpOverlay::~BD_HelpOverlay()
{
    stopTimer();
    tip.setVisible (false);
    tip.removeFromDesktop();
}

//==============================================================================
void BD_HelpOverlay::start()
{
    // framed is settled first because the opacity follows it at once and the tip's placement and
    // painting read it later.
    tip.framed = juce::Desktop::canUseSemiTransparentWindows();
    tip.setOpaque (!tip.framed);
    tip.setAlwaysOnTop (true);
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                      juce::ComponentPeer::windowIgnoresKeyPresses);
    startTimer (100);
}

void BD_HelpOverlay::setScales (float uiScale, float dialogScaleFactor, juce::Colour editorBackground)
{
    scale = uiScale;
    dialogFactor = dialogScaleFactor;
    tip.scale = uiScale * dialogScaleFactor;
    tip.background = editorBackground.brighter (0.1f);
}

//==============================================================================
void BD_HelpOverlay::clearEntries()
{
    providers.clear();
    sliders.clear();
    areas.clear();
}

void BD_HelpOverlay::addProvider (juce::Component& control, int yOffset, int side)
{
    providers.push_back ({&control, yOffset, side});
}

void BD_HelpOverlay::addSlider (BD_Slider& knob, juce::Rectangle<int> area, int side)
{
    sliders.push_back ({&knob, area, side});
}

void BD_HelpOverlay::addArea (juce::Rectangle<int> area, const juce::String& title, const juce::String& text, int side)
{
    areas.push_back ({area, title, text, side});
}

void BD_HelpOverlay::addToolbarAreas (juce::Rectangle<int> undo, juce::Rectangle<int> redo,
                                      juce::Rectangle<int> prevPreset, juce::Rectangle<int> nextPreset,
                                      juce::Rectangle<int> presetBox, juce::Rectangle<int> stateA,
                                      juce::Rectangle<int> copyAToB)
{
    addArea (undo.getUnion (redo), "Undo / Redo",
             "Use the undo/redo buttons to recall previous/next parameter changes.\n\n"
             "Certain parameter changes are not tracked (e.g. Bypass).",
             0);
    addArea (prevPreset.getUnion (nextPreset).getUnion (presetBox), "Preset Management",
             "The preset drop-down offers quick access to factory settings and user presets.\n\n"
             "Use the arrow buttons to cycle through presets.\n\n"
             "**Right-click** for advanced options: save, rename, delete user presets, copy/paste state.",
             0);
    addArea (stateA.getUnion (copyAToB), "A/B Compare",
             "A/B allows to compare two alternative parameter states.\n\n"
             "Use the copy buttons to transfer one state to the other.",
             0);
}

// Works from the control's centre with strict comparisons. In a 1000 by 600 editor a centre at x
// 200 gives 3, while x 750 is not beyond the right quarter and goes on to the vertical test, where
// y 300 is not in the top half and gives 2.
int BD_HelpOverlay::sideFor (juce::Rectangle<int> b, int editorWidth, int editorHeight) noexcept
{
    const int cx = b.getX() + b.getWidth() / 2;
    const int cy = b.getY() + b.getHeight() / 2;
    if (cx < editorWidth / 4)
        return 3;
    if (cx > editorWidth * 3 / 4)
        return 1;
    return cy < editorHeight / 2 ? 0 : 2;
}

// Rounding comes before the toolbar height is added, so that height is never scaled. With a knob
// scale of 1.5 the factor is 0.75, and a design x of 101 becomes 75.75 and then 76.
juce::Rectangle<int> BD_HelpOverlay::knobArea (const BD_Slider& knob, int toolbarHeight)
{
    const float factor = knob.getScale() > 0.0f ? knob.getScale() * 0.5f : 0.5f;
    const auto design = knob.getCoreBounds();
    const auto r = [factor] (float v) { return (int)std::floor (v * factor + 0.5f); };
    return {r (design.getX()), r (design.getY()) + toolbarHeight, r (design.getWidth()), r (design.getHeight())};
}

//==============================================================================
std::optional<BD_HelpOverlay::Match> BD_HelpOverlay::findItemAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < providers.size(); ++i)
    {
        const auto& entry = providers[i];
        auto* control = entry.component;
        if (control == nullptr || !control->isVisible())
            continue;

        auto* button = dynamic_cast<BD_Button*> (control);
        const auto bounds =
            (button != nullptr ? button->getHitBounds() : control->getBounds()).translated (0, entry.yOffset);
        // An entry can be any component, so the help texts are reached by a cast. A control
        // without them, or with an empty title, is passed over and the search goes on to later
        // entries, knobs and areas.
        const auto* help = dynamic_cast<const BD_HelpProvider*> (control);
        if (!bounds.contains (position) || help == nullptr || help->title.isEmpty())
            continue;

        return Match{(int)i, help->title, help->description + buildShortcutSuffix (help), bounds, entry.side};
    }

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& entry = sliders[i];
        if (entry.slider == nullptr || !entry.slider->isVisible() || entry.slider->title.isEmpty() ||
            !entry.area.contains (position))
            continue;

        // The offsets keep ids from the three lists apart, because poll() compares only the id.
        // This holds while the button and area lists each stay within 10000 entries.
        return Match{20000 + (int)i, entry.slider->title,
                     entry.slider->description + buildShortcutSuffix (entry.slider), entry.area, entry.side};
    }

    int best = -1;
    for (size_t i = 0; i < areas.size(); ++i)
    {
        const auto& a = areas[i].area;
        if (!a.contains (position))
            continue;
        // The products are taken in 64 bits so that large rectangles cannot overflow. A 60 by 40
        // area (2400) beats a 200 by 40 one (8000), and a tie keeps the area added first.
        if (best < 0 || (juce::int64)a.getWidth() * a.getHeight() <
                            (juce::int64)areas[(size_t)best].area.getWidth() * areas[(size_t)best].area.getHeight())
            best = (int)i;
    }
    if (best >= 0)
    {
        const auto& a = areas[(size_t)best];
        return Match{10000 + best, a.title, a.text, a.area, a.side};
    }
    return std::nullopt;
}

void BD_HelpOverlay::poll (const PollInput& input)
{
    if (!isVisible())
    {
        hideTip();
        return;
    }

    if (!input.windowFocused)
    {
        hideTip();
        // Forgetting the item makes it count as new when focus returns, so its text and screen
        // area are worked out again.
        currentId = -1;
        return;
    }

    // A click does not end the poll: if the same item is still under the mouse, the last branch
    // below shows the tip again in this same call.
    if (input.clickCount > lastClickCount)
    {
        hideTip();
        lastClickCount = input.clickCount;
    }

    const auto match = findItemAt (input.mouse);
    if (!match.has_value())
    {
        if (currentId != -1)
        {
            hideTip();
            currentId = -1;
        }
        return;
    }

    if (match->id != currentId)
    {
        // A drag within the current item never gets here, so its tip stays up. A drag onto another
        // item clears the id, and that item gets its tip once the drag has ended there.
        if (input.dragging)
        {
            hideTip();
            currentId = -1;
            return;
        }
        currentId = match->id;
        currentTitle = match->title;
        currentText = match->text;
        // The tip is a desktop window of its own, so its target has to be in screen coordinates.
        currentArea = localAreaToGlobal (match->area);
        currentSide = match->side;
        showTip();
        // A visible tip whose bounds come out the same could otherwise keep showing the previous
        // item's text.
        tip.repaint();
    }
    else if (!tip.isVisible())
    {
        showTip();
    }
}

void BD_HelpOverlay::timerCallback()
{
    if (!isVisible())
    {
        hideTip();
        return;
    }

    auto& desktop = juce::Desktop::getInstance();
    auto* peer = getPeer();
    PollInput input;
    input.windowFocused = BD_WindowFocus::isActive (peer);
    input.clickCount = desktop.getMouseButtonClickCounter();
    input.mouse = WindowPositions::pointerRelativeTo (*this);
    input.dragging = desktop.getMainMouseSource().isDragging();
    poll (input);
}

void BD_HelpOverlay::hideTip()
{
    tip.setVisible (false);
}

void BD_HelpOverlay::showTip()
{
    // calcBounds() reads the text, target and side, so they are set before it is called.
    tip.title = currentTitle;
    tip.text = currentText;
    tip.target = currentArea;
    tip.side = currentSide;
    tip.setBounds (tip.calcBounds());
    tip.setVisible (true);
}

//==============================================================================
juce::String BD_HelpOverlay::buildShortcutSuffix (const BD_HelpProvider* provider) const
{
    if (shortcuts == nullptr)
        return {};
    return shortcutHint (provider, shortcuts->enabled, shortcuts->rows);
}

juce::String BD_HelpOverlay::hintForKeys (const juce::String& id1, const juce::String& id2, int key1, int key2)
{
    if (id2.isEmpty())
    {
        if (key1 <= 0)
            return {};
        const auto name = BD_ModifierKeyHandler::keyCodeToDisplayString (key1);
        if (key1 == BD_ModifierKeyHandler::shiftKeyCode || key1 == BD_ModifierKeyHandler::altKeyCode ||
            id1.startsWith ("focus_"))
            return "\n\nShortcut: Hold **" + name + "** to temporarily activate";
        return "\n\nShortcut: Press **" + name + "** to toggle";
    }

    if (key1 == 0 && key2 == 0)
        return {};
    // One key of a pair may be missing: with key1 at 0 and a second key named B, the hint reads "-
    // / B", both in bold because the tip takes double asterisks as bold markers.
    const auto nameOf = [] (int key)
    { return key > 0 ? BD_ModifierKeyHandler::keyCodeToDisplayString (key) : juce::String ("-"); };
    return "\n\nShortcut: **" + nameOf (key1) + "** / **" + nameOf (key2) + "** to adjust";
}
