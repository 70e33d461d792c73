#pragma once

#include "BD_Asset.h"
#include "BD_Palette.h"
#include "BD_Rescale.h"

/**
    The brand look-and-feel, in two roles.

    Slider painter: each child slider of a BD_Slider gets an instance of its own
    that draws the child from one shared BD_Asset. A rotary slider turns the
    asset's rotating layers between rotaryStart and rotaryEnd degrees; a linear
    slider moves, stretches or fades the asset by one of the linearDirection
    modes. It also makes and paints the slider's value box: semi-bold text on a
    rounded fill with an outline, the infinity sign 1.7 times larger.

    Menu painter: the editor and its overlays keep one instance for their popup
    menus (dark background, grey highlight, bold section headers, icon or tick
    column, submenu arrow), setting its scale before each menu is shown. A menu
    shown with a target component in the editor is enlarged by JUCE along with
    the editor's transform (the host's scale factor), so the painter draws at
    the scale alone; a menu shown from a window that the host's factor does not
    reach (a dialog) needs an instance whose scale is the dialog's. The second
    scale factor of BD_Rescale is for the dialogs that share the editor's
    instance as their palette.

    Sizes are design values times s, the scale when above 0 and 1 otherwise.
    Owned by whoever installs it, which must outlive every component and menu
    that uses it. Message thread only.
*/
class BD_LookAndFeel : public juce::LookAndFeel_V4, public BD_Rescale
{
public:
    /** How a linear slider's asset follows the value. */
    enum linearDirection
    {
        fixed = 0,
        moveRight,
        moveLeft,
        growDown,
        growUp,
        growRight,
        growLeft,
        growHorizontally,
        growVertically,
        fadeIn,
        fadeOut,
        fadeInFirstHalf,
        fadeOutSecondHalf
    };

    /** The (colour id, ARGB) pairs applied over LookAndFeel_V4's default scheme, in order. */
    static const juce::uint32 standardColours[98][2];

    BD_LookAndFeel();
    ~BD_LookAndFeel() override;

    /** fontSize back to 16 and the colour table applied again. */
    void init();
    void reset() {}

    /** Stores the scale and re-scales the asset, if any. */
    void setScale (float newScale) override;

    void setAsset (std::shared_ptr<BD_Asset> newAsset, int index);
    bool hasAsset() const noexcept { return asset != nullptr; }
    BD_Asset* getAsset() const noexcept { return asset.get(); }

    void setLinearDirection (int mode) noexcept { direction = mode; }
    void setRotaryParameters (float startDegrees, float endDegrees, bool) noexcept
    {
        rotaryStart = startDegrees;
        rotaryEnd = endDegrees;
    }
    void setPadding (float left, float right, float top, float bottom) noexcept
    {
        padLeft = left;
        padRight = right;
        padTop = top;
        padBottom = bottom;
    }
    void setMinMaxVal (float min, float max) noexcept
    {
        minVal = min;
        maxVal = max;
    }
    void setBounds (juce::Rectangle<float> area) noexcept { bounds = {0.0f, 0.0f, area.getWidth(), area.getHeight()}; }

    //==============================================================================
    /** The asset's rectangle and opacity (-1: unchanged) for a direction mode,
        a padded drawing area and a mapped position; any mode outside 0..12 is
        `fixed`. */
    static juce::Rectangle<float> linearAssetRectangle (int mode, juce::Rectangle<float> area, float assetWidth,
                                                        float p, float& opacity);

    /** The padded drawing area of a linear slider of that size. */
    juce::Rectangle<float> linearDrawingArea (float width, float height) const noexcept;

    /** The slider's linear position mapped onto minVal..maxVal; a slider whose
        range is empty sits at its start instead of a NaN position. */
    float mappedLinearPosition (const juce::Slider& slider) const noexcept;

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool enabled, bool highlighted, bool down) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** Every pop-up menu window it paints hands the keys back, when it
        closes, to the window that had them when it opened (PopupMenuFocus). */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override {}
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 8; }
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    //==============================================================================
    // Own hooks, not the framework's (whose signatures differ): nothing calls them.
    using juce::LookAndFeel_V4::createDropShadowerForComponent;
    using juce::LookAndFeel_V4::getPopupMenuFont;
    virtual std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component*);
    virtual juce::Font getPopupMenuFont (juce::PopupMenu&);

    //==============================================================================
    std::shared_ptr<BD_Asset> asset;
    int direction = fixed;
    int assetIndex = 0;
    float padTop = 0.0f, padRight = 0.0f, padBottom = 0.0f, padLeft = 0.0f;
    float minVal = 0.0f, maxVal = 1.0f;
    float rotaryStart = 0.0f, rotaryEnd = 0.0f;
    juce::Rectangle<float> bounds;
    float fontSize = 16.0f;

    juce::Colour menuBackgroundColour = BD::BG;
    juce::Colour menuAccentColour = BD::YELLOW;
    juce::Colour menuHighlightColour = BD::BG.brighter (0.25f);

private:
    void applyColourTable();

    /** Menus are drawn at the scale alone, never times the second factor: JUCE
        enlarges a menu's window by the transform of its target component, and
        the editor's transform carries the host's factor. */
    float menuScale() const noexcept { return getScaleOrOne(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_LookAndFeel)
};
