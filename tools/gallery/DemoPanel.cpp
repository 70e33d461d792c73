/*
 * Paints a panel of brand controls without a window and saves it as PNG sheets with one row per
 * theme. A single Panel creates its own parameter set, binds the knobs and buttons to it, and is
 * rendered at two scales and then once more bypassed. For each row the theme is copied into the
 * shared COLORS table, the controls are told to update, and a snapshot is taken, in that order.
 * COLORS and the asset manager outlive the panel, so they are reset or deleted only after it is
 * destroyed.
 */
#include "DemoPanel.h"

#include "BD_AssetManager.h"
#include "BD_BarMeter.h"
#include "BD_Button.h"
#include "BD_Slider.h"
#include "BooleanParameter.h"
#include "DiscreteParameter.h"
#include "FontManager.h"
#include "GalleryArtwork.h"
#include "ParamManager.h"
#include "Themes.h"
#include "UberParamManager.h"

namespace
{
// The values serve as parameter indices and numParams as their count, so numParams has to stay
// last.
enum ParamIndex
{
    active,
    freq,
    q,
    depth,
    compensate,
    focus,
    channelMode,
    numParams
};

std::unique_ptr<UberParamManager> makeParameters()
{
    auto* pm = new ParamManager (numParams, 1, 1);
    pm->addParameter (active, new BooleanParameter ("active", "Active", "", true, "", 0));
    pm->addParameter (freq, new Parameter ("freq", "Freq", "Hz", 1000.0, 16000.0, 6000.0, 0, "", 0));
    pm->addParameter (q, new Parameter ("q", "Q", "", 0.5, 8.0, 2.0, 2, "", 0));
    pm->addParameter (depth, new Parameter ("depth", "Depth", "dB", 0.0, 20.0, 6.0, 1, "", 0));
    pm->addParameter (compensate, new BooleanParameter ("compensate", "Compensate", "", false, "", 0));
    pm->addParameter (focus, new BooleanParameter ("focus", "Focus", "", true, "", 0));
    // The five labels stand for the values 0 to 4; the channel-mode buttons in Panel refer to them
    // by number: 0, 1, and 2 to 4 for the M/S button.
    pm->addParameter (channelMode, new DiscreteParameter ("mode", "Mode", "", 0, 4, 3, "L/R|Unlinked|M/S|Mid|Side", 0));
    pm->commit();
    return std::make_unique<UberParamManager> (pm, "SolvrinGallery.conf");
}

// Returns the address of the table entry, not a copy of the colour, so an asset built once can
// still follow a later COLORS.copyFrom().
const juce::Colour* slot (SolvrinColor s)
{
    return COLORS.getColorPtr (s);
}

std::shared_ptr<BD_Asset> makeKnob (const juce::String& name, SolvrinColor arcLeft, SolvrinColor arcEnd,
                                    SolvrinColor arcRight, SolvrinColor ring, SolvrinColor fill,
                                    SolvrinColor outline)
{
    using namespace GalleryArtwork;
    // Each list of placeholders pairs by position with the list of colours after it, so both must
    // grow together. The ring reuses the pointer artwork with one colour for both placeholders,
    // and the marker replaces none.
    return BD_AssetManager::getInstance()->createKnobAsset (
        name, knob_face_svg, knob_face_svgSize, "face", {BD::REPLACE1, BD::REPLACE2, BD::REPLACE3},
        {slot (arcLeft), slot (arcEnd), slot (arcRight)}, 1.0f, knob_pointer_svg, knob_pointer_svgSize, "ring",
        {BD::REPLACE1, BD::REPLACE2}, {slot (ring), slot (ring)}, 1.0f, knob_pointer_svg, knob_pointer_svgSize,
        "pointer", {BD::REPLACE1, BD::REPLACE2}, {slot (fill), slot (outline)}, 0.3f, knob_body_svg,
        knob_body_svgSize, "body", 1.0f, knob_marker_svg, knob_marker_svgSize, "marker", {}, {}, 1.0f);
}

/** Stack 0 off, stacks 1 to states - 1 on. */
std::shared_ptr<BD_Asset> makeButton (const juce::String& name, SolvrinColor on, SolvrinColor off, int states)
{
    using namespace GalleryArtwork;
    const ButtonLayerDef offLayer (button_off_svg, button_off_svgSize, "off", {BD::RED_DARK}, {slot (off)}, 1.0f);
    const ButtonLayerDef onLayer (button_on_svg, button_on_svgSize, "on", {BD::RED}, {slot (on)}, 0.0f);
    // With 4 states this gives one plain stack and three identical lit ones, so each non-zero
    // state of the M/S button looks the same.
    std::vector<std::vector<ButtonLayerDef>> stacks {{offLayer}};
    for (int i = 1; i < states; ++i)
        stacks.push_back ({offLayer, onLayer});
    return BD_AssetManager::getInstance()->createButtonAsset (name, stacks);
}

/** Runs every fade of an asset to its end (the panel is painted, not animated). */
void finishFades (BD_Asset& asset)
{
    auto finish = [] (BD_LinearFade_Timer& fade)
    {
        // The callback is called by hand until the fade stops its own timer; the cap of 1000 steps
        // ends the loop even if a fade never does.
        for (int i = 0; i < 1000 && fade.isTimerRunning(); ++i)
            fade.timerCallback();
    };
    // The asset, its stacks and their layers each have a fade of their own, so all three levels
    // are run out.
    finish (asset.fade);
    for (auto& stack : asset.stacks)
    {
        finish (stack->fade);
        for (auto& layer : stack->layers)
            finish (layer->fade);
    }
}

/** The panel: a background in the theme's colour and the controls as children. */
class Panel : public juce::Component
{
public:
    Panel()
    {
        struct KnobSpec
        {
            const char* name;
            int param;
            float x, start, end, labelWidth;
            // In the order of makeKnob's colour parameters: three arc colours, ring, pointer fill,
            // pointer outline.
            SolvrinColor colours[6];
        };
        const KnobSpec specs[] = {
            {"demo_freq", freq, 40, -150, 150, 108,
             {COL_FREQ_ARC_LEFT, COL_FREQ_ARC_END, COL_FREQ_ARC_RIGHT, COL_FREQ_RING, COL_FREQ_POINTER_FILL,
              COL_FREQ_POINTER_OUTLINE}},
            {"demo_q", q, 300, -135, 135, 76,
             {COL_Q_ARC, COL_Q_ARC, COL_Q_ARC, COL_Q_RING, COL_Q_POINTER_FILL, COL_Q_POINTER_OUTLINE}},
            {"demo_depth", depth, 560, -150, 150, 76,
             {COL_DEPTH_ARC_LEFT, COL_DEPTH_ARC_END, COL_DEPTH_ARC_RIGHT, COL_DEPTH_RING, COL_DEPTH_POINTER_FILL,
              COL_DEPTH_POINTER_OUTLINE}},
        };

        for (auto& spec : specs)
        {
            const auto& c = spec.colours;
            auto asset = makeKnob (spec.name, c[0], c[1], c[2], c[3], c[4], c[5]);
            asset->setCoreBounds ({spec.x, 40.0f, 200.0f, 200.0f});
            auto knob = std::make_unique<BD_Slider>();
            // The rotary slider is added before the label because setBypass() reaches the asset
            // through children[0].
            knob->addSlider (BD_Slider::rotary);
            knob->setAsset (asset);
            knob->setRotaryParameters (spec.start, spec.end, true);
            knob->addSlider (BD_Slider::fadingLabel);
            knob->setLabelBoundsOffset (0.0f, 16.0f, spec.labelWidth, 28.0f);
            knob->setParamManager (parameters.get(), spec.param);
            // The knob's sliders become direct children of the panel, while the knob object keeps
            // owning them.
            for (auto& child : knob->children)
                addAndMakeVisible (*child.slider);
            knobs.push_back (std::move (knob));
        }

        struct ButtonSpec
        {
            const char* name;
            int param, onValue, states;
            SolvrinColor on, off;
        };
        const ButtonSpec buttonSpecs[] = {
            {"demo_active", active, -1, 2, COL_ACTIVE_ON, COL_ACTIVE_OFF},
            {"demo_compensate", compensate, -1, 2, COL_COMPENSATE_ON, COL_COMPENSATE_OFF},
            {"demo_focus", focus, -1, 2, COL_FOCUS_ON, COL_FOCUS_OFF},
            {"demo_linked", channelMode, 0, 2, COL_LINKED_ON, COL_LINKED_OFF},
            {"demo_unlinked", channelMode, 1, 2, COL_UNLINKED_ON, COL_UNLINKED_OFF},
            {"demo_ms", channelMode, -2, 4, COL_MS_MID_ON, COL_MS_MID_OFF},
        };

        // Steps of 110 put the six buttons at x = 40, 150, 260, 370, 480 and 590.
        float x = 40.0f;
        for (auto& spec : buttonSpecs)
        {
            auto asset = makeButton (spec.name, spec.on, spec.off, spec.states);
            asset->setCoreBounds ({x, 330.0f, 72.0f, 72.0f});
            x += 110.0f;
            auto button = std::make_unique<BD_Button> (spec.name);
            button->setAsset (asset);
            // Here -2 only marks the button that covers several values; other values of onValue
            // are passed on as they are.
            if (spec.onValue == -2)
                button->setParamIndex (spec.param, std::vector<int> {2, 3, 4});
            else
                button->setParamIndex (spec.param, spec.onValue);
            // The buttons are not given the parameter manager, so each one's state is copied from
            // it once.
            button->setValue ((float) parameters->getValue (spec.param));
            addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }

        for (int i = 0; i < 2; ++i)
        {
            auto meter = std::make_unique<BD_BarMeter>();
            meter->stopTimer(); // painted, not animated
            meter->setOrientation (2);
            addAndMakeVisible (*meter);
            meters.push_back (std::move (meter));
        }
        // Two reductions, -7 and -12 dB of a 20 dB scale, the second one's peak held higher.
        meters[0]->setValue (0.35f);
        // 0.8 of 20 dB is 16 dB for the peak; the five calls with 0.6 that follow bring the level
        // to 12 dB.
        meters[1]->setValue (0.8f);
        for (int i = 0; i < 5; ++i)
            meters[1]->setValue (0.6f);
    }

