#pragma once

#include "BD_SettingsSectionBody.h"
#include "BD_StaticTextEditor.h"
#include "QuillonBraeLabsEditor.h"

/**
    The "Updates" section: the result of the last update lookup (read from the
    product configuration, where the editor's lookup stores it), a button that
    starts a lookup and shows its outcome, the download button (enabled while
    an update is known; it opens the fixed product page), and the daily
    automatic lookup (shared preference checkForUpdate).

    After "Check for updates" the body shows "Searching..." until the editor
    reports the end of the lookup, and then the stored result or the fault.
    Message thread, apart from updateLookupFinished (see the editor's
    UpdateLookupListener).
*/
class BD_UpdatesSectionBody : public BD_SettingsSectionBody,
                              private QuillonBraeLabsEditor::UpdateLookupListener,
                              private juce::Timer
{
public:
    BD_UpdatesSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsEditor* editor,
                           QuillonBraeLabsAudioProcessor* processor);
    ~BD_UpdatesSectionBody() override;

    void resized() override;

    /** Rebuilds the status text and the download button's state from the
        stored lookup; a non-empty fault is shown instead of the stored state. */
    void refreshUpdateText (const juce::String& fault = {});

    /** "Searched for updates ... ago." for a lookup `ageMs` old. */
    static juce::String ageText (juce::int64 ageMs);

    QuillonBraeLabsEditor* editor = nullptr;
    QuillonBraeLabsAudioProcessor* processor = nullptr;

    juce::Label titleLabel{{}, "Product Updates"};
    BD_StaticTextEditor statusText;
    juce::TextButton checkButton{"Check for updates"};
    juce::TextButton downloadButton{"Download latest version"};
    juce::Label automaticLabel{{}, "Automatic Lookups"};
    juce::ToggleButton dailyToggle{"Check for updates (once per day)"};

    /** True from a "Check for updates" click until its lookup has ended. */
    bool isWaitingForLookup() const noexcept { return waiting; }

private:
    void updateLookupFinished (QuillonBraeLabsEditor&, QuillonBraeLabsEditor::UpdateLookup outcome) override;
    void checkClicked();
    /** Asks the editor for a lookup; false when none is running afterwards. */
    bool startLookup();
    /** Retries a lookup the editor could not start yet (its fetch thread was
        still ending); gives up after a while and shows the stored state. */
    void timerCallback() override;

    bool waiting = false;
    int retries = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_UpdatesSectionBody)
};
