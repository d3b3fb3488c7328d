#include <gtest/gtest.h>

#include "Support/SanitizerBuild.h"
#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** Gives the next child this test starts a standard input that stays open
        until close(): jalv's console reads commands from it and quits at its end. */
    class StandardInputPipe
    {
    public:
        StandardInputPipe()
        {
            // Close-on-exec, so the child holds the read end (as its standard
            // input) and nothing else: closing the write end here ends its input.
            if (::pipe2 (fds, O_CLOEXEC) != 0)
                return;
            savedStdin = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
            ::dup2 (fds[0], STDIN_FILENO);
        }

        /** Gives this process its own standard input back (the child keeps the pipe). */
        void restore()
        {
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
            fds[1] = -1;
        }

        ~StandardInputPipe() { close(); }

    private:
        int fds[2] { -1, -1 };
        int savedStdin = -1;
    };
}

// jalv, a plain LV2 host, runs the built DY-1 bundle as a JACK client.
TEST (DY1Jalv, LoadsTheLv2BundleAndStops)
{
    WIREBANK_SKIP_IF_SANITIZED_BUNDLE();

    ScopedTemporaryHome home;
    ScopedJackServer jack;
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();

    const auto bundleFolder = juce::File (DY1_LV2_BUNDLE).getParentDirectory();
    ::setenv ("LV2_PATH", bundleFolder.getFullPathName().toRawUTF8(), 1);

    const auto log = home.getHome().getChildFile ("jalv.log");
    StandardInputPipe input;
    ChildUnderTest jalv ({ "jalv", "-n", "dy1-under-test", DY1_LV2_URI }, log);
    input.restore();
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (jalv.isStarted());

    // Loaded once its JACK client shows the plug-in's audio ports.
    juce::StringArray ports;
    for (int attempt = 0; attempt < 100 && jalv.isRunning(); ++attempt)
    {
        ports = juce::StringArray::fromLines (runProcess ({ "jack_lsp" }, 5000).output);
        ports.removeEmptyStrings();
        if (ports.contains ("dy1-under-test:audio_out_2"))
            break;
        juce::Thread::sleep (100);
    }

    EXPECT_TRUE (jalv.isRunning()) << log.loadFileAsString();
    for (const auto* port : { "audio_in_1", "audio_in_2", "audio_in_3", "audio_in_4", "audio_out_1", "audio_out_2" })
        EXPECT_TRUE (ports.contains (juce::String ("dy1-under-test:") + port)) << port << "\n" << ports.joinIntoString ("\n");

    // The end of its input makes jalv quit by itself (closing its JACK client
    // can take a while on a loaded machine).
    input.close();
    EXPECT_EQ (jalv.waitForExit (30000), std::optional<int> (0)) << log.loadFileAsString();
    jalv.stop();
}