    ~Panel() override
    {
        // Detaches the sliders while they and the panel both exist; the knobs vector is destroyed
        // before the Component base class.
        for (auto& knob : knobs)
            for (auto& child : knob->children)
                removeChildComponent (child.slider.get());
    }

    void applyScale (float scale)
    {
        for (auto& knob : knobs)
        {
            knob->setScale (scale);
            knob->setLabelVisible (true, true); // as under the mouse: the value label shows
        }
        for (auto& button : buttons)
            button->setScale (scale);
        // The meters stand at x = 830 and 880 and end at 40 + 362 = 402, level with the bottom of
        // the buttons (330 + 72).
        for (int i = 0; i < 2; ++i)
            meters[(size_t) i]->setBounds (BD_Geometry::designToPixels ({830.0f + 50.0f * (float) i, 40.0f, 24.0f, 362.0f},
                                                                         scale));
        // Half a pixel per design unit and scale step: 480 by 220 pixels at scale 1, 960 by 440 at
        // scale 2.
        setSize ((int) (960 * scale * 0.5f), (int) (440 * scale * 0.5f));
    }

    // Call this after COLORS has changed. The meters receive colours by value, so they have to be
    // set again for every theme.
    void applyTheme()
    {
        for (auto& knob : knobs)
            knob->updateTheme();
        for (auto& button : buttons)
            button->updateTheme();
        meters[0]->setColor (COLORS.getColor (COL_MS_MID_ON));
        meters[1]->setColor (COLORS.getColor (COL_MS_SIDE_ON));
    }

