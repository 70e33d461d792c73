/*
 * Connects the panel's knobs and buttons to plugin parameters, shows parameter changes on them and
 * draws the background. init() works through two static tables that tie each control to its asset
 * and help text, then registers for slider and button events and starts the timer. setEditorRefs()
 * has to come first, because init() passes the references on to the knobs and the key handler.
 * Clicks travel through buttonClicked() to the processor, and uiStateChanged() brings parameter
 * values back to the controls. cleanup() nulls the references that these callbacks test before any
 * work.
 */
#include "BD_Solvrin_Main_Component.h"

#include "BDPStruct.h"
#include "BinaryData.h"
#include "PluginProcessor.h"
#include "Themes.h"

namespace
{
/** What one knob of the panel is made of. */
struct KnobSpec
{
    // A pointer to member, not to an object, so one static table can serve every panel instance;
    // init() resolves it against this.
    BD_Slider BD_Solvrin_Main_Component::*knob;
    // Resolved in the same way against the asset table given to the constructor.
    std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*asset;
    // The angles bound the rotary sweep: -150 to 150 degrees is a 300 degree turn.
    float startDegrees, endDegrees, labelWidth;
    int paramIndex;
    const char* helpTitle;
    const char* helpText;
    // The pair ends up in the knob's shortcutId (down) and shortcutId2 (up).
    const char* keyDown;
    const char* keyUp;
};

// Holds no parameter index, because the channel-mode buttons also need the mode values they stand
// for; init() binds those separately.
struct ButtonSpec
{
    BD_Button BD_Solvrin_Main_Component::*button;
    std::shared_ptr<BD_Asset> BD_Solvrin_Assets::*asset;
    const char* helpTitle;
    const char* helpText;
    const char* shortcut;
};
} // namespace

//==============================================================================
BD_Solvrin_Main_Component::BD_Solvrin_Main_Component (BD_Solvrin_Assets& assetTable) : assets (assetTable) {}

BD_Solvrin_Main_Component::~BD_Solvrin_Main_Component()
{
    // Ends the ticks before the meters they write to are destroyed, even if cleanup() was not
    // called.
    stopTimer();
}

void BD_Solvrin_Main_Component::setEditorRefs (UberParamManager* manager, SolvrinProcessor* p, BD_UI_State* state)
{
    // init() copies this pointer into the knobs and the key handler, so setting another one later
    // would not reach them.
    paramManager = manager;
    processor = p;
    uiState = state;
    if (uiState != nullptr)
        uiState->addListener (this);
}

void BD_Solvrin_Main_Component::cleanup()
{
    // The timer stops before the pointers go; events that still arrive find null and return.
    stopTimer();
    paramManager = nullptr;
    processor = nullptr;
}

