#pragma once

#include <chrono>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

/**
    Runs a program of the tests in a process of its own (the environment
    this process has) and tells how it ended: its exit code, or the signal
    that ended it, with what it wrote to stdout and stderr. juce::ChildProcess
    reads a process a signal ended (an abort, a crash) as one that exited
    with 0, which is just what these tests look for.

    A process still running after timeoutMs is killed and told as such.
*/
struct ChildRun
{
    bool started = false;
    bool finished = false; ///< ended within the bound (else killed)
    int exitCode = -1;     ///< when it exited
    int signal = 0;        ///< when a signal ended it
    std::string output;

    bool exitedWith (int code) const noexcept { return finished && signal == 0 && exitCode == code; }

    /** How it ended, for a failure's message. */
    std::string describe() const
    {
        if (!started)
            return "not started";

        std::string how = !finished ? "killed after the bound"
                          : signal != 0 ? "ended by signal " + std::to_string (signal)
                                        : "exited with " + std::to_string (exitCode);
        return how + "; its output:\n" + output;
    }

    static ChildRun run (const std::vector<std::string>& args, int timeoutMs)
    {
        ChildRun result;
        int out[2];

        if (args.empty() || ::pipe (out) != 0)
            return result;

        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);

        const pid_t pid = ::fork();

        if (pid == 0)
        {
            ::dup2 (out[1], 1);
            ::dup2 (out[1], 2);
            ::close (out[0]);
            ::close (out[1]);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        ::close (out[1]);

        if (pid < 0)
        {
            ::close (out[0]);
            return result;
        }

        result.started = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        bool open = true;

        while (open)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
                                  deadline - std::chrono::steady_clock::now())
                                  .count();

            if (left <= 0)
                break;

            pollfd p { out[0], POLLIN, 0 };

            if (::poll (&p, 1, (int) left) <= 0)
                continue;

            char buffer[4096];
            const auto n = ::read (out[0], buffer, sizeof (buffer));

            if (n > 0)
                result.output.append (buffer, (size_t) n);
            else
                open = false; // the end of its output: it has ended, or closed both
        }

        ::close (out[0]);
        int status = 0;

        // Its output has ended: its exit follows, within what is left of the bound.
        for (;;)
        {
            const auto waited = ::waitpid (pid, &status, WNOHANG);

            if (waited == pid)
                break;

            if ((waited < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                return result;
            }

            ::usleep (2000);
        }

        result.finished = true;

        if (WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);
        else if (WIFSIGNALED (status))
            result.signal = WTERMSIG (status);

        return result;
    }
};
