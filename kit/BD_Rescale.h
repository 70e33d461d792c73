#pragma once

/**
    The scale base of the brand components: the user-interface scale (1, 1.25,
    1.5 or 2) and a second factor (the host's scale factor, which the editor
    gives to its look-and-feels before menus and dialogs are shown).

    The scale is -1 until first set; every conversion treats a scale that is not
    above 0 as 1. The second factor is 1 until set and does not take part in
    placing components (design-to-pixel bounds use the scale alone). Painters of
    dialog windows, which the editor's transform (and with it the host's factor)
    does not reach, multiply by it; menus do not, as JUCE enlarges a menu by its
    target component's transform. Message thread only.
*/
class BD_Rescale
{
public:
    BD_Rescale() = default;
    virtual ~BD_Rescale() = default;

    /** Stores the scale; derived components re-place themselves. */
    virtual void setScale (float newScale) { scale = newScale; }

    float getScale() const noexcept { return scale; }

    /** The scale, or 1 while it is not above 0. */
    float getScaleOrOne() const noexcept { return scale > 0.0f ? scale : 1.0f; }

    /** Stores the second factor; nothing is re-placed or repainted. */
    void setSecondScaleFactor (float factor) noexcept { secondScaleFactor = factor; }
    float getSecondScaleFactor() const noexcept { return secondScaleFactor; }

    /** getScaleOrOne() times the second factor: the scale of what is drawn in a
        dialog window of its own. */
    float getCombinedScale() const noexcept { return getScaleOrOne() * secondScaleFactor; }

    float scale = -1.0f;
    float secondScaleFactor = 1.0f;
};
