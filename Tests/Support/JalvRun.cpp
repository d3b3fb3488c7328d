#include "Support/JalvRun.h"

#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** jalv's console ends at the end of its standard input, and a test's input
        may be empty: the child gets a pipe that stays open while this lives. */
    class OpenStandardInput
    {
    public:
        OpenStandardInput()
        {
            int fds[2];
            if (::pipe2 (fds, O_CLOEXEC) != 0)
                return;

            writeEnd = fds[1];
            savedInput = ::dup (STDIN_FILENO);
            ::dup2 (fds[0], STDIN_FILENO);   // the duplicate is inherited by children
            ::close (fds[0]);
        }

        /** Gives this process its own standard input back; children keep the pipe. */
        void restoreOwnInput()
        {
            if (savedInput >= 0)
            {
                ::dup2 (savedInput, STDIN_FILENO);
                ::close (savedInput);
                savedInput = -1;
            }
        }

        ~OpenStandardInput()
        {
            restoreOwnInput();
            if (writeEnd >= 0)
                ::close (writeEnd);
        }

    private:
        int writeEnd = -1;
        int savedInput = -1;
    };
}

namespace wirebank::test
{
    JalvRunResult runJalv (const juce::File& bundle, const juce::String& uri, const juce::String& clientName, int expectedPorts)
    {
        JalvRunResult result;
        ScopedTemporaryHome home;
        ScopedJackServer jack;
        result.serverRunning = jack.isRunning();
        if (! result.serverRunning)
        {
            result.log = jack.getLog();
            return result;
        }

        ::setenv ("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
        const auto log = home.getHome().getChildFile ("jalv.log");
        OpenStandardInput console;
        ChildUnderTest jalv ({ "jalv", "-n", clientName, uri }, log);
        console.restoreOwnInput();
        ::unsetenv ("LV2_PATH");
        result.started = jalv.isStarted();
        if (! result.started)
            return result;

        // jalv registers its ports one by one: list them afresh until all are there.
        for (int attempt = 0; attempt < 100 && result.ports.size() < expectedPorts && jalv.isRunning(); ++attempt)
        {
            juce::Thread::sleep (100);
            result.ports.clear();
            const auto listed = runProcess ({ "jack_lsp", "-s", jack.getServerName() }, 5000);
            for (const auto& line : juce::StringArray::fromLines (listed.output))
                if (line.startsWith (clientName + ":"))
                    result.ports.add (line);
        }

        result.runningWithPorts = jalv.isRunning();
        jalv.stop();
        result.stopped = ! jalv.isRunning();
        result.log = log.loadFileAsString();
        return result;
    }
}
