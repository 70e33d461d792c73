#pragma once

#include "AbstractOverlay.h"
#include "DynamicHelpTip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One registered help area of an editor (editor coordinates). */
struct HelpArea
{
    juce::Rectangle<int> area;
    juce::String helpId;
    int position = -1; ///< bubble placement code (see DynamicHelpTip::placeBubble)
    int spare = -1;    ///< passed as -1 by every caller, read by nothing
};

/**
    The framework editor's context-help mode: a transparent cover over the
    editor that takes no clicks, so the editor stays usable. When the mouse
    rests on a registered help area, a speech bubble (DynamicHelpTip, a
    desktop window of its own) shows the title and text found for the area's
    help id in the help sources, in this order, a later one overriding an
    earlier one: the embedded "help.xml", "defaultHelp.xml" and "help.json",
    an embedded "defaultHelp_json" when there is one, and the user's file
    "<product>_help.json" in the data folder.

    The user's file is outside text: it is read only when it is a regular
    file of at most maxUserHelpBytes, valid UTF-8 and nested no deeper than
    maxJsonDepth as JUCE's recursive JSON parser reads it (strings in either
    quote kind, escapes, the character after a minus sign), so the parser
    never sees anything that could exhaust the stack; nor a text that ends in
    a minus sign, whose "first digit" the parser would read past the end. A refused or unparsable file is reported once,
    by the "Help.json Error" box, and help then comes from the embedded
    sources only.

    Owned by the editor (QuillonBraeLabsEditor::addDynamicHelpOverlay), which
    registers the areas before adding it. Sends no messages of its own.
    Message thread only: the 100 ms timer, the overlay and the tip.
*/
class DynamicHelpOverlay : public AbstractOverlay,
                           public juce::Timer
{
public:
    /** Largest user help file read at all. */
    static constexpr juce::int64 maxUserHelpBytes = 256 * 1024;

    /** Deepest nesting of arrays and objects accepted in the user help file. */
    static constexpr int maxJsonDepth = 32;

    DynamicHelpOverlay();
    ~DynamicHelpOverlay() override;

    //==============================================================================
    void addHelpArea (juce::Rectangle<int> area, const juce::String& helpId, int position, int spare);
    void clearHelpAreas();
    int getNumHelpAreas() const noexcept { return helpAreas.size(); }
    const HelpArea& getHelpArea (int index) const { return helpAreas.getReference (index); }

    /** The first area in list order containing p (left and top edges inside,
        right and bottom outside), else -1. */
    int getHelpAreaIndexBelowCursor (juce::Point<int> p) const;

    /** Shows the tip for currentAreaIndex, when a source knows its id. */
    void showHelpItem();

    /** Looks the id up in the sources; false when none gives a title. */
    bool findHelp (const juce::String& helpId, juce::String& title, juce::String& text) const;

    //==============================================================================
    /** What one tick reads from the desktop. */
    struct TickInput
    {
        bool focused = true;           ///< the editor's window has the keyboard focus
        int clickCount = 0;            ///< the desktop's mouse-click counter
        int wheelCount = 0;            ///< the desktop's mouse-wheel counter
        juce::Point<int> mouse;        ///< in overlay coordinates
        bool dragging = false;         ///< the main mouse button drags
    };

    /** One tick of the dwell and idle logic (timerCallback reads the desktop
        and calls this). */
    void tick (const TickInput& input);

    void timerCallback() override;

    //==============================================================================
    void setScale (float s) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}

    /** Applies the tip's text font, round (15 * tip scale). */
    void applyTipFont();

    //==============================================================================
    /** The user's help file: "<product>_help.json" in the data folder. */
    static juce::File getUserHelpFile();

    /** Reads and parses a user help file within the limits above; the
        failure's message is what the "Help.json Error" box says. */
    static juce::Result parseUserHelpFile (const juce::File& file, juce::var& result);

    /** Parses user help text within the limits above. */
    static juce::Result parseUserHelpText (const juce::String& text, juce::var& result);

    //==============================================================================
    DynamicHelpTip tip;
    float tipScaleFactor = 1.0f;
    juce::Point<int> lastMousePosition;
    std::unique_ptr<juce::XmlElement> helpXml;
    std::unique_ptr<juce::XmlElement> defaultHelpXml;
    juce::var defaultHelpJson, userHelpJson, helpJson;
    juce::Array<HelpArea> helpAreas;
    int lastClickCount = 0, lastWheelCount = 0;
    int currentAreaIndex = -1;
    int shownAreaIndex = -1;
    int dwellTicks = 5;
    int idleTicks = 0;

private:
    void hideTip();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
