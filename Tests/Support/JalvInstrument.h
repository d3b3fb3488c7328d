#pragma once

#include "Support/JackNoteProbe.h"
#include "Support/JackServer.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>

/** Runs a built LV2 instrument in jalv on a private JACK dummy server, plays
    one note into it from the test's own JACK MIDI port and records its first
    audio output. */
class JalvInstrument
{
public:
    JalvInstrument (const juce::String& lv2Bundle, const juce::String& uri, const juce::String& clientName);
    ~JalvInstrument();

    /** Empty when jalv ran and the probe is connected; otherwise what went wrong. */
    juce::String getProblem() const { return problem; }

    /** Plays the note and returns four seconds from its first sounding sample
        (less when it never sounds within 20 s). */
    std::vector<float> playAndRecord (int note, int velocity, double holdSeconds);
    double getSampleRate() const { return probe != nullptr ? probe->getSampleRate() : 0.0; }

    /** Ends jalv through the end of its input; its exit status. */
    std::optional<int> quit();

    juce::String getLog() const { return logFile.loadFileAsString(); }

private:
    ScopedTemporaryHome home;
    std::unique_ptr<ScopedJackServer> jack;
    juce::File logFile;
    int inputWriteEnd = -1;
    std::unique_ptr<ChildUnderTest> jalv;
    std::unique_ptr<JackNoteProbe> probe;
    juce::String problem;
};
