/*
 * Runs a manual update lookup through the editor and shows its progress, its outcome or the stored
 * result of an earlier one. A click sets waiting and asks the editor for a lookup; if none starts,
 * a timer keeps asking for a limited time. The editor's finish callback or the last failed retry
 * then clears waiting and rebuilds the text. The same flag tells a lookup awaited here from the
 * editor's other lookups, whose end is ignored.
 */
#include "BD_UpdatesSectionBody.h"

#include "BD_Fonts.h"
#include "BD_SettingsLinks.h"
#include "EditorServices.h"
#include "UpdateRecord.h"

BD_UpdatesSectionBody::BD_UpdatesSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsEditor* e,
                                              QuillonBraeLabsAudioProcessor* p)
    : BD_SettingsSectionBody (settingsLookAndFeel), editor (e), processor (p)
{
    statusText.setMultiLine (true, true);
    statusText.setScrollbarsShown (false);
    statusText.setIndents (0, 0);
    statusText.setBorder ({});
    downloadButton.setEnabled (false);
    dailyToggle.setToggleState (processor != nullptr &&
                                    processor->getGlobalParams()[GlobalParamList::checkForUpdate]->getValueBool(),
                                juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*>{&titleLabel, &statusText, &checkButton, &downloadButton,
                                                           &automaticLabel, &dailyToggle})
        addStyled (*c);

    checkButton.onClick = [this] { checkClicked(); };
    downloadButton.onClick = [] { BD_SettingsLinks::open (BD_SettingsLinks::productPage()); };
    if (editor != nullptr)
        editor->addUpdateLookupListener (this);
    dailyToggle.onClick = [this]
    {
        // Without a processor the toggle still flips on screen, but nothing is stored.
        if (processor == nullptr)
            return;
        auto& globals = processor->getGlobalParams();
        auto* preference = globals[GlobalParamList::checkForUpdate];
        preference->setNormalizedValue (preference->logicalToNormalized (dailyToggle.getToggleState() ? 1 : 0), true,
                                        0xffff);
        globals.saveConfigLater (GlobalParamList::checkForUpdate);
    };

    refreshUpdateText();
}

BD_UpdatesSectionBody::~BD_UpdatesSectionBody()
{
    // Both calls come while this object is still whole; a later tick or finished lookup would
    // otherwise reach a body that is being destroyed.
    stopTimer();
    if (editor != nullptr)
        editor->removeUpdateLookupListener (this);
}

void BD_UpdatesSectionBody::checkClicked()
{
    if (editor == nullptr)
        return;

    statusText.setText ("Searching...", false);
    statusText.applyFontToAllText (BD_Fonts::getRegular (13.0f * getScale()), true);
    // Set before startLookup(), because a lookup may end inside that call and updateLookupFinished
    // drops any end that is not awaited.
    waiting = true;
    // A new click gets the full number of retries, even when an earlier click was still retrying.
    retries = 0;
    stopTimer();
    // A lookup that cannot start at all ends inside the call and has been
    // shown; one that runs, or was already running, is shown when it ends.
    if (!startLookup() && waiting)
        startTimer (50);
}

bool BD_UpdatesSectionBody::startLookup()
{
    editor->checkProductUpdateExists (true);
    // Judged by the editor's state after the call, so a lookup that was already running counts as
    // started too.
    return editor->getUpdateLookupState() == QuillonBraeLabsEditor::UpdateLookup::searching;
}

void BD_UpdatesSectionBody::timerCallback()
{
    if (editor == nullptr || !waiting)
    {
        stopTimer();
        return;
    }
    // waiting is tested again because the call may have ended the lookup and shown its outcome
    // already; going on would retry a finished request.
    if (startLookup() || !waiting)
    {
        stopTimer();
        return;
    }
    // 40 ticks of 50 ms give up after about two seconds.
    if (++retries >= 40)
    {
        stopTimer();
        waiting = false;
        refreshUpdateText();
    }
}