//==============================================================================
void BD_Solvrin_Main_Component::init()
{
    setWantsKeyboardFocus (true);

    for (auto* meter : { &meterLeft, &meterRight })
    {
        meter->setOrientation (2);
        // Neither the meters nor their children take the mouse, so clicks on them reach the panel
        // behind.
        meter->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*meter);
    }

    // Built at the first init() in the process and kept, including the parameter indices read from
    // BDP at that moment.
    static const KnobSpec knobSpecs[] = {
        { &BD_Solvrin_Main_Component::freqKnob, &BD_Solvrin_Assets::knob_freq, -150.0f, 150.0f, 108.0f, BDP.freq,
          "Frequency",
          "Determines the center frequency where edge reduction is applied. The Q parameter below controls the "
          "bandwidth around this frequency.",
          "freq_down", "freq_up" },
        { &BD_Solvrin_Main_Component::qKnob, &BD_Solvrin_Assets::knob_q, -135.0f, 135.0f, 76.0f, BDP.q, "Q",
          "Determines how wide or narrow the frequency range around the target frequency is affected. Higher Q "
          "values create narrower, more focused processing.",
          "q_down", "q_up" },
        { &BD_Solvrin_Main_Component::depthKnob, &BD_Solvrin_Assets::knob_depth, -150.0f, 150.0f, 76.0f, BDP.depth,
          "Depth",
          "Sets how strongly the Solvrin reduces harsh edges in the target frequency band. Higher values result in "
          "more reduction.",
          "depth_down", "depth_up" },
    };

    for (const auto& spec : knobSpecs)
    {
        auto& knob = this->*spec.knob;
        // Each knob receives two sliders, a rotary one here and a fading label below. Both must
        // exist before the later loop that collects the knob's children.
        knob.addSlider (BD_Slider::rotary);
        knob.setAsset (assets.*spec.asset);
        knob.setRotaryParameters (spec.startDegrees, spec.endDegrees, true);
        knob.addSlider (BD_Slider::fadingLabel);
        knob.setLabelBoundsOffset (0.0f, 16.0f, spec.labelWidth, 28.0f);
        knob.setParamManager (paramManager, spec.paramIndex);
        // Scaling, bypass fading and the child loop below all go through this list; a knob left
        // out would miss all three.
        knobs.add (&knob);
    }

    static const ButtonSpec buttonSpecs[] = {
        { &BD_Solvrin_Main_Component::activeButton, &BD_Solvrin_Assets::button_active, "Active",
          "When active, applies edge reduction to the target frequency band. This is not a full bypass - it only "
          "toggles the processing while maintaining signal flow.\n\nTip: Use with Focus Listen to A/B the "
          "processing effect on the target frequency.",
          "active" },
        { &BD_Solvrin_Main_Component::compensateButton, &BD_Solvrin_Assets::button_compensate, "Compensate",
          "When active, dynamically compensates for loudness changes caused by the edge reduction in the target "
          "frequency band, maintaining perceived level.",
          "" },
        { &BD_Solvrin_Main_Component::focusListenButton, &BD_Solvrin_Assets::button_focus_listen, "Focus Listen",
          "Solos only the frequency range being processed, allowing you to hear exactly what the Solvrin is "
          "affecting. Toggle the Active button to compare processed vs. unprocessed in this focused range.",
          "focus_listen" },
        { &BD_Solvrin_Main_Component::linkedButton, &BD_Solvrin_Assets::button_lr_linked, "Linked L/R",
          "When active, both left and right channels receive identical edge reduction, maintaining stereo balance "
          "in the target frequency range.",
          "" },
        { &BD_Solvrin_Main_Component::unlinkedButton, &BD_Solvrin_Assets::button_lr_unlinked, "Unlinked L/R",
          "When active, left and right channels are processed independently, allowing different amounts of edge "
          "reduction in each channel.",
          "" },
        { &BD_Solvrin_Main_Component::msButton, &BD_Solvrin_Assets::button_ms, "M/S Mode",
          "Allows targeting edges in the Mid (center) and/or Side components of your signal. Click repeatedly to "
          "cycle through Mid only, Side only, or both Mid and Side processing, indicated by the button's center "
          "(Mid) and ring (Side).",
          "" },
    };

    for (const auto& spec : buttonSpecs)
    {
        auto& button = this->*spec.button;
        button.setAsset (assets.*spec.asset);
        buttons.add (&button);
    }
    activeButton.setParamIndex (BDP.active, -1);
    compensateButton.setParamIndex (BDP.compensate, -1);
    focusListenButton.setParamIndex (BDP.focus_listen, -1);
    linkedButton.setParamIndex (BDP.ch_mode, 0);
    unlinkedButton.setParamIndex (BDP.ch_mode, 1);
    // The five channel modes are divided among three buttons: 0 is linked, 1 unlinked and 2 to 4
    // mid/side. The order of the list matches the asset's lit stacks: both, mid, side.
    msButton.setParamIndex (BDP.ch_mode, std::vector<int> { 2, 3, 4 });

    for (auto* knob : knobs)
    {
        // The sliders become children of the panel itself and are also kept in knobSliders, which
        // uiStateChanged() searches by parameter index.
        for (int i = 0; i < knob->getNumChildren(); ++i)
        {
            auto* slider = knob->getChild (i);
            knobSliders.add (slider);
            slider->addListener (this);
            addAndMakeVisible (slider);
            // Naming is optional: without a manager or a matching parameter the slider keeps the
            // name it has.
            if (paramManager != nullptr)
                if (auto* p = paramManager->getParamManager()[knob->getParamIndex()])
                    slider->setName (p->getName());
        }
    }

    for (auto* button : buttons)
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    for (const auto& spec : knobSpecs)
    {
        auto& knob = this->*spec.knob;
        knob.title = spec.helpTitle;
        knob.description = spec.helpText;
        knob.shortcutId = spec.keyDown;
        knob.shortcutId2 = spec.keyUp;
    }
    for (const auto& spec : buttonSpecs)
    {
        auto& button = this->*spec.button;
        button.title = spec.helpTitle;
        button.description = spec.helpText;
        button.shortcutId = spec.shortcut;
    }

    // Key bindings with their default keys; the shortcut overlay's settings
    // (keys off until the user switches them on) are applied by the editor.
    keyHandler.paramManager = paramManager;
    keyHandler.processor = processor;
    // Called after both pointers are set, so the bindings are added to a handler that already
    // knows its targets.
    keyHandler.addProductBindings();

    startTimerHz (60);
}

