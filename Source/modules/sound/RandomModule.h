#pragma once

#include "graph/Module.h"
#include "modules/sound/dsp/Random.h"

#include <array>
#include <memory>

/** The "Random" prefab: a held random value on "Out" and "V" (redrawn at the
    rate on "F", in rendered samples), and a random note on "R" for every gate
    it receives on "G". The gate-off it sends names the note that its gate-on
    for the same incoming note named. process() runs on the audio thread; gates
    arrive on the sender's thread. */
class RandomModule : public Module
{
public:
    RandomModule (double sampleRate, int bufferSize);
    ~RandomModule() override;

    void paint (juce::Graphics& g) override;
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    void setSampleRate (float rate) override;

    Wirebank::Random& getSource() noexcept { return *source; }

    Pin* gateIn = nullptr;
    Pin* frequencyIn = nullptr;
    Pin* amplitudeIn = nullptr;
    Pin* audioOut = nullptr;
    Pin* valueOut = nullptr;
    Pin* notesOut = nullptr;

private:
    void sendGate (const juce::String& name, int value, int note);

    juce::Random noteRandom;
    std::unique_ptr<Wirebank::Random> source;

    // The random note sent for each incoming note still held; -1 when none.
    std::array<int, 128> sentNotes;
    juce::Image icon;
};
