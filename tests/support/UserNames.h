#pragma once

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

/** Sets an environment variable (or unsets it, for nothing) for the scope,
    and restores what it was afterwards. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const std::optional<std::string>& value) : name (variableName)
    {
        if (const char* was = std::getenv (name))
            previous = was;

        set (value);
    }

    ~ScopedVariable() { set (previous); }

private:
    void set (const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

/** USER as a session may hand it to the host, and the user's name as the
    local-data deletion questions must show it: UTF-8 text as it is, each
    ill-formed part as U+FFFD, and without USER the account's login name. */
struct UserNameCase
{
    const char* what;
    std::optional<std::string> user;
    std::string shown;
};

inline std::vector<UserNameCase> userNameCases()
{
    const auto* account = ::getpwuid (::getuid());

    return {
        { "UTF-8 text", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e" },
        { "a sequence cut at the end", "ren\xe2\x82", "ren\xef\xbf\xbd" },
        { "a Latin-1 byte", "Ren\xe9 M", "Ren\xef\xbf\xbd M" },
        { "no USER", std::nullopt, account != nullptr ? account->pw_name : "" },
    };
}
