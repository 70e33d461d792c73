#pragma once

#include <juce_core/juce_core.h>

/**
    Where the update check asks for the newest version.

    The service's base address is a build setting (the CMake cache variable
    SOLVRIN_UPDATE_SERVICE_URL, an https:// address; by default one under the
    reserved .invalid domain, so an unconfigured build never reaches a real
    host). Tests point it elsewhere with the environment variable of the same
    name, read once per process, the first time the address is needed. Plain
    http:// is accepted only for the loopback hosts 127.0.0.1, localhost and
    [::1]; an unacceptable environment value is ignored. The address is never
    read from a configuration file, which an imported package could rewrite.

    Any thread.
*/
class UpdateService
{
public:
    /** Name of both the build setting and the environment variable. */
    static constexpr const char* VARIABLE = "SOLVRIN_UPDATE_SERVICE_URL";

    /** The base address in force: the environment's when acceptable, else the
        build's; empty when neither is acceptable. */
    static juce::String getBaseAddress();

    /** The environment variable's value, read afresh (getBaseAddress reads
        it once); empty when it is unset or not UTF-8 text. */
    static juce::String getEnvironmentAddress();

    /** The base address the build was configured with. */
    static juce::String getBuildAddress();

    /** The version request: base + "api/version.php" with the parameter p =
        product name; an empty URL for an empty base. */
    static juce::URL versionQuery (const juce::String& baseAddress, const juce::String& productName);

    /** Whether an address may serve as the base: https:// with a host, or
        http:// on a loopback host; no user part, query, fragment, blank or
        control character. */
    static bool isAcceptableAddress (const juce::String& address);

    /** The rule of getBaseAddress, for given values. */
    static juce::String resolve (const juce::String& environmentValue, const juce::String& buildValue);
};
