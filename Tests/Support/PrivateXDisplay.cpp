#include "PrivateXDisplay.h"

#include "Support/SanitizerBuild.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
    /** Xvfb, told to pick a free display and to write its number into the pipe
        once it accepts clients. It gets SIGTERM when this program ends. Returns
        the read end of the pipe, or -1. */
    int startServer()
    {
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
            return -1;

        // Everything the child needs is made before the fork: after it only
        // async-signal-safe calls are allowed.
        const auto writeEnd = std::to_string (pipeEnds[1]);
        const char* const arguments[] { "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1920x1080x24",
                                        "-nolisten", "tcp", nullptr };
        const auto parent = ::getpid();

        const auto child = ::fork();
        if (child == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (1);
            ::close (pipeEnds[0]);
            // Not the test's output: ctest waits for every holder of that pipe to close it.
            const auto nothing = ::open ("/dev/null", O_RDWR);
            ::dup2 (nothing, STDIN_FILENO);
            ::dup2 (nothing, STDOUT_FILENO);
            ::dup2 (nothing, STDERR_FILENO);
            ::execvp ("Xvfb", const_cast<char* const*> (arguments));
            ::_exit (127);
        }
        ::close (pipeEnds[1]);
        if (child < 0)
        {
            ::close (pipeEnds[0]);
            return -1;
        }
        return pipeEnds[0];
    }

    /** The display number the server wrote, once it wrote a whole line; empty when it did not in time. */
    std::string readDisplayNumber (int readEnd, int timeoutMs)
    {
        std::string number;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= deadline)
                return {};
            pollfd readable { readEnd, POLLIN, 0 };
            const auto ready = ::poll (&readable, 1, (int) (deadline - now));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            char c = 0;
            if (::read (readEnd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return number;
            number += c;
        }
    }
}

void PrivateXDisplay::SetUp()
{
    const auto readEnd = startServer();
    ASSERT_GE (readEnd, 0) << "could not start Xvfb";
    const auto number = readDisplayNumber (readEnd, 20000 * wirebank::test::timeScale);
    ::close (readEnd);
    ASSERT_FALSE (number.empty()) << "Xvfb did not tell its display";

    const auto display = ":" + number;
    ::setenv ("DISPLAY", display.c_str(), 1);

    // The server is ready: it accepts a client.
    auto* connection = XOpenDisplay (nullptr);
    ASSERT_NE (connection, nullptr) << "could not open the private display " << display;
    XCloseDisplay (connection);
}
