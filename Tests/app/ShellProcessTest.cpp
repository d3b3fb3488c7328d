/*
 * Runs the built application as a child process and judges it from outside, by its exit status,
 * its output and the files it leaves in the temporary home. The paths of log, crash reports and
 * user data are worked out from that home, so each test looks at what its own children wrote.
 * Where a test needs several starts, they run one after the other on the same home, because what
 * one start leaves behind is what the next has to react to.
 */
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "Support/ApplicationPath.h"

namespace
{
    juce::File configFolder (const juce::File& home) { return home.getChildFile (".config/Wirebank"); }
    juce::File logFile (const juce::File& home) { return configFolder (home).getChildFile ("Logs/wirebank.log"); }

    // Polls every 20 ms and tests the condition before looking at the clock, so a condition that
    // already holds succeeds whatever the timeout. The limit is stretched by timeScale.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (timeoutMs * wirebank::test::timeScale);

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (20);
        }

        return true;
    }

    juce::Array<juce::File> crashReports (const juce::File& home)
    {
        return configFolder (home).getChildFile ("Crashes").findChildFiles (juce::File::findFiles, false, "crash-*.log");
    }

    // Connects to the server's socket instead of looking for the socket file, since a server that
    // was killed can leave its file behind.
    bool xServerAnswersAt (int displayNumber)
    {
        const auto path = "/tmp/.X11-unix/X" + std::to_string (displayNumber);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the zeroed struct then provides the
        // terminator.
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);

        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        // The && keeps connect from being called with a descriptor of -1 when no socket could be
        // made.
        const bool answered = fd >= 0 && ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;

        if (fd >= 0)
            ::close (fd);

        return answered;
    }

    /** Makes sure an X server answers at ":0", the display a program falls
        back to without DISPLAY: other tests' servers take the lowest free
        number, so one is often there in a parallel run. Starts its own when
        none is, and stops only that one. */
    class ServerAtTheDefaultDisplay
    {
    public:
        ServerAtTheDefaultDisplay()
        {
            // Probes again before each attempt: if another server takes ":0" first, our own Xvfb
            // ends, the wait stops early, and the next probe finds the other server or tries once
            // more.
            for (int attempt = 0; attempt < 3 && ! xServerAnswersAt (0); ++attempt)
            {
                ownServer = std::make_unique<ChildUnderTest> (juce::StringArray { "Xvfb", ":0", "-nolisten", "tcp" }, juce::File ("/dev/null"));
                waitFor ([this] { return xServerAnswersAt (0) || ! ownServer->isRunning(); }, 10000);
            }
        }

        ~ServerAtTheDefaultDisplay()
        {
            // Stays null when a server already answered at the first probe, and that server is
            // left running for whoever started it.
            if (ownServer != nullptr)
                ownServer->stop();
        }

        bool isAnswering() const { return xServerAnswersAt (0); }

    private:
        std::unique_ptr<ChildUnderTest> ownServer;
    };
}

using ShellProcess = TemporaryHomeTest;

TEST_F (ShellProcess, TestModeOpensTheLogWithItsHeaderAndCutsAnOversizedLog)
{
    // 2 MiB without a single line break: a log that JUCE's own trim would leave growing.
    const auto log = logFile (home());
    ASSERT_TRUE (log.getParentDirectory().createDirectory());
    const std::string junk (2 * 1024 * 1024, 'j');
    ASSERT_TRUE (log.replaceWithData (junk.data(), junk.size()));

    const auto result = runProcess ({ getApplicationPath(), "runTests" }, 120000);
    ASSERT_TRUE (result.exitCode.has_value()) << result.output;
    EXPECT_EQ (*result.exitCode, 0) << result.output;

    // The 2 MiB of junk must be cut to the last MiB; the extra 4096 bytes leave room for the
    // header and the lines this run adds.
    EXPECT_LE (log.getSize(), 1024 * 1024 + 4096);
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("=== Wirebank 1.0.1 \xe2\x80\x94 log opened "))) << text.getLastCharacters (400);
    EXPECT_TRUE (text.contains ("  Command line: runTests\r\n")) << text.getLastCharacters (400);
    EXPECT_TRUE (configFolder (home()).getChildFile ("last-startup").existsAsFile());
    EXPECT_TRUE (home().getChildFile (".Wirebank").isDirectory());
}

