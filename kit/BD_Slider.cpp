/*
 * Assembles one control from several child sliders and routes placement, values, theme and mouse
 * state to them. Setup works on the child added last, found through current(), while layout, value
 * and bypass calls loop over the whole list. Assets supply the design bounds from which coreBounds
 * is formed, and updateBounds() turns design bounds into pixels at the current scale. Mouse and
 * text editor callbacks keep the flags hovered and editing, and these decide when the fading label
 * shows or starts its fade. Add the children before binding the parameter, because
 * setParamManager() hooks up just the children that exist by then.
 */
#include "BD_Slider.h"

#include "ParamManager.h"
#include "UberParamManager.h"

BD_Slider::BD_Slider() = default;

BD_Slider::~BD_Slider()
{
    // Both timers stop before anything else goes, since their callbacks walk the children.
    flashEnd.stopTimer();
    fade.stopTimedFade();
    // The asset is shared and may outlive this slider, so it must not keep a pointer to it.
    if (asset != nullptr)
        asset->removeListener (this);

    // The watcher comes off first: clearing the look-and-feel makes JUCE rebuild the value box,
    // which would otherwise call valueBoxesChanged() during destruction.
    for (auto& child : children)
    {
        child.slider->removeComponentListener (&valueBoxWatcher);
        child.slider->setLookAndFeel (nullptr);
    }

    // Freeing a look-and-feel ahead of its slider is possible here because the loop above has
    // already detached the two.
    for (auto& child : children)
    {
        child.lookAndFeel.reset();
        child.slider.reset();
    }
}

BD_Slider::data* BD_Slider::current()
{
    // The index is -1 until the first addSlider(). The returned pointer goes into the vector, so
    // it must not be kept across another addSlider(), which may move the records.
    if (currentIndex < 0 || currentIndex >= (int) children.size())
        return nullptr;
    return &children[(size_t) currentIndex];
}

BetterSlider* BD_Slider::getChild (int index) const
{
    if (index < 0 || index >= (int) children.size())
        return nullptr;
    return children[(size_t) index].slider.get();
}

//==============================================================================
void BD_Slider::addSlider (Type type)
{
    ++currentIndex;
    data record;
    record.slider = std::make_unique<BetterSlider> (juce::String());
    record.lookAndFeel = std::make_unique<BD_LookAndFeel>();
    record.type = type;
    // These references stay good after the record is moved into the vector, as moving a unique_ptr
    // leaves the object it owns in place.
    auto& slider = *record.slider;
    auto& lf = *record.lookAndFeel;
    slider.setBufferedToImage (false);
    // The record is stored before the switch because setLabelVisible() works on the list and has
    // to find the new child there.
    children.push_back (std::move (record));

    switch (type)
    {
        case rotary:
        case bar:
            slider.setSliderStyle (type == rotary ? juce::Slider::RotaryVerticalDrag : juce::Slider::LinearBarVertical);
            // A press on the bar starts a drag from the present value instead of jumping to the
            // mouse position.
            if (type == bar)
                slider.setSliderSnapsToMousePosition (false);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 54, 18);
            lf.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
            break;
        case barWithTextBox:
            slider.setSliderStyle (juce::Slider::LinearBarVertical);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
            setLabelVisible (true, true);
            break;
        case fadingLabel:
            hasFadingLabel = true;
            slider.setSliderStyle (juce::Slider::LinearBarVertical);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
            lf.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF1F1F1F));
            lf.setColour (juce::Label::outlineColourId, juce::Colour (0xFF111111));
            fade.onFadeValue = [this] (float value)
            {
                for (auto& child : children)
                    if (child.type == fadingLabel)
                        child.slider->setAlpha (value);
            };
            fade.onFadeFinished = [this] { setLabelVisible (false, false); };
            setLabelVisible (false, false);
            break;
        default: break;
    }

    // Attached last, so that the value box JUCE rebuilds on this call finds the style and colours
    // set above.
    slider.setLookAndFeel (&lf);
}

void BD_Slider::setAsset (std::shared_ptr<BD_Asset> newAsset)
{
    auto* child = current();
    if (child == nullptr || newAsset == nullptr)
        return;

    // The listener moves from the old asset to the new one; removing first also covers setting the
    // same asset again.
    if (asset != nullptr)
        asset->removeListener (this);
    asset = std::move (newAsset);
    asset->addListener (this);

    child->lookAndFeel->setAsset (asset, 0);

    const auto assetName = asset->getName();
    if (name.isEmpty())
    {
        name = assetName;
    }
    else
    {
        // Children drawn from different assets are named after the common start of the asset
        // names. For example, "gain_ring" followed by "gain_dot" shares "gain_", which is trimmed
        // to "gain". With nothing in common the earlier name stays.
        int common = 0;
        while (common < name.length() && common < assetName.length() && name[common] == assetName[common])
            ++common;
        const auto shared = name.substring (0, common).trimEnd().trimCharactersAtEnd ("_");
        if (shared.isNotEmpty())
            name = shared;
    }

    fade.setName (name.toStdString());
    // Refreshes coreBounds, which setLabelBoundsOffset() measures from; an offset label is
    // therefore placed after the asset is set.
    calculateCombinedBounds();
    updateBounds();
}

