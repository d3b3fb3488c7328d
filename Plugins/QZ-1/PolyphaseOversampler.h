#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Four-times oversampling through two polyphase IIR half-band stages up and
    two down, designed exactly as juce::dsp::Oversampling designs its
    maximum-quality half-band chain with integer latency, and computing the
    same sums in the same order. It runs a channel pair at once: the direct
    and the delayed all-pass path of both channels are the four lanes of one
    loop whose stage states stay in registers, and the fractional delay that
    rounds the latency up to whole samples runs in the last stage's loop.

    prepare() and reset() run while no block does; processSamplesUp() and
    processSamplesDown() on the audio thread, without allocating. */
class PolyphaseOversampler
{
public:
    static constexpr int factor = 4;

    /** Designs the stages and sizes the buffers for blocks of up to
        maximumBlockSize host samples. Allocates. */
    void prepare (int numChannels, int maximumBlockSize);
    void reset() noexcept;

    /** The latency in host samples: a whole number of them. */
    float getLatencyInSamples() const noexcept { return latency; }

    /** The block at four times its rate, in the oversampler's own buffer;
        valid until the next call. At most the prepared channels and size. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Brings the oversampled block (as processSamplesUp returned it, changed
        in place) back to the host rate into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** Four floats that add and multiply lane by lane (the compiler's vector
        type: SSE or NEON registers). For a channel pair, lanes 0 and 2 run
        the direct path, lanes 1 and 3 the delayed path. */
    using Lanes = float __attribute__ ((vector_size (16)));

private:
    // The stage counts of the design's direct and delayed paths: the first
    // stage up (transition 0.05, -90 dB), the second up (0.1, -80 dB), the
    // second down (0.12, -65 dB) and the first down (0.06, -75 dB).
    static constexpr std::size_t firstUpStages = 4, secondUpStages = 3, secondDownStages = 2, firstDownStages = 3;

    template <std::size_t stages>
    struct Stage
    {
        std::array<Lanes, stages> alpha {};
        std::vector<std::array<Lanes, stages>> pairStates;   // one per channel pair
    };

    template <std::size_t stages>
    static void design (Stage<stages>&, float transitionWidth, float stopbandDb, int numPairs);
    template <std::size_t stages>
    static void snapStatesToZero (Stage<stages>&) noexcept;

    int numChannels = 0;
    int numPairs = 0;
    float latency = 0.0f;
    float thiranAlpha = 0.0f;   // the fractional delay's all-pass coefficient
    bool hasFractionalDelay = false;

    Stage<firstUpStages> firstUp;
    Stage<secondUpStages> secondUp;
    Stage<secondDownStages> secondDown;
    Stage<firstDownStages> firstDown;
    std::vector<std::array<float, 2>> downDelays, secondDownDelays;   // per pair: the delayed path's last output
    std::vector<std::array<float, 4>> thiranStates;                    // per pair: last input and output, each channel

    juce::AudioBuffer<float> twiceRate, fourTimesRate, loneChannel;
};
