#pragma once

#include "ui/patch/SpectrumAnalyzer.h"

#include <memory>

class AudioEngine;

/** The dock panel's content for the spectrum: owns one analyser with 128
    bars, fills itself with it and publishes it to the engine's audio callback;
    on deletion it withdraws the address under the engine's spectrum lock
    before deleting the analyser, so no pushSample can still be running on it.
    Message thread. */
class SpectrumAnalyzerHolder : public juce::Component
{
public:
    explicit SpectrumAnalyzerHolder (AudioEngine& engine);
    ~SpectrumAnalyzerHolder() override;

    SpectrumAnalyzer& getAnalyzer() noexcept { return *analyzer; }
    void resized() override { analyzer->setBounds (getLocalBounds()); }

private:
    AudioEngine& engine;
    std::unique_ptr<SpectrumAnalyzer> analyzer;
};
