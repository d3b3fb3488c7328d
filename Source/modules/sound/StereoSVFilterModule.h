#pragma once

#include "graph/Module.h"
#include "modules/sound/SVFilterCore.h"

#include <atomic>
#include <memory>

/** Stereo state-variable filter: the mono filter for a left and a right channel,
    with a tanh input drive, an optional second low-pass stage (24 dB per octave,
    property "Slope") and a left/right cutoff offset (property "Spread").

    Built by the catalogue on the message thread; process() runs on the audio
    thread. The property listeners run on the message thread and only store the
    requested setting; process() applies it at the start of the next block. */
class StereoSVFilterModule : public Module
{
public:
    StereoSVFilterModule (double sampleRate, int blockSize);
    ~StereoSVFilterModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    float getDrive() const noexcept { return drive; }
    bool isSlope24() const noexcept { return slope24; }
    float getSpread() const noexcept { return spread; }

    enum PinNumber
    {
        inLeft, inRight, fPin, qPin, modPin, drivePin,
        lpLeft, lpRight, hpLeft, hpRight, bpLeft, bpRight, notchLeft, notchRight, numPins
    };

    struct Slope24Listener;
    struct SpreadListener;

    /** The values behind "Slope" and "Spread" (made by createProperties). */
    std::unique_ptr<juce::Value> slopeValue, spreadValue;

private:
    void updateCoefficients() noexcept;
    void applyRequestedSettings() noexcept;

    SVFilterCore::State stage1Left, stage2Left, stage1Right, stage2Right;
    SVFilterCore::Coefficients left, right;
    double k = 1.0;
    SVFilterCore::Parameters parameters;
    float drive = 0.0f;
    bool slope24 = false;
    float spread = 0.0f;
    double designedRate = 0.0;

    // Settings handed from the property listeners to the audio thread.
    std::atomic<bool> requestedSlope24 { false };
    std::atomic<float> requestedSpread { 0.0f };

    std::unique_ptr<Slope24Listener> slopeListener;
    std::unique_ptr<SpreadListener> spreadListener;
    juce::BooleanPropertyComponent* slopeComponent = nullptr;   // owned by whoever shows the list
    juce::SliderPropertyComponent* spreadComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoSVFilterModule)
};