// The lookup's own end, not a fixed wait: a slow or failed lookup must not be
// shown as the result of the previous one.
void BD_UpdatesSectionBody::updateLookupFinished (QuillonBraeLabsEditor&, QuillonBraeLabsEditor::UpdateLookup outcome)
{
    // waiting is only set once checkClicked has found an editor, so editor can be used below.
    if (!waiting)
        return;
    waiting = false;
    refreshUpdateText (outcome == QuillonBraeLabsEditor::UpdateLookup::failed ? editor->getUpdateLookupFault()
                                                                              : juce::String());
}

juce::String BD_UpdatesSectionBody::ageText (juce::int64 age)
{
    const juce::String prefix ("Searched for updates ");
    // The largest unit that fits at least once is shown, rounded down: 90,000,000 ms (25 hours)
    // reads "1 day(s)", and 5,400,000 ms (90 minutes) reads "1 hour(s)".
    if (const auto days = age / 86400000; days > 0)
        return prefix + juce::String (days) + " day(s) ago.";
    if (const auto hours = age / 3600000; hours > 0)
        return prefix + juce::String (hours) + " hour(s) ago.";
    if (const auto minutes = age / 60000; minutes > 0)
        return prefix + juce::String (minutes) + " minute(s) ago.";
    if (const auto seconds = age / 1000; seconds >= 1)
        return prefix + juce::String (seconds) + " second(s) ago.";
    return prefix + "just a moment ago.";
}

void BD_UpdatesSectionBody::refreshUpdateText (const juce::String& fault)
{
    if (editor == nullptr || processor == nullptr)
        return;

    // Only what the stored lookup can be trusted with: a stored text that is
    // no version, or a time that is none or lies ahead, is no stored lookup.
    auto& store = processor->getUberParamManager();
    auto* clock = EditorServices::get().clock;
    const auto now = clock != nullptr ? clock->currentTimeMillis() : juce::Time::currentTimeMillis();
    const auto version = UpdateRecord::readVersion (store);
    // The age is optional, so an age of 0 ms still counts as a stored lookup, while a missing one
    // does not.
    const auto age = UpdateRecord::ageAt (UpdateRecord::readTime (store, "time"), now);

    juce::String text;
    bool downloadable = false;
    // A fault hides the stored result but not an update found earlier: the download button stays
    // enabled while editor->updateAvailable is set.
    if (fault.isNotEmpty())
    {
        text = "Can't check update, " + fault;
        downloadable = editor->updateAvailable;
    }
    else if (version.isEmpty() || !age)
    {
        text = "Haven't searched for updates yet.";
    }
    else if (editor->updateAvailable)
    {
        text = "A product update is available!\nPlease download version " + version;
        downloadable = true;
    }
    else
    {
        text = "Product is up to date.\n" + ageText (*age);
    }

    statusText.setText (text, false);
    // Font and colour go on after setText, since both calls restyle the text that is already
    // there.
    statusText.applyFontToAllText (BD_Fonts::getRegular (13.0f * getScale()), true);
    statusText.applyColourToAllText (theme.text, true);
    downloadButton.setEnabled (downloadable);
}

void BD_UpdatesSectionBody::resized()
{
    auto area = getLocalBounds();
    // Rows are cut from the top in reading order, so each call depends on those before it. In
    // unscaled units they add up to 182: four rows of 22, the status text of 40 and a last row of
    // 22, plus three gaps of 8 and two of 4.
    const int halfGap = scaled (8) / 2;
    titleLabel.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (scaled (8));
    statusText.setBounds (area.removeFromTop (scaled (40)));
    area.removeFromTop (scaled (8));
    checkButton.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (halfGap);
    downloadButton.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (scaled (8));
    automaticLabel.setBounds (area.removeFromTop (scaled (22)));
    area.removeFromTop (halfGap);
    dailyToggle.setBounds (area.removeFromTop (scaled (22)));
}
