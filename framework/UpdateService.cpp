#include "UpdateService.h"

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
    static const juce::String address = []
    {
        const char* fromEnvironment = std::getenv (VARIABLE);
        return resolve (fromEnvironment != nullptr ? juce::String::fromUTF8 (fromEnvironment) : juce::String(),
                        getBuildAddress());
    }();
    return address;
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
    return juce::URL (baseAddress).getChildURL ("api/version.php").withParameter ("p", productName);
}
