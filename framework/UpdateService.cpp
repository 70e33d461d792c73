/*
 * Chooses the base address for the update check and builds the version request from it. resolve
 * tries the environment's value before the build's, putting both through isAcceptableAddress, and
 * versionQuery turns an empty result into an empty URL.
 */
#include "UpdateService.h"

#include "OutsideText.h"
#include "WebAddress.h"

#include <cstdlib>

#ifndef SOLVRIN_UPDATE_SERVICE_URL
 #error "SOLVRIN_UPDATE_SERVICE_URL is set by framework/CMakeLists.txt"
#endif

juce::String UpdateService::getBuildAddress()
{
    return SOLVRIN_UPDATE_SERVICE_URL;
}

juce::String UpdateService::getBaseAddress()
{
    // The static is initialised once, even with several threads calling, so later changes to the
    // environment have no effect here.
    static const juce::String address = resolve (getEnvironmentAddress(), getBuildAddress());
    return address;
}

juce::String UpdateService::getEnvironmentAddress()
{
    return OutsideText::environment (VARIABLE).value_or (juce::String());
}

juce::String UpdateService::resolve (const juce::String& environmentValue, const juce::String& buildValue)
{
    if (isAcceptableAddress (environmentValue))
        return environmentValue;
    if (isAcceptableAddress (buildValue))
        return buildValue;
    return {};
}

bool UpdateService::isAcceptableAddress (const juce::String& address)
{
    for (auto p = address.getCharPointer(); !p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return false;
    // Refusing '?' and '#' lets versionQuery append its path and parameter to the end of the base.
    if (address.containsAnyOf ("@?#\\"))
        return false;

    const auto host = WebAddress::hostOf (address);
    if (address.startsWithIgnoreCase ("https://"))
        return host.isNotEmpty();
    if (address.startsWithIgnoreCase ("http://"))
        return WebAddress::isLoopbackHost (host);
    return false;
}

juce::URL UpdateService::versionQuery (const juce::String& baseAddress, const juce::String& productName)
{
    if (baseAddress.isEmpty())
        return {};
    // getChildURL adds a slash where needed: a base ending in /x gives /x/api/version.php,
    // followed by the parameter p.
    return juce::URL (baseAddress).getChildURL ("api/version.php").withParameter ("p", productName);
}
