#pragma once

#include "BD_EditorBase.h"
#include "BD_Solvrin_Assets.h"
#include "BD_Solvrin_Main_Component.h"

#include "LookAndFeelToolbarSymbol.h"
#include "SolvrinSharedTheme.h"

class SolvrinProcessor;

/**
    Solvrin's editor window: the framework toolbar with the product's delta,
    oversampling and theme buttons and the brand help and settings buttons,
    over the main panel.

    It owns the product's asset table, the main panel and references to the
    toolbar-symbol look-and-feel and the theme name that all open Solvrin
    editors share. Every tick polls the parameters (the panel hears of a
    change first, the toolbar second) and announces a latency change of the
    processor in a banner. Right-clicking the delta button offers "Include
    Compensate", which reaches the audio thread through a lock-free request.

    Created by SolvrinProcessor::createEditor; the host owns it. Message thread
    only.
*/
class SolvrinEditor : public BD_EditorBase<SolvrinEditor>
{
public:
    explicit SolvrinEditor (SolvrinProcessor* processor);
    ~SolvrinEditor() override;

    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* b) override;
    void handleContextMenuClick (int id, juce::Component* c) override;

    /** Menu id of the delta button's "Include Compensate" entry. */
    static constexpr int includeCompensateMenuId = 3001;

    /** The Delta Mode menu of the delta button (right click). */
    void showDeltaModeMenu();

    /** The Delta Mode menu's result: 3001 flips "Include Compensate". */
    void deltaModeMenuResult (int id);

    /** Adds the reduction meters to the help overlay; nothing while help mode is off. */
    void addExtraHelpAreas();

    //==============================================================================
    BD_Solvrin_Assets assets;
    juce::SharedResourcePointer<LookAndFeelToolbarSymbol> symbolLookAndFeel;
    BD_Solvrin_Main_Component mainComponent;
    juce::SharedResourcePointer<SolvrinSharedTheme> sharedTheme;

private:
    SolvrinProcessor& solvrinProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SolvrinEditor)
};
