#pragma once

#include "BD_MainComponentBase.h"
#include "BD_Solvrin_Assets.h"

#include "BD_BarMeter.h"

class SolvrinProcessor;

/**
    Solvrin's control surface under the toolbar: the Freq, Q and Depth knobs,
    the Active, Compensate and Focus Listen buttons, the three channel-mode
    buttons (linked, unlinked, mid/side with its three mid/side modes) and the
    two reduction meters, over the vector background.

    Parameter changes arrive through uiStateChanged from the editor's poller;
    clicks and drags go to the processor as editor changes (undo step, host
    told inside a gesture). The meters read the engine's GUI bridge on the
    panel's 60 Hz timer. While Active and Focus Listen are both off the whole
    panel fades to its bypass look.

    Owned by the product editor, which calls setEditorRefs, init, then
    setScale on every layout and cleanup before destroying it. The asset table
    must outlive the panel. Message thread only; the background is rasterised
    once per pixel size and reading the meters allocates nothing.
*/
class BD_Solvrin_Main_Component : public BD_MainComponentBase<BD_Solvrin_Main_Component>
{
public:
    explicit BD_Solvrin_Main_Component (BD_Solvrin_Assets& assetTable);
    ~BD_Solvrin_Main_Component() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void setScale (float newScale) override;
    void buttonClicked (juce::Button* b) override;
    void uiStateChanged (int index, double value, unsigned flags) override;

    /** Keeps the three references; registers the panel with the poller (once). */
    void setEditorRefs (UberParamManager* manager, SolvrinProcessor* processor, BD_UI_State* state);

    /** Builds the controls on the asset table and starts the panel timer. */
    void init();

    /** The meter update, 60 times a second. */
    void timerCallbackDerived();

    /** Makes the background be rendered again at the next paint. */
    void renderSvgBackground();

    /** Meter colours for the live theme and the current channel mode. */
    void updateThemeColors();

    /** Stops the timer and forgets the processor and the parameter front. */
    void cleanup();

    //==============================================================================
    BD_Slider freqKnob, qKnob, depthKnob;
    BD_Button activeButton { {} }, compensateButton { {} }, focusListenButton { {} }, linkedButton { {} },
        unlinkedButton { {} }, msButton { {} };
    BD_BarMeter meterLeft, meterRight;
    BD_Solvrin_Assets& assets;
    SolvrinProcessor* processor = nullptr;
    float lastMeterValues[2] {};

    /** How many times the background was rasterised (for the layout checks). */
    int backgroundRenders = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_Solvrin_Main_Component)
};
