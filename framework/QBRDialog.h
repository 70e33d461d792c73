#pragma once

#include "LookAndFeelOverlay.h"
#include "WindowOverlay.h"

class TypingFieldFocus;

/**
    The desktop window of one framework dialog: shows a WindowOverlay as its
    owned content (deleted with the window), scaled, always on top, optionally
    modal, and moving along with a followed component (the editor) when the
    host moves the editor's window.

    The close button only tells the listeners; the owner deletes the dialog.
    Message thread only.
*/
class QBRDialog : public juce::DocumentWindow, private juce::Timer
{
public:
    /** Told when the window's close button is pressed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The listener may delete the dialog here. */
        virtual void qbrDialogClosed (QBRDialog* dialog) = 0;
    };

    QBRDialog (const juce::String& title, WindowOverlay& overlay, float scale, bool resizable,
               juce::String windowState, bool modal, juce::Component* followComponent);
    ~QBRDialog() override;

    /** Rescales the frame (title bar trunc (30.5 x s)); an unchanged value does nothing. */
    void setScale (float s);
    float getScale() const noexcept { return scale; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

private:
    void timerCallback() override;
    void focusGained (FocusChangeType cause) override;

    bool modal = false;
    juce::ListenerList<Listener> listeners;
    LookAndFeelOverlay dialogLookAndFeel;
    float scale = 1.0f;
    juce::Component* followComponent = nullptr;
    juce::Point<int> lastFollowPosition;
    /** The overlay's typing field: where the keys go when the window gets them. */
    juce::Component::SafePointer<juce::TextEditor> typingField;
    /** Hands the field the keys whenever the window holds them and JUCE has
        not (JUCE's own hand-over can miss them on a busy machine). */
    std::unique_ptr<TypingFieldFocus> typingFieldFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBRDialog)
};
