/*
 * Builds the text that passes a preset on and lays out the dialog that shows it. The member code
 * is the stored text, and getPreset derives the shareable form from it and the name field through
 * withPresetName. reset stores a new code, while an edit of the name writes the derived text back
 * into code and the code field. That loop can repeat because withPresetName replaces an earlier
 * name instead of adding a second one.
 */
#include "SharePresetOverlay.h"

#include "EditorServices.h"
#include "FontManager.h"
#include "PresetNameRules.h"
#include "QuillonBraeLabsProcessor.h"

namespace
{
const juce::String presetNameAttribute (" _preset_name=\"");

/** Where the element's name ends: the first blank, '/' or '>' after the '<'.
    The code always has attributes, but a bare element must not take the
    name behind its closing bracket. */
int endOfElementName (const juce::String& code)
{
    // Starting at 1 skips the '<'. With the one-letter element name P the result is 2, whether a
    // blank, '/' or '>' follows it.
    for (int i = 1; i < code.length(); ++i)
        if (juce::CharacterFunctions::isWhitespace (code[i]) || code[i] == '/' || code[i] == '>')
            return i;

    return code.length();
}
} // namespace

SharePresetOverlay::SharePresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    codeField.setLookAndFeel (&codeLookAndFeel);
    codeField.setMultiLine (true, true);
    codeField.setReadOnly (true);
    codeField.setSelectAllWhenFocused (true);
    addAndMakeVisible (codeField);

    nameField.setLookAndFeel (&panelLookAndFeel);
    // The restriction filters what is entered in the field; withPresetName checks the name again
    // because it is static and takes any string.
    nameField.setInputRestrictions (PresetNameRules::maxLength, PresetNameRules::allowedCharacters);
    nameField.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colours::grey);
    nameField.setWantsKeyboardFocus (true);
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    for (auto* button : { &copyButton, &emailButton })
    {
        button->setLookAndFeel (&panelLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    applyScaleToFields();
    // A change of size calls resized at once, so the children and their fonts are set up before
    // this line.
    setSize (scaled (440.5f), scaled (370.5f));
}

SharePresetOverlay::~SharePresetOverlay()
{
    nameField.removeListener (this);
    codeField.setLookAndFeel (nullptr);
}

//==============================================================================
juce::String SharePresetOverlay::withPresetName (const juce::String& original, const juce::String& name)
{
    // The text is cut behind the element name, so the attribute lands in front of all others. For
    // an element P with a="1" and the name Lead, head is the '<' and P, and the result continues
    // with _preset_name="Lead" and then a="1".
    const int headEnd = endOfElementName (original);
    const auto head = original.substring (0, headEnd);
    auto rest = original.substring (headEnd);

    // An earlier name is always the first attribute: drop it up to its closing quote.
    if (rest.startsWith (presetNameAttribute))
    {
        // The search begins behind the opening quote, at index 15. With the name Lead the closing
        // quote is at 19, and the text from 20 on is kept, including its leading blank. Without a
        // closing quote only head remains.
        const int closingQuote = rest.indexOfChar (presetNameAttribute.length(), '"');
        rest = closingQuote < 0 ? juce::String() : rest.substring (closingQuote + 1);
    }

    if (PresetNameRules::usableName (name).isEmpty())
        return head + rest;

    return head + presetNameAttribute + name + "\"" + rest;
}

juce::String SharePresetOverlay::getPreset() const
{
    return withPresetName (code, nameField.getText());
}

juce::URL SharePresetOverlay::createMailUrl (const juce::String& shareCode)
{
    const juce::String product (QuillonBraeLabsAudioProcessor::PRODUCT_NAME);
    // Line breaks as mail wants them in a mailto body (CRLF).
    const juce::String br ("\r\n");

    const auto body = "This e-mail contains a " + product + " Preset. To load it, just copy and paste the code below into a "
                      + product + " instance." + br + br + "-------- copy code below this line --------" + br + br
                      + shareCode + br + br + "-------- copy code above this line --------" + br + br + br;

    // The values are passed in plain form, line breaks included; juce::URL escapes parameters when
    // it is turned into a string.
    return juce::URL ("mailto:").withParameter ("subject", product + " Preset").withParameter ("body", body);
}

void SharePresetOverlay::reset (const juce::String& newCode)
{
    code = newCode;
    codeField.setText (getPreset(), false);
    nameField.setText ({}, false);
    // This second write is the one that counts, since the name field is empty only now. If newCode
    // carries a name, the shown text lacks it while code keeps it until the next edit.
    codeField.setText (getPreset(), false);
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameField)
        return;

    // Storing the named text is harmless to the next edit: Lead changed to Leads first drops the
    // old attribute, and clearing the field removes it.
    code = getPreset();
    codeField.setText (code, false);
}

void SharePresetOverlay::buttonClicked (juce::Button* b)
{
    WindowOverlay::buttonClicked (b);

    if (b == &copyButton)
    {
        codeField.selectAll();

        // Without a clipboard service the click only selects the text; the mail button likewise
        // does nothing without a launcher.
        if (auto* clipboard = EditorServices::get().clipboard)
            clipboard->copyText (codeField.getText());
    }
    else if (b == &emailButton)
    {
        if (auto* launcher = EditorServices::get().launcher)
            launcher->openUrl (createMailUrl (getPreset()));
    }
}

//==============================================================================
void SharePresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);

    const int wrap = getWidth() - scaled (30.5f);
    drawMultiLineText (g, "Copy & paste the following code to share or recall the current plug-in state.",
                       scaled (15.5f), scaled (30.5f), wrap, juce::Colours::black);
    drawMultiLineText (g,
                       "Optional: By specifying a preset name, this code will automatically try to create a user "
                       "preset (when pasted).",
                       scaled (15.5f), scaled (49.5f), wrap, juce::Colours::black);
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();

    const int w = getWidth(), h = getHeight();
    nameField.setBounds (scaled (15.5f), scaled (75.5f), w - scaled (30.5f), scaled (20.5f));
    // At scale 1 this field ends near 320 and the buttons start near 329, so a change to either
    // height or to the dialog's height must keep that gap.
    codeField.setBounds (scaled (12.5f), scaled (104.5f), w - scaled (24.5f), scaled (215.5f));

    // The 45.5 covers three gaps of about 15: left, between the buttons and right. At scale 1 each
    // button is about 197 wide.
    const int buttonWidth = (w - scaled (45.5f)) / 2;
    copyButton.setBounds (scaled (15.5f), h - scaled (41.5f), buttonWidth, scaled (26.5f));
    emailButton.setBounds (copyButton.getRight() + scaled (15.5f), copyButton.getY(), buttonWidth, scaled (26.5f));
}

void SharePresetOverlay::setScale (float s)
{
    // The base class goes first because the steps below use the member scale, not s.
    WindowOverlay::setScale (s);
    applyScaleToFields();
    setSize (scaled (440.5f), scaled (370.5f));
}

void SharePresetOverlay::applyScaleToFields()
{
    panelLookAndFeel.scale = scale;
    codeLookAndFeel.scale = scale;

    auto* fonts = FontManager::getInstance();
    codeField.setFont (fonts->getRegularFont (13.0f * scale, false));
    // setFont affects only text inserted later, so text already shown is restyled separately.
    codeField.applyFontToAllText (codeField.getFont());
    codeField.setScrollBarThickness (scaled (8.5f));
    nameField.setFont (fonts->getRegularFont (14.0f * scale, false));
    nameField.applyFontToAllText (nameField.getFont());
}
