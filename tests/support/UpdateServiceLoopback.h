#pragma once

#include "LoopbackHttpServer.h"
#include "UpdateService.h"

#include <cstdlib>

/**
    One loopback HTTP server per test process that the update check talks to:
    the first call starts it and points the update-service environment variable
    at it, before the address is first read. Tests script its replies at
    "/api/version.php" and call reset() between cases. If something read the
    address before (the variable is read once per process), inForce() is false.

    Deleted with JUCE's shutdown objects (the test main's initialiser).
    Message thread. Needs LoopbackHttpServer.cpp in the test target.
*/
class UpdateServiceLoopback : private juce::DeletedAtShutdown
{
public:
    static LoopbackHttpServer& server()
    {
        if (instance == nullptr)
            instance = new UpdateServiceLoopback();
        return instance->loopback;
    }

    /** Whether the update check really asks this server. */
    static bool inForce() { return UpdateService::getBaseAddress() == server().address ("/"); }

    ~UpdateServiceLoopback() override { instance = nullptr; }

private:
    UpdateServiceLoopback()
    {
        ::setenv (UpdateService::VARIABLE, loopback.address ("/").toRawUTF8(), 1);
    }

    LoopbackHttpServer loopback;
    static inline UpdateServiceLoopback* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE (UpdateServiceLoopback)
};
