#pragma once

#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/StandardInputPipe.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

/** Runs a built drum-synthesizer LV2 bundle in jalv on a private JACK server
    and checks that it shows its MIDI input and both audio outputs, then
    lets jalv quit at the end of its input. */
inline void expectJalvRunsInstrument (const char* bundle, const char* uri, const juce::String& clientName)
{
#if defined (WIREBANK_SANITIZED_BUILD)
    GTEST_SKIP() << "jalv cannot load a sanitizer-instrumented bundle";
#endif
    ScopedTemporaryHome home;
    ScopedJackServer jack;
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();

    ::setenv ("LV2_PATH", juce::File (bundle).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    const auto log = home.getHome().getChildFile ("jalv.log");
    StandardInputPipe input;
    ChildUnderTest jalv ({ "jalv", "-n", clientName, uri }, log);
    input.restore();
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (jalv.isStarted());

    juce::StringArray audioPorts, midiPorts;
    for (int attempt = 0; attempt < 100 && jalv.isRunning(); ++attempt)
    {
        audioPorts = juce::StringArray::fromLines (runProcess ({ "jack_lsp", "-t" }, 5000).output);
        audioPorts.removeEmptyStrings();
        if (audioPorts.contains (clientName + ":audio_out_2"))
            break;
        juce::Thread::sleep (100);
    }

    // "jack_lsp -t" prints each port followed by an indented line with its type.
    bool hasMidiInput = false;
    for (int line = 0; line + 1 < audioPorts.size(); ++line)
        if (audioPorts[line].startsWith (clientName + ":") && audioPorts[line + 1].contains ("midi"))
            hasMidiInput = true;

    EXPECT_TRUE (jalv.isRunning()) << log.loadFileAsString();
    EXPECT_TRUE (audioPorts.contains (clientName + ":audio_out_1")) << audioPorts.joinIntoString ("\n");
    EXPECT_TRUE (audioPorts.contains (clientName + ":audio_out_2")) << audioPorts.joinIntoString ("\n");
    EXPECT_TRUE (hasMidiInput) << audioPorts.joinIntoString ("\n");
    EXPECT_FALSE (audioPorts.joinIntoString ("\n").contains (clientName + ":audio_in"));

    input.close();
    EXPECT_EQ (jalv.waitForExit (30000), std::optional<int> (0)) << log.loadFileAsString();
    jalv.stop();
}
