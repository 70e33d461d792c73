#pragma once

#include "BD_UI_State.h"

#include "BD_ModifierKeyHandler.h"

#include "BD_Asset.h"
#include "BD_Button.h"
#include "BD_Geometry.h"
#include "BD_Slider.h"
#include "BetterSlider.h"
#include "QuillonBraeLabsEditor.h"
#include "UberParamManager.h"

#include <functional>
#include <memory>

/**
    The brand's main-panel base: what any panel under the toolbar needs beside
    its own controls. It keeps the lists of knobs, buttons and their child
    sliders, turns knob drags into host gestures with one undo step each, opens
    the editor's global menu on a right click, runs the panel's 60 Hz timer and
    holds the state of the keyboard-focus frame.

    T is the product panel: it supplies buttonClicked, uiStateChanged and
    timerCallbackDerived (called directly, not virtually), and fills the lists
    in its init(). Message thread only; the right-click menu is posted through
    the message queue and does nothing once the editor is gone.
*/
template <typename T>
class BD_MainComponentBase : public juce::Component,
                             public BD_Geometry,
                             public juce::Timer,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public BD_UI_State::Listener,
                             public BD_Asset::Listener
{
public:
    BD_MainComponentBase() { setInterceptsMouseClicks (true, true); }

    ~BD_MainComponentBase() override
    {
        if (uiState != nullptr)
            uiState->removeListener (this);
        stopTimer();
        releaseKeyHolds();
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    /** Left button: the panel takes the keyboard focus. Right button: the
        editor's global menu with "Shortcuts..." first, posted asynchronously. */
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
        {
            grabKeyboardFocus();
            return;
        }

        auto* editor = findParentComponentOfClass<QuillonBraeLabsEditor>();
        if (editor == nullptr)
            return;

        juce::Component::SafePointer<QuillonBraeLabsEditor> weak (editor);
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* ed = weak.getComponent())
            {
                juce::PopupMenu menu;
                menu.addItem (shortcutsMenuId, "Shortcuts...", true, false);
                menu.addSeparator();
                const auto now = juce::Time::getCurrentTime();
                const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                              0.0f, 0.0f, 0.0f, ed, ed, now, {}, now, 1, false);
                ed->showGlobalContextMenu (event, menu);
            }
        });
    }

    //==============================================================================
    void sliderValueChanged (juce::Slider* s) override
    {
        if (auto* slider = findKnobSlider (s); slider != nullptr && proc() != nullptr)
            proc()->setParameterNotifyingHost (slider->paramIndex, (float) slider->getValue());
    }

    void sliderDragStarted (juce::Slider* s) override
    {
        if (auto* slider = findKnobSlider (s); slider != nullptr && proc() != nullptr && paramManager != nullptr)
        {
            proc()->beginParameterChangeGesture (slider->paramIndex);
            paramManager->touchParameterFromUI (slider->paramIndex);
            dragging = true;
        }
    }

    void sliderDragEnded (juce::Slider* s) override
    {
        if (auto* slider = findKnobSlider (s); slider != nullptr && proc() != nullptr && paramManager != nullptr)
        {
            paramManager->releaseParameterFromUI (slider->paramIndex);
            proc()->endParameterChangeGesture (slider->paramIndex);
            dragging = false;
        }
    }

    void assetNeedsRepaint (BD_Asset*) override { repaint(); }

    /** The keyboard-focus tick, then the product's own (meters). */
    void timerCallback() override
    {
        focusTrackingTick();
        static_cast<T*> (this)->timerCallbackDerived();
    }

    //==============================================================================
    // Keyboard control of the panel: the key handler holds the bindings, the
    // panel tells it what only a component knows (focus, mouse, text fields).
    bool keyPressed (const juce::KeyPress& key) override
    {
        return keyHandler.handleKeyPress (key, BD_ModifierKeyHandler::isTextEditorFocused(), onStepKey);
    }

    bool keyStateChanged (bool isKeyDown) override
    {
        if (! isKeyDown)
            keyHandler.handleKeyRelease ([] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); });
        return false;
    }

    /** Modifier hold keys follow Shift and Alt, released plain hold keys are
        restored, and the focus frame follows whether the keys would act. */
    void focusTrackingTick()
    {
        const auto state = BD_ModifierKeyHandler::panelFocusOf (*this, dragging);
        // Shift and Alt as JUCE follows them from the events of its windows:
        // the hold keys need no mouse button, so nothing is asked of the X
        // server on every tick.
        if (keyHandler.paramManager != nullptr && keyHandler.processor != nullptr)
            keyHandler.trackModifiers (state.over, state.noText, juce::ModifierKeys::currentModifiers);

        const bool target = BD_ModifierKeyHandler::focusFrameTarget (keyHandler.enabled, dialogOpen, visualizeFocus,
                                                                     mouseFocus, state.focused, state.over);
        if (target != focusShown)
        {
            focusShown = target;
            if (visualizeFocus)
                repaint();
        }
    }

    /** Hold keys still in effect are put back (closing the editor while Alt is held). */
    void releaseKeyHolds() { keyHandler.restoreHeldKeys(); }
    //==============================================================================

    /** Menu id of the global menu's "Shortcuts..." entry. */
    static constexpr int shortcutsMenuId = 9001;

    std::function<void (int)> onStepKey;
    BD_ModifierKeyHandler keyHandler;
    bool focusShown = false, visualizeFocus = false, mouseFocus = true, dialogOpen = false, dragging = false;
    juce::Array<BD_Slider*> knobs;
    juce::Array<BD_Button*> buttons;
    juce::Array<BetterSlider*> knobSliders;
    UberParamManager* paramManager = nullptr;
    BD_UI_State* uiState = nullptr;
    std::unique_ptr<juce::Drawable> background;
    juce::Image backgroundImage;

protected:
    /** The knob slider `s` is, or null for any other slider. */
    BetterSlider* findKnobSlider (juce::Slider* s) const
    {
        for (auto* k : knobSliders)
            if (k == s)
                return k;
        return nullptr;
    }

    /** The product panel's processor (null until its setEditorRefs). */
    QuillonBraeLabsAudioProcessor* proc() const { return static_cast<const T*> (this)->processor; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_MainComponentBase)
};