//==============================================================================
void BD_Solvrin_Main_Component::uiStateChanged (int index, double, unsigned)
{
    // Events may come before the references are set or after cleanup(); both cases end here.
    if (paramManager == nullptr)
        return;

    auto& pm = paramManager->getParamManager();
    auto* p = pm[index];
    if (p == nullptr)
        return;

    // The value sent with the event is ignored and the parameter is read instead, so a late event
    // still shows the current state. Buttons take the plain value, sliders the normalised one.
    const auto v = (float) p->getValue();
    const double n = p->getNormalizedValue();

    // The dimming depends on both parameters, so a change of either reads both again.
    if (index == BDP.active || index == BDP.focus_listen)
    {
        const int a = (int) pm[BDP.active]->getValue();
        const int f = (int) pm[BDP.focus_listen]->getValue();
        // Only 0 and 0 dims the panel. With Active at 0 and Focus Listen at 1 it stays lit.
        const bool dimmed = a == 0 && f == 0;
        for (auto* knob : knobs)
            knob->setBypass (dimmed, 200);
        for (auto* button : buttons)
            button->setBypass (dimmed, 200);
        activeButton.setValue ((float) a);
        focusListenButton.setValue ((float) f);
    }
    else if (index == BDP.ch_mode)
    {
        // All three receive the same mode, and each compares it with the values bound in init().
        // Mode 3, for example, belongs to msButton alone.
        linkedButton.setValue (v);
        unlinkedButton.setValue (v);
        msButton.setValue (v);
    }
    else
    {
        // Serves the remaining buttons, such as Compensate. For a knob's parameter no button
        // matches and the loop changes nothing.
        for (auto* button : buttons)
            if (button->getParamIndex() == index)
                button->setValue (v);
    }

    // Runs after every branch and does not stop at the first match, because a knob's rotary and
    // label share one index. Notification is off so that showing a value does not send it back as
    // a new edit.
    for (auto* slider : knobSliders)
        if (slider->paramIndex == index)
            slider->setValue (slider->snapValue (n, juce::Slider::notDragging), juce::dontSendNotification);
}

void BD_Solvrin_Main_Component::buttonClicked (juce::Button* b)
{
    if (processor == nullptr || paramManager == nullptr)
        return;

    auto& pm = paramManager->getParamManager();
    auto* chMode = pm[BDP.ch_mode];

    if (b == &linkedButton)
    {
        // Sets mode 0 outright instead of toggling, so clicking a lit linked button keeps the
        // mode. The host takes normalised values, hence the conversion.
        processor->setParameterNotifyingHost (BDP.ch_mode, chMode->logicalToNormalized (0));
    }
    else if (b == &unlinkedButton)
    {
        processor->setParameterNotifyingHost (BDP.ch_mode, chMode->logicalToNormalized (1));
    }
    else if (b == &msButton)
    {
        const int stack = msButton.toggleState();
        // Stack 1 becomes mode 2, stack 2 becomes 3 and stack 3 becomes 4. Any other result,
        // including 0, also gives mode 2, so a click always lands in a mid/side mode.
        const int mode = stack == 2 ? 3 : (stack == 3 ? 4 : 2);
        processor->setParameterNotifyingHost (BDP.ch_mode, chMode->logicalToNormalized (mode));
    }
    else if (b == &activeButton)
    {
        const int s = activeButton.toggleState();
        processor->setParameterNotifyingHost (BDP.active, pm[BDP.active]->logicalToNormalized (s));
    }
    else
    {
        // Reached by Compensate and Focus Listen. Their state is sent unconverted, since 0 and 1
        // are already the ends of the normalised range.
        for (auto* button : buttons)
        {
            if (button == b)
            {
                const int s = button->toggleState();
                processor->setParameterNotifyingHost (button->getParamIndex(), (float) s);
                return;
            }
        }
    }
}

