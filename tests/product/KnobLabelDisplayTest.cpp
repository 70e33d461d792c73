// A knob's value label in Solvrin's editor on a private display, driven with
// real mouse and key events through xdotool: opened for typing with a double
// click, it stays while its text is edited with the mouse gone, and fades out
// once the editing ends. JUCE builds a slider's value box anew whenever the
// look-and-feel changes (every editor that opens sets the default one again),
// so the label must behave the same after such a change.

#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>
#include "support/DesktopSession.h"

#include <functional>

using namespace DesktopSession;

namespace
{
/** An editor in a desktop window of its own, as a host shows it. */
std::unique_ptr<SolvrinEditor> openEditor (SolvrinProcessor& processor, juce::Point<int> topLeft)
{
    auto editor = std::make_unique<SolvrinEditor> (&processor);
    editor->setScale (1.0f);
    editor->setTopLeftPosition (topLeft);
    editor->addToDesktop (0); // undecorated: the window manager does not shift it into a frame
    editor->setVisible (true);
    return editor;
}

void closeEditor (std::unique_ptr<SolvrinEditor>& editor)
{
    editor->removeFromDesktop();
    editor.reset();
}

juce::String describe (BD_Slider& knob)
{
    auto* box = knob.findTextBoxLabel (1);
    return "label alpha " + juce::String (knob.getChild (1)->getAlpha()) + ", editable "
           + juce::String ((int) knob.getChild (1)->isTextBoxEditable()) + ", being edited "
           + juce::String ((int) (box != nullptr && box->isBeingEdited())) + ", hovered "
           + juce::String ((int) knob.hovered) + ", fading " + juce::String ((int) knob.fade.isTimerRunning());
}
} // namespace

TEST (KnobLabelDisplay, AnOpenedValueLabelStaysWhileEditedAlsoAfterTheValueBoxWasBuiltAnew)
{
    struct Case
    {
        const char* what;
        std::function<void (SolvrinProcessor& other)> before;
    };
    const Case cases[] = {
        { "as opened", [] (SolvrinProcessor&) {} },
        { "after the default look-and-feel was set again",
          [] (SolvrinProcessor&)
          { juce::LookAndFeel::setDefaultLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel()); } },
        { "after a second editor opened and closed",
          [] (SolvrinProcessor& other)
          {
              auto second = openEditor (other, { 700, 100 });
              ASSERT_TRUE (waitFor ([&] { return second->isShowing(); })) << "awaited: the second editor showing";
              closeEditor (second);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder home;
        SolvrinProcessor processor, other;
        auto editor = openEditor (processor, { 100, 100 });
        ASSERT_TRUE (waitFor ([&] { return editor->isShowing(); })) << "awaited: the editor showing";
        c.before (other);

        auto& knob = editor->mainComponent.depthKnob;
        auto& label = *knob.getChild (1);
        const auto away = editor->getScreenBounds().getBottomRight() + juce::Point<int> (100, 100);
        moveTo (away);

        // The mouse on the knob shows the label; a double click on it opens it for typing.
        moveTo (knob.getChild (0)->getScreenBounds().getCentre());
        ASSERT_TRUE (waitFor ([&] { return label.getAlpha() == 1.0f; }))
            << "awaited: the label shown with the mouse on the knob; seen: " << describe (knob);
        moveTo (label.getScreenBounds().getCentre());
        xdo ({ "click", "--repeat", "2", "--delay", "80", "1" });
        ASSERT_TRUE (waitFor ([&] { return knob.findTextBoxLabel (1)->isBeingEdited(); }))
            << "awaited: the value box open for typing; seen: " << describe (knob);

        // The mouse leaves: the label stays, editable, while its text is edited.
        moveTo (away);
        ASSERT_TRUE (waitFor ([&] { return ! knob.hovered; }))
            << "awaited: the mouse seen leaving the knob; seen: " << describe (knob);
        EXPECT_FALSE (knob.fade.isTimerRunning()) << describe (knob);
        EXPECT_EQ (label.getAlpha(), 1.0f);
        EXPECT_TRUE (label.isTextBoxEditable());
        EXPECT_TRUE (knob.findTextBoxLabel (1)->isBeingEdited());

        // Editing ends with the mouse away: the label fades out and is hidden.
        key ("Escape");
        EXPECT_TRUE (waitFor ([&] { return label.getAlpha() == 0.0f && ! label.isTextBoxEditable(); }))
            << "awaited: the label faded out after the editing ended; seen: " << describe (knob);
        EXPECT_FALSE (knob.findTextBoxLabel (1)->isBeingEdited());

        closeEditor (editor);
    }
}
