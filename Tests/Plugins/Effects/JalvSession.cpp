/*
 * Starts a private JACK server, runs jalv in it with one LV2 plug-in, polls the server's port list
 * and then ends jalv by closing its standard input. The child inherits its input and LV2_PATH from
 * this process, so both are changed just before the launch and put back right after it.
 */
#include "JalvSession.h"

#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** Gives the next child a standard input that stays open until close():
        jalv's console reads commands from it and quits at its end. */
    class StandardInputPipe
    {
    public:
        StandardInputPipe()
        {
            // Close-on-exec, so the child holds the read end only as its standard input.
            if (::pipe2 (fds, O_CLOEXEC) != 0)
                return;
            // The original input is kept on a close-on-exec descriptor. The copy dup2 makes on
            // standard input lacks that flag, so the child inherits it.
            savedStdin = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
            ::dup2 (fds[0], STDIN_FILENO);
        }

        void restore()
        {
            // Does nothing after a failed pipe or a second call, as savedStdin is then -1.
            if (savedStdin >= 0)
            {
                ::dup2 (savedStdin, STDIN_FILENO);
                ::close (savedStdin);
                ::close (fds[0]);
                savedStdin = -1;
            }
        }

        void close()
        {
            restore();
            if (fds[1] >= 0)
                ::close (fds[1]);
            // Lets the destructor call this again without closing a descriptor number that may
            // since belong to something else.
            fds[1] = -1;
        }

        ~StandardInputPipe() { close(); }

    private:
        int fds[2] { -1, -1 };
        int savedStdin = -1;
    };
}

JalvSessionResult runJalvSession (const juce::String& lv2Bundle, const juce::String& uri, const juce::String& clientName,
                                  int expectedPorts)
{
    JalvSessionResult result;
    // Destruction runs in reverse order: jalv goes first, then the server, then the home folder
    // that holds the log.
    ScopedTemporaryHome home;
    ScopedJackServer jack;
    result.jackRunning = jack.isRunning();
    if (! result.jackRunning)
    {
        result.log = jack.getLog();
        return result;
    }

    ::setenv ("LV2_PATH", juce::File (lv2Bundle).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    const auto log = home.getHome().getChildFile ("jalv.log");
    StandardInputPipe input;
    ChildUnderTest jalv ({ "jalv", "-n", clientName, uri }, log);
    input.restore();
    ::unsetenv ("LV2_PATH");
    result.started = jalv.isStarted();
    if (! result.started)
        return result;

    const auto prefix = clientName + ":";
    for (int attempt = 0; attempt < 100 && jalv.isRunning(); ++attempt)
    {
        auto listed = juce::StringArray::fromLines (runProcess ({ "jack_lsp" }, 5000).output);
        // Each round starts afresh, so the result holds the latest listing and no duplicates.
        result.ports.clearQuick();
        for (const auto& port : listed)
            if (port.startsWith (prefix))
                result.ports.add (port);
        if (result.ports.size() >= expectedPorts)
            break;
        juce::Thread::sleep (100);
    }
    // Says only that jalv is alive. It's also true when the attempts ran out with too few ports,
    // so the ports have to be checked separately.
    result.ranUntilPortsShowed = jalv.isRunning();

    // The end of its input makes jalv quit by itself.
    input.close();
    // A missing exit status compares unequal to 0 and counts as not clean.
    result.exitedCleanly = jalv.waitForExit (30000 * wirebank::test::timeScale) == std::optional<int> (0);
    jalv.stop();
    result.log = log.loadFileAsString();
    return result;
}
