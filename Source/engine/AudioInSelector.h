#pragma once

#include "graph/Module.h"

/** Switches one of three audio inputs ("A", "B", "C") to its output, chosen by
    the value arriving at "Sel" (rounded, limited to 0..2; "A" when unwired).

    Built on the message thread; process() runs on the audio thread. */
class AudioInSelector : public Module
{
public:
    explicit AudioInSelector (int bufferSize);
    ~AudioInSelector() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    /** The input chosen by a "Sel" value: 0 "A", 1 "B", 2 "C". */
    static int choiceFor (float selection) noexcept;

private:
    Pin* selectIn = nullptr;  // pins owned by the module's pin list
    Pin* inputs[3] {};
    Pin* audioOut = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioInSelector)
};