    void setBypass (bool bypassed)
    {
        for (auto& knob : knobs)
        {
            knob->setBypass (bypassed, 200);
            // Starting the bypass only starts the fades; running them out at once makes the next
            // snapshot show the final dimming.
            finishFades (*knob->children[0].lookAndFeel->getAsset());
        }
        for (auto& button : buttons)
        {
            button->setBypass (bypassed, 200);
            finishFades (*button->getAsset());
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (COLORS.getColor (COL_BACKGROUND)); }

private:
    // Declared before the knobs, which hold a raw pointer to it, so that it is destroyed after
    // them.
    std::unique_ptr<UberParamManager> parameters = makeParameters();
    std::vector<std::unique_ptr<BD_Slider>> knobs;
    std::vector<std::unique_ptr<BD_Button>> buttons;
    std::vector<std::unique_ptr<BD_BarMeter>> meters;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A JUCE FileOutputStream appends to an existing file, so an old sheet has to be removed
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** One row per theme (or only the first theme): the panel with the theme's name. */
juce::Image renderSheet (Panel& panel, float scale, int numThemes)
{
    // The scale comes first because the image size below is read from the panel. At scale 2 a row
    // takes 440 + 48 = 488 pixels.
    panel.applyScale (scale);
    const int caption = (int) (24 * scale);
    juce::Image sheet (juce::Image::ARGB, panel.getWidth(), numThemes * (panel.getHeight() + caption), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xFF101010));

    for (int t = 0; t < numThemes; ++t)
    {
        const auto theme = Themes::createByIndex (t);
        // The table must hold the new theme before the controls update and the snapshot runs,
        // since paint() reads COLORS too.
        COLORS.copyFrom (theme);
        panel.applyTheme();

        const int y = t * (panel.getHeight() + caption);
        g.setColour (BD::TEXT_LABEL);
        g.setFont (FontManager::getInstance()->getSemiBoldFont (14.0f * scale, false));
        g.drawText (theme.name, (int) (8 * scale), y, panel.getWidth(), caption, juce::Justification::centredLeft);
        g.drawImageAt (panel.createComponentSnapshot (panel.getLocalBounds()), 0, y + caption);
    }
    return sheet;
}
} // namespace

bool renderDemoPanels (const juce::File& folder)
{
    // Once a write has failed, the short-circuit in each later step skips the remaining sheets.
    bool ok = true;
    {
        // The inner scope destroys the panel and its assets' users before the asset manager is
        // deleted below.
        Panel panel;
        for (float scale : {1.0f, 2.0f})
            ok = ok && writePng (renderSheet (panel, scale, Themes::numThemes),
                                 folder.getChildFile ("controls_scale_" + juce::String ((int) scale) + ".png"));

        panel.setBypass (true);
        ok = ok && writePng (renderSheet (panel, 2.0f, Themes::numThemes), folder.getChildFile ("controls_bypassed_scale_2.png"));
    }
    // Rendering leaves the last theme in the shared table, so the classic one is put back.
    COLORS.copyFrom (Themes::createClassic());
    BD_AssetManager::deleteInstance();
    return ok;
}