//==============================================================================
void BD_Solvrin_Main_Component::timerCallbackDerived()
{
    if (paramManager == nullptr || processor == nullptr)
        return;

    auto* bridge = processor->getEngine().getGuiBridge();
    double left = 0.0, right = 0.0;
    // With no bridge or no reading the meters keep their last values instead of dropping to zero.
    if (bridge == nullptr || ! bridge->readMeterValues (left, right))
        return;

    // Turns a negative reading into a positive share of 20: 0 gives 0, -10 gives 0.5 and -20 gives
    // 1.
    lastMeterValues[0] = (float) (left / -20.0);
    lastMeterValues[1] = (float) (right / -20.0);
    meterLeft.setValue (lastMeterValues[0]);
    meterRight.setValue (lastMeterValues[1]);
}

void BD_Solvrin_Main_Component::updateThemeColors()
{
    // Modes 2 to 4 are mid/side and use the second pair of meter slots. Without a parameter
    // manager the left/right pair applies.
    const bool midSide = paramManager != nullptr && (int) paramManager->getParamManager()[BDP.ch_mode]->getValue() > 1;
    meterLeft.setColor (COLORS.getColor ((SolvrinColor) (midSide ? 29 : 25)));
    meterRight.setColor (COLORS.getColor ((SolvrinColor) (midSide ? 31 : 27)));
    repaint();
}

//==============================================================================
void BD_Solvrin_Main_Component::setScale (float newScale)
{
    // The base class goes first so that getScale(), which resized() depends on, returns the new
    // value.
    BD_Geometry::setScale (newScale);
    for (auto* knob : knobs)
        knob->setScale (newScale);
    for (auto* button : buttons)
        button->setScale (newScale);
}

void BD_Solvrin_Main_Component::resized()
{
    // The layout rectangles are at twice the pixel size, hence the half. At scale 1 meter_left's x
    // of 942 becomes 471 and its width of 20 becomes 10. A scale of zero or less is treated as 1.
    const float a = getScale() > 0.0f ? getScale() * 0.5f : 0.5f;
    auto place = [a] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<int> (juce::roundToInt (r.getX() * a), juce::roundToInt (r.getY() * a),
                                     juce::roundToInt (r.getWidth() * a), juce::roundToInt (r.getHeight() * a));
    };
    meterLeft.setBounds (place (BD_Solvrin_Assets::Bounds::meter_left));
    meterRight.setBounds (place (BD_Solvrin_Assets::Bounds::meter_right));
    renderSvgBackground();
}

void BD_Solvrin_Main_Component::renderSvgBackground()
{
    // An empty panel has nothing to render; the existing image is left alone.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // The SVG is parsed once and kept across resizes. If parsing fails the pointer stays null,
    // paint() draws nothing and the next call tries again.
    if (background == nullptr)
        background = juce::Drawable::createFromImageData (BinaryData::layer_1_bg_svg, BinaryData::layer_1_bg_svgSize);
    // An invalid image forces paint() to rasterise again even when the size has not changed.
    backgroundImage = {};
    repaint();
}

void BD_Solvrin_Main_Component::paint (juce::Graphics& g)
{
    if (background == nullptr || getWidth() < 1 || getHeight() < 1)
        return;

    // Rendering at physical pixels keeps the vector art sharp: a 544 by 267 panel at factor 2
    // needs a 1088 by 534 image. ceil() keeps a fractional size from losing its last row or
    // column.
    const float p = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = (int) std::ceil ((float) getWidth() * p);
    const int h = (int) std::ceil ((float) getHeight() * p);
    const auto bounds = getLocalBounds().toFloat();

    // The size test also catches a change of display scale, which alters the pixel size without a
    // call to resized().
    if (! backgroundImage.isValid() || backgroundImage.getWidth() != w || backgroundImage.getHeight() != h)
    {
        backgroundImage = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics raster (backgroundImage);
        // Lets the drawing use component coordinates while it fills the larger pixel image.
        raster.addTransform (juce::AffineTransform::scale (p));
        background->drawWithin (raster, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
        ++backgroundRenders;
    }

    // The target is in component coordinates, so the context's own scale brings the image back to
    // about one image pixel per screen pixel.
    g.drawImage (backgroundImage, bounds, juce::RectanglePlacement::stretchToFit);
}

void BD_Solvrin_Main_Component::paintOverChildren (juce::Graphics& g)
{
    // Both flags are needed: the panel must have the focus mark set and showing it must be
    // enabled.
    if (! (focusShown && visualizeFocus))
        return;

    // Drawn after the children so that no control covers the frame; slot 0 is also the lit Active
    // colour.
    g.setColour (COLORS.getColor ((SolvrinColor) 0).withAlpha (0.6f));
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}
