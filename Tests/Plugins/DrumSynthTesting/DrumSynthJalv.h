#pragma once

#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/StandardInputPipe.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

/** Runs a built drum LV2 bundle in jalv on a private JACK server and checks
    that it shows its MIDI input and both audio outputs, then lets jalv quit
    at the end of its input. Extra arguments go to jalv before the URI (a
    state folder to load, say); whileRunning gets the MIDI input port's name
    and plays through the running plug-in. */
inline void expectJalvRunsInstrument (const juce::String& bundle, const char* uri, const juce::String& clientName,
                                      const juce::StringArray& extraArguments = {},
                                      const std::function<void (const juce::String& midiInput)>& whileRunning = {})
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
    juce::StringArray arguments { "jalv", "-n", clientName };
    arguments.addArray (extraArguments);
    arguments.add (uri);
    ChildUnderTest jalv (arguments, log);
    input.restore();
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (jalv.isStarted());

    // "jack_lsp -t" prints each port followed by an indented line with its type.
    const auto findMidiInput = [&clientName] (const juce::StringArray& ports)
    {
        juce::String found;
        for (int line = 0; line + 1 < ports.size(); ++line)
            if (ports[line].startsWith (clientName + ":") && ports[line + 1].contains ("midi"))
                found = ports[line];
        return found;
    };

    // jalv registers its ports one by one: wait until all of them are listed.
    juce::StringArray audioPorts;
    juce::String midiInput;
    for (int attempt = 0; attempt < 100 && jalv.isRunning(); ++attempt)
    {
        audioPorts = juce::StringArray::fromLines (runProcess ({ "jack_lsp", "-t" }, 5000).output);
        audioPorts.removeEmptyStrings();
        midiInput = findMidiInput (audioPorts);
        if (audioPorts.contains (clientName + ":audio_out_2") && midiInput.isNotEmpty())
            break;
        juce::Thread::sleep (100);
    }
    const auto hasMidiInput = midiInput.isNotEmpty();

    EXPECT_TRUE (jalv.isRunning()) << log.loadFileAsString();
    EXPECT_TRUE (audioPorts.contains (clientName + ":audio_out_1")) << audioPorts.joinIntoString ("\n");
    EXPECT_TRUE (audioPorts.contains (clientName + ":audio_out_2")) << audioPorts.joinIntoString ("\n");
    EXPECT_TRUE (hasMidiInput) << audioPorts.joinIntoString ("\n");
    EXPECT_FALSE (audioPorts.joinIntoString ("\n").contains (clientName + ":audio_in"));
    if (whileRunning && hasMidiInput && jalv.isRunning())
        whileRunning (midiInput);

    input.close();
    EXPECT_EQ (jalv.waitForExit (30000 * wirebank::test::timeScale), std::optional<int> (0)) << log.loadFileAsString();
    jalv.stop();
}