TEST_F (ShellProcess, AFatalSignalWritesAReportThatTheNextStartMentionsOnce)
{
    ChildUnderTest app ({ getApplicationPath(), "runUnitTests" }, home().getChildFile ("first.out"));
    ASSERT_TRUE (app.isStarted());
    // The log line shows that startup has come this far. A signal sent sooner could end the
    // process before it is able to write a report.
    ASSERT_TRUE (waitFor ([this] { return logFile (home()).loadFileAsString().contains ("Command line: runUnitTests"); }, 60000));

    ::kill (app.getPid(), SIGSEGV);
    // Death by a signal gives no exit code, but neither does a timeout, so the check below makes
    // sure the process is really gone.
    ASSERT_FALSE (app.waitForExit (20000 * wirebank::test::timeScale).has_value()) << "the process ends by its own SIGKILL, not an exit";
    ASSERT_FALSE (app.isRunning());

    const auto reports = crashReports (home());
    ASSERT_EQ (reports.size(), 1);
    EXPECT_TRUE (reports[0].getFileName().matchesWildcard ("crash-???????\?-??????.log", false));

    const auto report = reports[0].loadFileAsString();
    juce::StringArray lines;
    lines.addLines (report);
    ASSERT_GE (lines.size(), 10) << report;
    EXPECT_EQ (lines[0], "Wirebank crash report");
    EXPECT_TRUE (lines[1].startsWith ("Time:   ")) << lines[1];
    EXPECT_EQ (lines[2], "App:    Wirebank 1.0.1");
    EXPECT_TRUE (lines[3].startsWith ("OS:     Linux")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith ("CPU:    ")) << lines[4];
    EXPECT_TRUE (lines[5].startsWith ("Cores:  ")) << lines[5];
    EXPECT_TRUE (lines[6].matchesWildcard ("Memory: * MB", false)) << lines[6];
    EXPECT_EQ (lines[7], "");
    EXPECT_EQ (lines[8], "Backtrace:");
    EXPECT_TRUE (lines[9].isNotEmpty());
    // Once the CRLF pairs are removed, a '\n' that remains must have stood alone.
    EXPECT_FALSE (report.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CRLF";
    EXPECT_FALSE (configFolder (home()).getChildFile ("Crashes").findChildFiles (juce::File::findFiles, false, ".writing-*").size() > 0);

    // Unattended starts log the question instead of asking it, once.
    const auto second = runProcess ({ getApplicationPath(), "runTests" }, 120000);
    ASSERT_TRUE (second.exitCode.has_value()) << second.output;
    const auto afterSecond = logFile (home()).loadFileAsString();
    // Equal first and last positions mean the text occurs at most once. They would also match at
    // -1, so the next check makes sure the message is there at all.
    EXPECT_EQ (afterSecond.indexOf ("Previous crash detected"), afterSecond.lastIndexOf ("Previous crash detected"));
    EXPECT_TRUE (afterSecond.contains ("1 crash report were saved to:")) << afterSecond.getLastCharacters (600);
    EXPECT_TRUE (afterSecond.contains ("Most recent: " + reports[0].getFileName()));

    const auto third = runProcess ({ getApplicationPath(), "runTests" }, 120000);
    ASSERT_TRUE (third.exitCode.has_value()) << third.output;
    const auto afterThird = logFile (home()).loadFileAsString();
    // The log still holds the second start's mention, so a repeat by the third start would move
    // the last position away from the first.
    EXPECT_EQ (afterThird.indexOf ("Previous crash detected"), afterThird.lastIndexOf ("Previous crash detected"))
        << "the report is offered at one start only";
}

TEST_F (ShellProcess, CarriedDataBesideTheExecutableIsInstalledAtStart)
{
    // A copy of the program with carried data beside it.
    const auto bundle = home().getChildFile ("app");
    ASSERT_TRUE (bundle.createDirectory());
    const auto program = bundle.getChildFile ("Wirebank");
    // The carried folders are looked for beside the executable, so the program itself has to be
    // copied next to them.
    ASSERT_TRUE (juce::File (getApplicationPath()).copyFileTo (program));
    ASSERT_TRUE (program.setExecutePermission (true));
    ASSERT_TRUE (bundle.getChildFile ("InitialData/macros/hello.js").create().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("InitialData/modules/osc.wrk").create().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("InitialData/modules/osc.wrk").replaceWithText ("<Module/>"));
    ASSERT_TRUE (bundle.getChildFile ("InitialPlugins/VST3/ZZ-1.vst3/Contents/plugin.so").create().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("InitialPlugins/LV2/ZZ-1.lv2/manifest.ttl").create().wasOk());

    const auto result = runProcess ({ program.getFullPathName(), "runTests" }, 120000);
    ASSERT_TRUE (result.exitCode.has_value()) << result.output;

    EXPECT_TRUE (home().getChildFile (".Wirebank/macros/hello.js").existsAsFile());
    EXPECT_EQ (home().getChildFile (".Wirebank/modules/osc.wrk").loadFileAsString(), "<Module/>");
    EXPECT_TRUE (home().getChildFile (".vst3/ZZ-1.vst3/Contents/plugin.so").existsAsFile());
    EXPECT_TRUE (home().getChildFile (".lv2/ZZ-1.lv2/manifest.ttl").existsAsFile());

    const auto log = logFile (home()).loadFileAsString();
    EXPECT_TRUE (log.contains ("Bootstrap-Plugin: ZZ-1.vst3 -> " + home().getChildFile (".vst3/ZZ-1.vst3").getFullPathName() + " (ok)")) << log;
}

TEST_F (ShellProcess, WithoutAnXDisplayItSaysSoAndEndsWithStatusOne)
{
    // No DISPLAY at all, and one naming a server that is not there.
    const struct { const char* display; const char* says; } cases[] {
        { nullptr, "Wirebank needs an X display, and DISPLAY is not set." },
        { ":987", "Wirebank needs an X display, and the display \":987\" could not be opened." },
    };

    const auto* displayBefore = std::getenv ("DISPLAY");
    // Copied at once, because the pointer from getenv may become invalid when the environment is
    // changed below.
    const juce::String savedDisplay (displayBefore != nullptr ? displayBefore : "");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        // Declared outside the if so that the server lives until the end of this pass, while the
        // program runs without DISPLAY.
        std::unique_ptr<ServerAtTheDefaultDisplay> defaultServer;

        if (c.display == nullptr)
        {
            // Unset is not ":0": a server there must not get the window.
            defaultServer = std::make_unique<ServerAtTheDefaultDisplay>();
            ASSERT_TRUE (defaultServer->isAnswering());
            ::unsetenv ("DISPLAY");
        }
        else
            ::setenv ("DISPLAY", c.display, 1);

        const auto result = runProcess ({ getApplicationPath() }, 60000);

        // Restored before the checks: a failing ASSERT leaves the test at once and would otherwise
        // pass the changed DISPLAY on to later tests.
        if (savedDisplay.isNotEmpty())
            ::setenv ("DISPLAY", savedDisplay.toRawUTF8(), 1);
        else
            ::unsetenv ("DISPLAY");

        ASSERT_TRUE (result.exitCode.has_value()) << result.output;
        EXPECT_EQ (*result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains (c.says)) << result.output;
        EXPECT_TRUE (logFile (home()).loadFileAsString().contains (juce::String ("  ") + c.says));
        // The missing display must lead to an ordinary exit with a message, not to a crash that
        // happens to end the program.
        EXPECT_TRUE (crashReports (home()).isEmpty());
    }
}

