#pragma once

#include "graph/Module.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** 32-band channel vocoder: band-pass filters and envelope followers measure the
    modulator's spectrum, matching band-pass filters (moved by the formant shift)
    split the carrier, and the carrier bands weighted by the modulator's levels
    are summed and blended with the dry carrier by the mix.

    Built on the message thread; process() runs on the audio thread, and so does
    setSampleRate() when the engine calls it. paint() reads the envelopes through
    atomics that process() updates once per block. */
class VocoderModule : public Module
{
public:
    VocoderModule (double sampleRate, int blockSize);
    ~VocoderModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    void setSampleRate (float rate) override;
    void setBuffersize (int size) override;

    /** Recomputes the coefficients of all 64 filters; the filter states stay. */
    void updateFilterCoefficients();

    static constexpr int numBands = 32;

    /** Centre of band i: 80 x 150^(i/31) Hz, 80 Hz ... 12 kHz. */
    static float bandFrequency (int band) noexcept;

    struct Band
    {
        juce::IIRFilter modulatorFilter, carrierFilter;
        float envelope = 0.0f;
        float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    };

    const Band& getBand (int band) const noexcept { return bands[(size_t) band]; }
    float getFormantShift() const noexcept { return formantShift; }
    float getMix() const noexcept { return mix; }

    enum PinNumber { modulatorPin, carrierPin, outPin, shiftPin, mixPin, numPins };

private:
    void updateEnvelopeCoefficients();

    /** A band centre the band-pass design can take at this rate (below half of it). */
    double playableFrequency (double frequency) const noexcept;

    std::vector<Band> bands;
    float formantShift = 1.0f;
    float attackTime = 0.01f;   // seconds
    float releaseTime = 0.05f;  // seconds
    float mix = 1.0f;
    double designedRate = 0.0;

    std::array<std::atomic<float>, numBands> displayedEnvelopes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VocoderModule)
};
