/*
 * Turns parameter values into states, shows a state through an asset's stack or a faded glyph, and
 * works out the next state on a toggle. Toggling and unPress() choose a value and send it through
 * setValue(), so the mapping and the fades happen in one place; a holding button in paint() is the
 * exception and writes the state directly. The state is -1 until the first setValue(). An asset
 * has to be set before setScale() can place the button.
 */
#include "BD_Button.h"

#include "FontAwesomeIcons.h"

#include <cmath>

BD_Button::BD_Button (const juce::String& name) : juce::Button (name)
{
    setLookAndFeel (&transparentLookAndFeel.get());
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setRepaintsOnMouseActivity (false);
    setBufferedToImage (false);
    setInterceptsMouseClicks (true, false);
}

BD_Button::~BD_Button()
{
    // The asset is shared and can outlive the button, so it must not keep a pointer to it.
    if (asset != nullptr)
        asset->removeListener (this);
    setLookAndFeel (nullptr);
}

void BD_Button::setAsset (std::shared_ptr<BD_Asset> newAsset)
{
    if (newAsset == nullptr)
        return;

    setName (newAsset->getName());
    if (asset != nullptr)
        asset->removeListener (this);

    asset = std::move (newAsset);
    numStates = asset->getNumStacks();
    asset->addListener (this); // ListenerList::add ignores a second registration
}

void BD_Button::setParamIndex (int index, int onValueToUse)
{
    paramIndex = index;
    onValue = onValueToUse;
    useValueMap = false;
}

// The position in the list gives the stack, so {3, 1, 2} maps 3 to 1, 1 to 2 and 2 to 3; a value
// listed twice takes its later position. The first listed value is also what the first toggle out
// of state 0 goes to. An empty list maps everything to 0.
void BD_Button::setParamIndex (int index, const std::vector<int>& values)
{
    paramIndex = index;
    useValueMap = true;
    valueMap.clear();
    for (size_t k = 0; k < values.size(); ++k)
        valueMap[values[k]] = (int) k + 1;
    if (!values.empty())
        lastMappedValue = values.front();
}

void BD_Button::setValue (float v)
{
    // Halves to even, as the parameter texts round; NaN and values beyond int
    // read as 0 instead of an undefined conversion.
    const float rounded = std::nearbyint (v);
    const int n = (rounded >= -2.0e9f && rounded <= 2.0e9f) ? (int) rounded : 0;

    int s;
    if (useValueMap)
    {
        const auto it = valueMap.find (n);
        s = it != valueMap.end() ? it->second : 0;
        if (it != valueMap.end())
        {
            if (s == value)
                return;
            // Remembered for toggleState(), which comes back to this value from state 0. An
            // unlisted value shows state 0 and leaves the memory as it was.
            lastMappedValue = n;
        }
    }
    else if (onValue == -1)
    {
        s = n;
    }
    else
    {
        s = n == onValue ? 1 : 0;
    }

    // A repeated value ends here, so it does not start the fades again.
    if (s == value)
        return;

    if (asset != nullptr)
    {
        if (value == -1)
            asset->setStack (s, true);
        else
            asset->crossFadeToStack (s, 400.0f);
    }

    if (glyph != 0 && value >= 0)
    {
        glyphFade.onFadeValue = [this] (float) { repaint(); };
        glyphFade.retargetTimedFade (s > 0 ? 1.0f : 0.0f, 300.0f, 0.0f, 60);
    }

    // Stored after the fades, because both conditions above need the previous state.
    value = s;
    repaint();
}

// With a value map the step follows the ascending order of the values, not the order of the list:
// for {3, 1, 2} the values go 1, 2, 3 and back to 1, which shows stacks 2, 3, 1. A state that
// matches no entry starts at the smallest value.
int BD_Button::toggleState()
{
    if (useValueMap && !valueMap.empty())
    {
        const int firstKey = valueMap.begin()->first;
        int next = firstKey;
        if (value == 0)
        {
            next = valueMap.count (lastMappedValue) != 0 ? lastMappedValue : firstKey;
        }
        else
        {
            for (auto it = valueMap.begin(); it != valueMap.end(); ++it)
            {
                if (it->second != value)
                    continue;
                if (it->first != -1)
                {
                    auto after = std::next (it);
                    next = after != valueMap.end() ? after->first : firstKey;
                }
                break;
            }
        }
        setValue ((float) next);
        return value;
    }

    // Leaving state 0 restores the state that unPress() saved, or 1 if it has saved none.
    if (value == 0 && toggleStartState > 0)
    {
        setValue ((float) savedState);
        return value;
    }

    // A button without states (a glyph button whose owner never set the count)
    // has nothing to cycle through: it stays where it is.
    if (numStates <= 0)
        return value;

    // With 3 states and a start state of 1, state 1 goes to 2, and 2 wraps to 0, which is raised
    // to 1: the cycle leaves out 0. The correction below handles a negative remainder.
    int next = (value + 1) % numStates;
    if (next < 0)
        next += numStates;
    if (next < toggleStartState)
        next = toggleStartState;
    setValue ((float) next);
    return value;
}

int BD_Button::getStackIndexForValue (int v) const
{
    if (!useValueMap)
        return v;
    const auto it = valueMap.find (v);
    return it != valueMap.end() ? it->second : 0;
}

