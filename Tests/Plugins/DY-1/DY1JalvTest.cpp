#include <gtest/gtest.h>

#include "Support/SanitizerBuild.h"
#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/StandardInputPipe.h"
#include "Support/TemporaryHome.h"

#include <cstdlib>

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