void BD_Slider::setParamManager (UberParamManager* manager, int index)
{
    paramIndex = index;

    // A negative index hides the children and makes setValue() do nothing until a later call with
    // an index of 0 or more.
    if (index < 0)
    {
        for (auto& child : children)
            child.slider->setVisible (false);
        return;
    }

    for (auto& child : children)
        child.slider->setVisible (true);

    if (manager == nullptr)
        return;

    auto* parameter = manager->getParamManager()[index];
    if (name.isEmpty())
    {
        name = "slider_" + parameter->getInternalName();
        fade.setName (name.toStdString());
    }

    for (size_t k = 0; k < children.size(); ++k)
    {
        auto& slider = *children[k].slider;
        slider.setParameterInfo (parameter, index);
        // A single child carries the plain name; several are numbered from 1, as in "gain#1" and
        // "gain#2".
        slider.setName (children.size() == 1 ? name : name + "#" + juce::String ((int) k + 1));

        // With one fading label in the group, the mouse is followed on each child, so hovering
        // over the knob shows the label too. Passing true includes nested components such as the
        // value box.
        if (hasFadingLabel)
        {
            slider.addMouseListener (this, true);
            listenToValueBoxes (slider);
            slider.addComponentListener (&valueBoxWatcher);
        }
    }
}

