// The update check of QuillonBraeLabsEditor: the lookup, the stored reply and
// the comparison with the running version.

#include "QuillonBraeLabsEditor.h"

#include "EditorServices.h"
#include "ProductVersion.h"
#include "UpdateRecord.h"
#include "UpdateService.h"

namespace
{
const char* const section = "last_update_check";

/** Why a lookup failed, as the settings views show it after "Can't check update, ". */
juce::String describeFault (AsyncUrl::Fault fault, const juce::String& status)
{
    switch (fault)
    {
        case AsyncUrl::Fault::tooLong: return "the reply was too long";
        case AsyncUrl::Fault::cutShort: return "the reply was cut short";
        case AsyncUrl::Fault::timedOut: return "the update service did not answer in time";
        case AsyncUrl::Fault::none:
        case AsyncUrl::Fault::noReply:
        case AsyncUrl::Fault::httpStatus: break;
    }
    return "http error status: " + status;
}
} // namespace

void QuillonBraeLabsEditor::checkProductUpdateExists (bool force)
{
    const auto now = EditorServices::get().clock->currentTimeMillis();
    const auto last = getLastUpdateCheckTime();

    if (isWithinADayBefore (last, now) && !force)
    {
        // The service is not asked again, but its answer of today stands: an
        // editor opened after it announces it as the lookup itself would have.
        refreshLocalProductUpdateInfo();
        return;
    }

    if (asyncUrl.isFetching())
        return;

    const auto url = UpdateService::versionQuery (UpdateService::getBaseAddress(), getProcessor().getName());
    if (url.isEmpty())
    {
        finishUpdateLookup (UpdateLookup::failed, "http error status: 0");
        return;
    }

    if (asyncUrl.retrieveFullText (url))
    {
        updateLookup = UpdateLookup::searching;
    }
}

void QuillonBraeLabsEditor::asyncUrlResult (AsyncUrl*, const juce::String& text)
{
    // The reply is untrusted: only a plain dotted version is stored, shown or
    // announced; anything else counts like an "Unknown" answer.
    const auto reply = text.trim();
    if (!ProductVersion::isDottedVersion (reply))
    {
        updateAvailable = false;
        finishUpdateLookup (UpdateLookup::notUsable, {});
        return;
    }

    // On the fetch's thread, holding the message thread's lock: chosen here,
    // written on the file write queue, which waits for the file's lock.
    uberParamManager->setConfigValue (section, "version", reply);
    uberParamManager->setConfigValue (section, "time",
                                      juce::String (EditorServices::get().clock->currentTimeMillis()));
    refreshLocalProductUpdateInfo();
    finishUpdateLookup (UpdateLookup::stored, {});
}

void QuillonBraeLabsEditor::asyncUrlFault (AsyncUrl* fetcher, const juce::String& status)
{
    const auto fault = fetcher != nullptr ? fetcher->getFault() : AsyncUrl::Fault::httpStatus;
    finishUpdateLookup (UpdateLookup::failed, describeFault (fault, status));
}

void QuillonBraeLabsEditor::refreshLocalProductUpdateInfo()
{
    const auto verdict = ProductVersion::compare (getStoredLatestVersion(), PRODUCT_VERSION);
    updateAvailable = verdict.updateAvailable;
    latestVersion = verdict.latestVersion;
}

void QuillonBraeLabsEditor::finishUpdateLookup (UpdateLookup outcome, const juce::String& fault)
{
    updateLookup = outcome;
    lastUpdateFault = fault;
    ++updateLookupsFinished;
    // A listener may remove itself or another one while being told.
    const auto toTell = updateLookupListeners;
    for (auto* l : toTell)
        if (updateLookupListeners.contains (l))
            l->updateLookupFinished (*this, outcome);
}

juce::String QuillonBraeLabsEditor::getStoredLatestVersion() const
{
    return UpdateRecord::readVersion (*uberParamManager);
}

juce::int64 QuillonBraeLabsEditor::readStoredTime (const char* key) const
{
    return UpdateRecord::readTime (*uberParamManager, key);
}

juce::int64 QuillonBraeLabsEditor::getLastUpdateCheckTime() const
{
    return readStoredTime ("time");
}

juce::int64 QuillonBraeLabsEditor::getLastUpdateNoticeTime() const
{
    return readStoredTime ("last_popup_time");
}

bool QuillonBraeLabsEditor::isWithinADayBefore (juce::int64 stamp, juce::int64 now) noexcept
{
    // A stored time in the future (a clock set back, an edited file) would
    // otherwise hold the lookup or the notice back until that day.
    return UpdateRecord::isWithinADayBefore (stamp, now);
}
