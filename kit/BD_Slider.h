#pragma once

#include "BD_Asset.h"
#include "BD_Geometry.h"
#include "BD_HelpProvider.h"
#include "BD_LookAndFeel.h"
#include "BetterSlider.h"

class UberParamManager;

/**
    The brand's composite slider: one control made of child BetterSliders, each
    painted by a BD_LookAndFeel of its own and all bound to the same parameter.
    A child is a rotary knob or a vertical bar drawn from an asset, a bar with a
    value box, or a fading value label: a value box that shows while the mouse
    is over any child (or its text is edited), then stays 300 ms, fades out in
    300 ms and is hidden; flashLabel() shows it for a while from the keyboard.

    Not a component: the owner adds the children to a component of its own and
    listens to them (a value change becomes a host parameter change, a drag
    start or end a host gesture). Call order per knob: addSlider, setAsset and
    the geometry setters of that child, further children, setParamManager, then
    setScale on every layout pass. Every per-child setter acts on the child
    added last and does nothing before the first addSlider.

    Owns its children and their look-and-feels; shares the asset with the asset
    manager's cache. Message thread only; the fade and the delayed flash run on
    its timers and never touch a destroyed slider.
*/
class BD_Slider : public BD_Geometry,
                  public juce::MouseListener,
                  public juce::Label::Listener,
                  public BD_HelpProvider,
                  private BD_Asset::Listener
{
public:
    enum Type
    {
        rotary = 1,
        bar = 2,
        barWithTextBox = 3,
        fadingLabel = 4
    };

    struct data
    {
        std::unique_ptr<BetterSlider> slider;
        std::unique_ptr<BD_LookAndFeel> lookAndFeel;
        Type type = rotary;
        juce::Rectangle<float> bounds;
    };

    BD_Slider();
    ~BD_Slider() override;

    //==============================================================================
    void addSlider (Type type);
    void setAsset (std::shared_ptr<BD_Asset> newAsset);
    void setParamManager (UberParamManager* manager, int index);

    void setRotaryParameters (float startDegrees, float endDegrees, bool flag);
    void setPadding (float left, float right, float top, float bottom);
    void setMinMaxVal (float min, float max);
    void setLinearDirection (BD_LookAndFeel::linearDirection mode);
    void setLabelBounds (juce::Rectangle<float> area);
    void setLabelBoundsOffset (float dx, float dy, float width, float height);

    void setScale (float newScale) override;
    void updateBounds() override;
    void calculateCombinedBounds();

    void setLabelVisible (bool visible, bool editable);
    void flashLabel (int milliseconds);
    void onFadeComplete() { setLabelVisible (false, false); }

    void setVisible (bool visible);
    bool isVisible() const;

    /** Every child takes the normalized value (through its own snapValue);
        nothing while unbound. */
    void setValue (float value, juce::NotificationType notification);

    /** The first child's value; 0 without children. */
    float getValue() const;
    int getParamIndex() const noexcept { return paramIndex; }

    void setBypass (bool bypassed, int milliseconds);
    void updateTheme();
    void refreshParamRange();

    /** The value box of child `index`, or null (also for an index that is no child). */
    juce::Label* findTextBoxLabel (int index) const;

    int getNumChildren() const noexcept { return (int) children.size(); }
    BetterSlider* getChild (int index) const;
    const juce::String& getName() const noexcept { return name; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void labelTextChanged (juce::Label*) override {}

    //==============================================================================
    std::function<void (juce::ModifierKeys)> onMouseDown;
    std::function<void()> onMouseUp;

    std::vector<data> children;
    juce::String name;
    BD_LinearFade_Timer fade;
    int flashCount = 0;
    std::shared_ptr<BD_Asset> asset;
    int currentIndex = -1;
    int paramIndex = -1;
    bool hasFadingLabel = false;
    bool editing = false;
    bool hovered = false;

private:
    void assetNeedsRepaint (BD_Asset*) override;
    data* current();
    void startFadeOut();
    void setFadingLabelsEditable (bool editable);

    /** Makes this slider the listener of every value box of a child slider. */
    void listenToValueBoxes (juce::Component& childSlider);

    /** A child slider's value box was deleted or added: JUCE builds a new one
        on every look-and-feel or colour change (a second editor opening sets
        the default look-and-feel again). The new box is listened to; a box
        deleted while its text was edited took its editor along without a
        word, so the editing is over. */
    void valueBoxesChanged (juce::Component& childSlider);

    struct ValueBoxWatcher : juce::ComponentListener
    {
        explicit ValueBoxWatcher (BD_Slider& s) : owner (s) {}
        void componentChildrenChanged (juce::Component& childSlider) override { owner.valueBoxesChanged (childSlider); }
        BD_Slider& owner;
    };
    ValueBoxWatcher valueBoxWatcher { *this };

    // Ends a keyboard flash. A member, not a juce::Timer::callAfterDelay: a
    // pending call of that kind belongs to no one, so a flash still waiting
    // when the editor closes and the host unloads the plug-in was never freed.
    struct FlashEnd : juce::Timer
    {
        explicit FlashEnd (BD_Slider& s) : owner (s) {}
        ~FlashEnd() override { stopTimer(); }
        void timerCallback() override;
        BD_Slider& owner;
    };
    FlashEnd flashEnd { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_Slider)
};
