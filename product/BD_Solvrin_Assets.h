#pragma once

#include "BD_AssetManager.h"
#include "Themes.h"

#include <memory>
#include <vector>

/**
    Solvrin's catalogue of vector assets: the Freq, Q and Depth knobs, the six
    buttons of the main panel and the three toolbar buttons, built from the
    embedded SVG layers through the process-wide BD_AssetManager, with their
    recolourable parts bound to slots of the live theme COLORS.

    Each product editor owns one table. The table shares its assets with the
    asset manager's cache and with the controls that draw them; destroying a
    table deletes the asset manager (the next init() of any table makes a new
    one) while the assets another table holds stay valid through that table's
    own pointers.

    applyTheme() copies a theme into COLORS in place, refreshes the three
    cached colours the editor tints its own drawing with, and recolours every
    layer of this table's assets; other tables' layers change only when their
    own applyTheme() runs. It does not repaint.

    Message thread only. Building and recolouring parse SVG and allocate.
*/
class BD_Solvrin_Assets
{
public:
    /** The product's layout rectangles (x, y, width, height) in the design space
        of twice the pixel size. Inline, so that they are built before any
        load-time reader in a unit that includes this header. */
    struct Bounds
    {
        static inline const juce::Rectangle<float> main_frame{0, 0, 1088, 534};
        static inline const juce::Rectangle<float> knob_freq{88, 247, 200, 200};
        static inline const juce::Rectangle<float> knob_q{409, 163, 158, 158};
        static inline const juce::Rectangle<float> knob_depth{664, 246, 200, 200};
        static inline const juce::Rectangle<float> button_active{50, 35, 110, 110};
        static inline const juce::Rectangle<float> button_compensate{532, 379, 72, 72};
        static inline const juce::Rectangle<float> button_focus_listen{532, 429, 72, 72};
        static inline const juce::Rectangle<float> button_lr_linked{664, 34, 72, 72};
        static inline const juce::Rectangle<float> button_lr_unlinked{726, 34, 72, 72};
        static inline const juce::Rectangle<float> button_ms{788, 34, 72, 72};
        static inline const juce::Rectangle<float> meter_left{942, 54, 20, 425};
        static inline const juce::Rectangle<float> meter_right{1011, 54, 20, 425};
    };

    /** Tag for a table that builds nothing until init() is called. */
    struct DeferInit
    {
    };

    /** Builds every asset (init()). */
    BD_Solvrin_Assets();

    /** Empty members and the initial cached colours; init() has not run. */
    explicit BD_Solvrin_Assets (DeferInit);

    /** Releases this table's assets, then deletes the asset manager. */
    ~BD_Solvrin_Assets();

    /** Builds all twelve assets anew through the asset manager (creating it when
        there is none), replacing any built by an earlier call, and gives the nine
        panel assets their layout rectangles as core bounds. The toolbar assets
        keep their natural size; the editor places their buttons in pixels. */
    void init();

    /** Copies the theme into COLORS in place when it has COLORS' slot count
        (else COLORS stays as it is), refreshes the cached colours from COLORS
        and rebuilds every layer of this table's assets from the current slot
        colours. Before init() no layer exists and none is touched. */
    void applyTheme (const BD_Theme<SolvrinColor>& theme);

    //==============================================================================
    std::shared_ptr<BD_Asset> knob_freq;
    std::shared_ptr<BD_Asset> knob_q;
    std::shared_ptr<BD_Asset> knob_depth;
    std::shared_ptr<BD_Asset> button_active;
    std::shared_ptr<BD_Asset> button_compensate;
    std::shared_ptr<BD_Asset> button_focus_listen;
    std::shared_ptr<BD_Asset> button_lr_linked;
    std::shared_ptr<BD_Asset> button_lr_unlinked;
    std::shared_ptr<BD_Asset> button_ms;
    std::shared_ptr<BD_Asset> button_delta;
    std::shared_ptr<BD_Asset> button_theme;
    std::shared_ptr<BD_Asset> button_oversampling;

    /** The twelve members above, in that order, once init() has run. */
    std::vector<std::shared_ptr<BD_Asset>*> allAssets;

    /** Theme slots 35 (background), 33 (toolbar accent) and 0 (Active on) as of
        the last applyTheme(); BD::BG, BD::YELLOW and BD::RED before the first. */
    juce::Colour backgroundColour;
    juce::Colour accentColour;
    juce::Colour primaryColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_Solvrin_Assets)
};
