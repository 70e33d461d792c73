#pragma once

#include <clocale>
#include <string>

/**
    Switches the process to a locale whose decimal separator is a comma, as
    hosts and their libraries do, and back again. `active` is false when the
    machine has no such locale (scripts/setup.sh generates de_DE.UTF-8).
*/
class CommaLocale
{
public:
    CommaLocale() : previous (std::setlocale (LC_ALL, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale (LC_ALL, name) != nullptr)
                return;

        active = false;
    }

    ~CommaLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    CommaLocale (const CommaLocale&) = delete;
    CommaLocale& operator= (const CommaLocale&) = delete;

    bool active = true;

private:
    std::string previous;
};