TEST_F (ShellProcess, HelpAndUnknownWordsPrintTheUsageAndLeaveWithoutStartingAStudio)
{
    struct Case { const char* word; int exitCode; };

    for (const auto& c : { Case { "--help", 0 }, Case { "-h", 0 }, Case { "--bogus", 2 }, Case { "project.wrk", 2 } })
    {
        // A studio would keep running until the timeout; the answer is immediate.
        const auto result = runProcess ({ getApplicationPath(), c.word }, 30000);
        ASSERT_TRUE (result.exitCode.has_value()) << c.word << " did not exit:\n" << result.output;
        EXPECT_EQ (*result.exitCode, c.exitCode) << c.word << "\n" << result.output;
        EXPECT_TRUE (result.output.contains ("Usage: Wirebank [runTests | runUnitTests]")) << c.word << "\n" << result.output;
        // Compares two booleans: the complaint must appear for the words that exit with 2 and must
        // be absent for the help options, which exit with 0.
        EXPECT_EQ (result.output.contains ("Unknown argument: " + juce::String (c.word)), c.exitCode != 0) << result.output;
    }

    // Checked after all four runs, so neither the help nor the error path may have created the log
    // or the user folder.
    EXPECT_FALSE (logFile (home()).exists()) << "nothing is set up for an answer on the terminal:\n" << listHomeContents();
    EXPECT_FALSE (home().getChildFile (".Wirebank").exists()) << listHomeContents();
}