void BD_Button::setHoldType (bool shouldHold)
{
    holdType = shouldHold;
    // The return to the held state happens in paint(), so a holding button needs the repaints that
    // mouse activity brings.
    if (shouldHold)
        setRepaintsOnMouseActivity (true);
}

void BD_Button::unPress()
{
    if (value > 0)
        savedState = value;
    setValue (0.0f);
    repaint();
}

bool BD_Button::hitTest (int x, int y)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return false;

    // The padding is a fraction of the size on each side: at 0.25, a 100 x 40 button reacts to x
    // from 25 to 74 and y from 10 to 29.
    const int px = (int) ((float) w * hitTestPaddingX);
    const int py = (int) ((float) h * hitTestPaddingY);
    return x >= px && x < w - px && y >= py && y < h - py;
}

juce::Rectangle<int> BD_Button::getHitBounds() const
{
    const auto b = getBounds();
    const int px = (int) ((float) b.getWidth() * hitTestPaddingX);
    const int py = (int) ((float) b.getHeight() * hitTestPaddingY);
    return {b.getX() + px, b.getY() + py, juce::jmax (0, b.getWidth() - 2 * px), juce::jmax (0, b.getHeight() - 2 * py)};
}

void BD_Button::setBypass (bool bypassed, int milliseconds)
{
    if (asset != nullptr)
        asset->setBypass (bypassed, milliseconds);
}

void BD_Button::updateTheme()
{
    if (asset != nullptr)
        asset->updateTheme();
}

void BD_Button::setScale (float newScale)
{
    if (pinned)
        return;

    scale = newScale;
    if (asset == nullptr)
        return;

    // The asset takes the scale first, since the placement on the next line reads it back from
    // there.
    asset->setScale (newScale);
    setBounds (BD_Geometry::designToPixels (asset->getCoreBounds(), asset->getScale()));
}

void BD_Button::setModifiedBounds (const juce::Rectangle<int>& bounds)
{
    pinned = true;
    setBounds (bounds);
    if (asset != nullptr)
        asset->setModifiedBounds (bounds.toFloat(), true);
}

void BD_Button::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick)
    {
        onRightClick();
        return;
    }
    juce::Button::mouseDown (e);
}

void BD_Button::paint (juce::Graphics& g)
{
    if (glyph != 0)
    {
        paintGlyph (g);
        return;
    }

    if (asset == nullptr)
        return;

    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           isOver(), isDown());
    asset->paint (g);

    // Runs after the asset has painted and bypasses setValue(), so neither the value map nor the
    // remembered value is touched. Once the state equals the held one the condition is false, and
    // later paints start no new fade.
    if (holdType && (int) heldState != value)
    {
        asset->crossFadeToStack (heldState, 400.0f);
        value = heldState;
    }
}

void BD_Button::paintGlyph (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float k = getScaleOrOne();

    const auto base = findColour (juce::TextButton::buttonColourId, false);
    juce::Colour c[6] = {base.withMultipliedBrightness (0.52f), base.withMultipliedBrightness (0.34f), base,
                         base.withMultipliedBrightness (0.7f),  base.withMultipliedBrightness (0.64f),
                         base.withMultipliedBrightness (0.36f)};
    if (isDown())
        for (auto& colour : c)
            colour = colour.withMultipliedBrightness (0.7f);
    if (!isEnabled())
    {
        c[0] = c[0].withMultipliedAlpha (0.5f);
        for (int i = 1; i < 6; ++i)
            c[i] = c[i].withMultipliedBrightness (0.5f);
    }

    struct Plate
    {
        juce::Colour top;
        float topY;
        juce::Colour bottom;
        float bottomY;
        juce::Rectangle<float> r;
    };
    // The plates lie on top of each other, and the first two stay visible as one-pixel rims: the
    // dark first one at the right and bottom, the second one, in the base colour, at the top and
    // left.
    const Plate plates[] = {{c[0], 1.0f, c[1], h - 1.0f, {1.0f, 1.0f, w - 2.0f, h - 1.0f}},
                            {c[2], 1.0f, c[3], h - 3.0f, {1.0f, 1.0f, w - 4.0f, h - 2.0f}},
                            {c[4], 2.0f, c[5], h - 3.0f, {2.0f, 2.0f, w - 4.0f, h - 3.0f}}};
    for (auto& p : plates)
    {
        g.setGradientFill (juce::ColourGradient (p.top, 0.0f, p.topY, p.bottom, 0.0f, p.bottomY, false));
        g.fillRoundedRectangle (p.r, 3.0f * k);
    }

    const int m = juce::jmax (1, (int) (h / 22.0f + 0.5f));
    g.setFont (juce::Font (FontAwesomeIcons::getTypeface()).withHeight (h * 0.63f));
    const juce::String glyphText = juce::String::charToString (glyph);

    // The shadow, one pixel down and right, belongs to the resting off state; it goes as soon as
    // the button is on, hovered or pressed.
    if (value <= 0 && !isDown() && !isOver())
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.drawFittedText (glyphText, m + 1, m + 1, getWidth() - 2 * m, getHeight() - 2 * m, juce::Justification::centred, 2);
    }

    g.setColour (glyphOffColour.interpolatedWith (glyphOnColour, glyphFade.getValue()));
    g.drawFittedText (glyphText, m, m, getWidth() - 2 * m, getHeight() - 2 * m, juce::Justification::centred, 2);
}
