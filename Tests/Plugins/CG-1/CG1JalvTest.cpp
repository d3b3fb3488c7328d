#include <gtest/gtest.h>

#include "Support/SanitizerBuild.h"
#include "Support/JackServer.h"
#include "Support/OpenStandardInput.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <cstdlib>


// jalv, a plain LV2 host, runs the built CG-1 bundle as a JACK client.
TEST (CG1Jalv, LoadsTheLv2BundleWithItsPortsAndStops)
{
    WIREBANK_SKIP_IF_SANITIZED_BUNDLE();

    ScopedTemporaryHome home;
    ScopedJackServer jack;
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();

    const auto bundleFolder = juce::File (CG1_LV2_BUNDLE).getParentDirectory();
    ::setenv ("LV2_PATH", bundleFolder.getFullPathName().toRawUTF8(), 1);

    // jalv's console reads commands from its standard input; it runs until stopped.
    const auto log = home.getHome().getChildFile ("jalv.log");
    OpenStandardInput console;
    ChildUnderTest jalv ({ "jalv", "-n", "cg1-under-test", CG1_LV2_URI }, log);
    console.restoreOwnInput();
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (jalv.isStarted());

    // jalv registers its ports one at a time: a loaded machine can list some of
    // them before the rest, so the listing is repeated until all four are there.
    juce::StringArray ports;
    for (int attempt = 0; attempt < 100 && ports.size() < 4; ++attempt)
    {
        juce::Thread::sleep (100);
        const auto listed = runProcess ({ "jack_lsp", "-s", jack.getServerName() }, 5000);
        ports.clearQuick();
        for (const auto& line : juce::StringArray::fromLines (listed.output))
            if (line.startsWith ("cg1-under-test:"))
                ports.add (line);
        if (! jalv.isRunning())
            break;
    }

    // Two audio inputs and two audio outputs (JACK lists only audio and MIDI ports).
    EXPECT_EQ (ports.size(), 4) << ports.joinIntoString ("\n") << "\n" << log.loadFileAsString();
    EXPECT_TRUE (jalv.isRunning()) << log.loadFileAsString();
    jalv.stop();
    EXPECT_FALSE (jalv.isRunning());
}