void BD_Slider::listenToValueBoxes (juce::Component& childSlider)
{
    // Calling this again for a box already listened to is harmless: a JUCE listener list holds the
    // same listener once.
    for (auto* c : childSlider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            label->addListener (this);
}

void BD_Slider::valueBoxesChanged (juce::Component& childSlider)
{
    listenToValueBoxes (childSlider);

    if (!editing)
        return;
    // If some box is still being edited, the change concerned another child and the edit goes on.
    for (int k = 0; k < getNumChildren(); ++k)
        if (auto* box = findTextBoxLabel (k); box != nullptr && box->isBeingEdited())
            return;

    editing = false;
    if (!hovered && hasFadingLabel)
        startFadeOut();
}

void BD_Slider::setRotaryParameters (float startDegrees, float endDegrees, bool flag)
{
    if (auto* child = current())
        child->lookAndFeel->setRotaryParameters (startDegrees, endDegrees, flag);
}

void BD_Slider::setPadding (float left, float right, float top, float bottom)
{
    if (auto* child = current())
        child->lookAndFeel->setPadding (left, right, top, bottom);
}

void BD_Slider::setMinMaxVal (float min, float max)
{
    if (auto* child = current())
        child->lookAndFeel->setMinMaxVal (min, max);
}

void BD_Slider::setLinearDirection (BD_LookAndFeel::linearDirection mode)
{
    if (auto* child = current())
        child->lookAndFeel->setLinearDirection (mode);
}

void BD_Slider::setLabelBounds (juce::Rectangle<float> area)
{
    if (auto* child = current())
    {
        // Sets the reference area as well, because setScale() skips placement while coreBounds is
        // empty, as it would be for a control without an asset.
        coreBounds = area;
        child->bounds = area;
    }
}

void BD_Slider::setLabelBoundsOffset (float dx, float dy, float width, float height)
{
    if (auto* child = current())
    {
        // Centres the label under the core area, then shifts it. With a core of x 100, y 50, 60 by
        // 60, a 40 by 16 label and offsets 0 and 4, x is 100 + 30 - 20 = 110 and y is 50 + 60 + 4
        // = 114.
        const auto c = coreBounds;
        child->bounds = {c.getX() + c.getWidth() * 0.5f - width * 0.5f + dx, c.getY() + c.getHeight() + dy, width,
                         height};
    }
}

//==============================================================================
void BD_Slider::setScale (float newScale)
{
    // Stored even when nothing can be placed yet, so the updateBounds() call in setAsset() picks
    // it up later.
    scale = newScale;
    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();
}

void BD_Slider::updateBounds()
{
    for (auto& child : children)
    {
        auto& lf = *child.lookAndFeel;
        lf.setScale (scale > 0.0f ? scale : 1.0f);

        // Asset bounds win over bounds set by hand and are converted with the asset's own scale. A
        // child with neither keeps its present position.
        if (auto* a = lf.getAsset())
            child.slider->setBounds (designToPixels (a->getCoreBounds(), a->getScale()));
        else if (child.bounds.getWidth() > 0.0f && child.bounds.getHeight() > 0.0f)
            child.slider->setBounds (designToPixels (child.bounds, scale));
    }
}

void BD_Slider::calculateCombinedBounds()
{
    juce::Rectangle<float> combined;
    // Labels are left out because they are positioned relative to this area. An empty union, as
    // when no asset is set, keeps the previous coreBounds.
    for (auto& child : children)
        if ((child.type == rotary || child.type == bar) && child.lookAndFeel->hasAsset())
            combined = combined.getUnion (child.lookAndFeel->getAsset()->getCoreBounds());

    if (combined.getWidth() > 0.0f && combined.getHeight() > 0.0f)
        coreBounds = combined;
}

//==============================================================================
void BD_Slider::setFadingLabelsEditable (bool editable)
{
    for (auto& child : children)
        if (child.type == fadingLabel)
            child.slider->setTextBoxIsEditable (editable);
}

void BD_Slider::setLabelVisible (bool visible, bool editable)
{
    for (auto& child : children)
    {
        if (child.type != fadingLabel)
            continue;

        if (visible)
        {
            // A running fade has to stop first, or its next step would lower the alpha just
            // restored.
            fade.stopTimedFade();
            child.slider->setAlpha (1.0f);
            child.slider->setTextBoxIsEditable (true);
        }
        else
        {
            // Hiding by alpha keeps the component visible to JUCE, so it still receives the mouse
            // enter that brings it back, and isVisible() still counts it.
            child.slider->setAlpha (0.0f);
            child.slider->setTextBoxIsEditable (editable);
        }
    }
}

void BD_Slider::startFadeOut()
{
    fade.startTimedFade (1.0f, 0.0f, 300.0f, 300.0f, 20);
}

void BD_Slider::flashLabel (int milliseconds)
{
    if (!hasFadingLabel)
        return;

    setLabelVisible (true, false);
    ++flashCount;
    flashEnd.startTimer (juce::jmax (1, milliseconds)); // a later flash restarts the wait
}

void BD_Slider::FlashEnd::timerCallback()
{
    // A juce::Timer repeats until stopped; this makes it fire once per flash. If the mouse is over
    // a child by now, the label stays and mouseExit() starts the fade.
    stopTimer();
    if (!owner.hovered)
        owner.fade.startTimedFade (1.0f, 0.0f, 300.0f, 0.0f, 20);
}

void BD_Slider::setVisible (bool visible)
{
    for (auto& child : children)
        child.slider->setVisible (visible);
}

bool BD_Slider::isVisible() const
{
    for (auto& child : children)
        if (child.slider->isVisible())
            return true;
    return false;
}

void BD_Slider::setValue (float value, juce::NotificationType notification)
{
    if (paramIndex < 0)
        return;
    // Each child snaps and stores the value itself, so with notification on, each one that changes
    // informs its own listeners.
    for (auto& child : children)
        child.slider->setValue (child.slider->snapValue (value, juce::Slider::notDragging), notification);
}

float BD_Slider::getValue() const
{
    return children.empty() ? 0.0f : (float) children.front().slider->getValue();
}

void BD_Slider::setBypass (bool bypassed, int milliseconds)
{
    for (auto& child : children)
        if (auto* a = child.lookAndFeel->getAsset())
            a->setBypass (bypassed, milliseconds);
}

void BD_Slider::updateTheme()
{
    for (auto& child : children)
        if (auto* a = child.lookAndFeel->getAsset())
            a->updateTheme();
}

void BD_Slider::refreshParamRange()
{
    for (auto& child : children)
    {
        auto& slider = *child.slider;
        // Binding the same parameter again rereads its range, steps and default. The text is
        // updated separately, since the normalized value can stay equal while its label changes.
        if (slider.parameter != nullptr)
            slider.setParameterInfo (slider.parameter, slider.paramIndex);
        slider.updateText();
        slider.repaint();
    }
}

juce::Label* BD_Slider::findTextBoxLabel (int index) const
{
    auto* slider = getChild (index);
    if (slider == nullptr)
        return nullptr;
    // Searched for on each call because JUCE replaces the box; callers should not hold on to the
    // result.
    for (auto* c : slider->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            return label;
    return nullptr;
}

//==============================================================================
void BD_Slider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // Moving from one child to another gives an exit and an enter, and this call cancels the fade
    // that the exit began.
    setLabelVisible (true, true);
    fade.stopTimedFade();
}

void BD_Slider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // While text is being edited the label stays; editorHidden() then starts the fade if the mouse
    // is gone.
    if (!editing && hasFadingLabel)
        startFadeOut();
}

void BD_Slider::mouseDown (const juce::MouseEvent& e)
{
    // Alt is the children's reset modifier, so the value box is locked during such a press to keep
    // its text editor from opening.
    if (e.mods.isAltDown() && hasFadingLabel)
        setFadingLabelsEditable (false);
    if (onMouseDown)
        onMouseDown (e.mods);
}

void BD_Slider::mouseUp (const juce::MouseEvent&)
{
    // Unlocks without looking at Alt, which may have been released before the mouse button.
    if (hasFadingLabel)
        setFadingLabelsEditable (true);
    if (onMouseUp)
        onMouseUp();
}

void BD_Slider::editorShown (juce::Label*, juce::TextEditor&)
{
    editing = true;
}

void BD_Slider::editorHidden (juce::Label*, juce::TextEditor&)
{
    editing = false;
    if (!hovered && hasFadingLabel)
        startFadeOut();
}

void BD_Slider::assetNeedsRepaint (BD_Asset*)
{
    // All children repaint, as any of them may be drawn from this asset.
    for (auto& child : children)
        child.slider->repaint();
}
