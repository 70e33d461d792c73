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

    After "Check for updates" the body polls the editor until that lookup has
    finished, with a reply or a fault, and then shows the stored result or the
    fault. Message thread only.
*/
class BD_UpdatesSectionBody : public BD_SettingsSectionBody, private juce::Timer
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

    /** How long a lookup started here is waited for before the stored state is
        shown anyway (the fetcher gives up well before). */
    static constexpr int lookupPatienceMs = 30000;

    QuillonBraeLabsEditor* editor = nullptr;
    QuillonBraeLabsAudioProcessor* processor = nullptr;

    juce::Label titleLabel{{}, "Product Updates"};
    BD_StaticTextEditor statusText;
    juce::TextButton checkButton{"Check for updates"};
    juce::TextButton downloadButton{"Download latest version"};
    juce::Label automaticLabel{{}, "Automatic Lookups"};
    juce::ToggleButton dailyToggle{"Check for updates (once per day)"};

private:
    void timerCallback() override;
    void checkClicked();

    int lookupsAtClick = 0;
    juce::uint32 clickTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_UpdatesSectionBody)
};
