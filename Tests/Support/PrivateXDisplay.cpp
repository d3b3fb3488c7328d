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
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct StartedServer
    {
        pid_t pid = -1;
        int readEnd = -1;   ///< where the server writes its display number once it accepts clients
    };

    /** Xvfb on the display given. It gets SIGTERM when this program ends. */
    StartedServer startServer (int displayNumber)
    {
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
            return {};

        // Everything the child needs is made before the fork: after it only
        // async-signal-safe calls are allowed.
        const auto display = ":" + std::to_string (displayNumber);
        const auto writeEnd = std::to_string (pipeEnds[1]);
        const char* const arguments[] { "Xvfb", display.c_str(), "-displayfd", writeEnd.c_str(), "-screen", "0", "1920x1080x24",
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
            return {};
        }
        return { child, pipeEnds[0] };
    }

    /** The display number the server wrote, once it wrote a whole line; empty
        when it ended (its display was taken) or did not answer in time. */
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
    // A number far above the ones xvfb-run and desktops take, and away from
    // :0, which JUCE falls back to where no display is set: nothing else
    // connects to a server that goes when this program ends. A number another
    // server holds makes Xvfb end at once; the next one is tried.
    juce::Random random ((juce::int64) ::getpid() * 7919 + juce::Time::currentTimeMillis());
    std::string number;
    for (int attempt = 0; attempt < 20 && number.empty(); ++attempt)
    {
        const auto server = startServer (200 + random.nextInt (5000));
        ASSERT_GE (server.readEnd, 0) << "could not start Xvfb";
        number = readDisplayNumber (server.readEnd, 20000 * wirebank::test::timeScale);
        ::close (server.readEnd);
        if (number.empty())
        {
            ::kill (server.pid, SIGTERM);
            ::waitpid (server.pid, nullptr, 0);
        }
    }
    ASSERT_FALSE (number.empty()) << "Xvfb did not start on any of the displays tried";

    const auto display = ":" + number;
    ::setenv ("DISPLAY", display.c_str(), 1);

    // The server is ready: it accepts a client.
    auto* connection = XOpenDisplay (nullptr);
    ASSERT_NE (connection, nullptr) << "could not open the private display " << display;
    XCloseDisplay (connection);
}
