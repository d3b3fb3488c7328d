/*
 * Turns the parameter values into delay lengths, gains and filter settings, then runs the reverb
 * in place, sample by sample. prepare comes first, since applyParameters limits the line lengths
 * to the capacity it sets, and process reads what applyParameters derived. The input passes
 * predelay, low-pass and allpasses into eight delay lines, whose damped outputs both form the wet
 * signal and return, mixed, to the lines. Delay contents, damping states and LFO phases carry over
 * from block to block.
 */
#include "VelourReverb.h"

#include "FastMath.h"

#include <cmath>

namespace
{
    constexpr float hadamardScale = 0.35355338f;   // 1 / sqrt 8

    /** The 8-point Hadamard transform in natural order, in place (three butterfly stages). */
    void hadamard (std::array<float, 8>& values) noexcept
    {
        // Spans 1, 2 and 4 pair indices that differ in one bit. The sums multiply the energy by
        // eight, so the caller applies hadamardScale: a lone 1 becomes eight values of 0.354,
        // whose squares again add up to 1.
        for (size_t span = 1; span < 8; span <<= 1)
            for (size_t start = 0; start < 8; start += span << 1)
                for (size_t i = start; i < start + span; ++i)
                {
                    const auto a = values[i];
                    const auto b = values[i + span];
                    values[i] = a + b;
                    values[i + span] = a - b;
                }
    }
}

const std::array<float, VelourReverb::numLines>& VelourReverb::characterTable (int index) noexcept
{
    // Each table holds eight different primes, so echoes seldom coincide: at scale 1 the 47 and 53
    // ms lines first meet after 47 x 53 = 2491 ms.
    static constexpr std::array<float, numLines> halls { 47, 53, 67, 71, 83, 89, 101, 109 };
    static constexpr std::array<float, numLines> plates { 13, 17, 19, 23, 29, 31, 37, 41 };
    static constexpr std::array<float, numLines> rooms { 23, 29, 31, 37, 41, 43, 47, 53 };
    static constexpr std::array<float, numLines> chambers { 31, 37, 41, 43, 47, 53, 59, 61 };
    static constexpr std::array<float, numLines> cathedrals { 71, 79, 89, 97, 113, 127, 139, 149 };
    static constexpr std::array<float, numLines> springs { 5, 7, 11, 13, 17, 19, 23, 29 };

    // An index outside 1 to 5 falls back to the halls.
    switch (index)
    {
        case 1: return plates;
        case 2: return rooms;
        case 3: return chambers;
        case 4: return cathedrals;
        case 5: return springs;
        default: return halls;
    }
}

void VelourReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto prepareLine = [] (Line& line, int capacity) { line.setMaximumDelayInSamples (capacity); };

    for (auto& line : predelayLines)
        prepareLine (line, (int) (0.3 * sampleRate) + 4);
    for (auto& line : diffusers)
        prepareLine (line, 4096);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // At size 1 the scale is 2, so the longest cathedral line takes 298 ms; full modulation
        // adds 3.5 ms, which 0.4 s still holds.
        prepareLine (lines[i], (int) (0.4 * sampleRate) + 4);
        dampState[i] = 0.0f;
        // Staggered phases and rates from 0.13 to 0.627 Hz keep the lines' sweeps from moving
        // together.
        lfoPhase[i] = (float) i / 8.0f;
        lfoRate[i] = 0.13f + 0.071f * (float) i;
    }
    lineCapacity = (float) lines[0].getMaximumDelayInSamples();

    for (auto* filter : { &inputHighCut[0], &inputHighCut[1], &outputLowCut[0], &outputLowCut[1] })
        filter->reset();
}

// LFO phases and the derived lengths and gains stay, so processing can resume without another
// applyParameters.
void VelourReverb::reset()
{
    for (auto& line : predelayLines)
        line.reset();
    for (auto& line : diffusers)
        line.reset();
    for (auto& line : lines)
        line.reset();
    dampState.fill (0.0f);
    for (auto* filter : { &inputHighCut[0], &inputHighCut[1], &outputLowCut[0], &outputLowCut[1] })
        filter->reset();
    wetLevelLeft = 0.0f;
    wetLevelRight = 0.0f;
}

void VelourReverb::applyParameters() noexcept
{
    if (sampleRate <= 0.0)
        return;
    const auto sr = (float) sampleRate;

    const auto predelay = (int) (predelayMs * 0.001f * sr);
    predelaySamples = predelay < 0 ? 0 : juce::jmin (predelay, (int) (0.3 * sampleRate));

    const auto& table = characterTable (character);
    const auto scale = 1.55f * size + 0.45f;
    // Exponential in decay: 0 gives 0.32 s, 0.6 gives 3.8 s and 1 gives 20 s. The floor keeps the
    // division by rt60 below finite.
    const auto rt60 = juce::jmax (0.1f * std::pow (10.0f, 1.8f * decay + 0.5f), 0.05f);
    rt60Seconds.store (rt60, std::memory_order_relaxed);

    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto length = scale * table[i] * 0.001f * sr;
        // The upper limit comes first, so the minimum of 8 samples wins if the capacity is tiny.
        if (length > lineCapacity - 8.0f)
            length = lineCapacity - 8.0f;
        if (length < 8.0f)
            length = 8.0f;
        lineDelays[i] = length;
        // A loss of 60 dB, a factor of 0.001, is spread over rt60 seconds, so longer lines lose
        // more per pass and all fade at one pace. A 72 ms line at 3.8 s gets 0.877. The cap below
        // 1 makes the loop lose energy on every pass.
        lineGains[i] = juce::jmin (std::pow (10.0f, -3.0f * length / sr / rt60), 0.999f);
    }

    dampCoeff = juce::jlimit (0.0f, 0.97f, damping * 0.93f);
    modDepth = modulation * 0.0035f * sr * (character == 5 ? 1.8f : 1.0f);

    // A cut-off at or above half the rate makes the filters unstable.
    const auto ceiling = 0.45 * sampleRate;
    const auto highCut = juce::jmin ((double) juce::jlimit (500.0f, 20000.0f, highCutHz), ceiling);
    const auto lowCut = juce::jmin ((double) juce::jlimit (20.0f, 1000.0f, lowCutHz), ceiling);
    for (auto& filter : inputHighCut)
        filter.makeLowPass (sampleRate, highCut);
    for (auto& filter : outputLowCut)
        filter.makeHighPass (sampleRate, lowCut);
}

void VelourReverb::process (float* left, float* right, int numSamples) noexcept
{
    const auto g = juce::jlimit (0.0f, 0.85f, diffusion * 0.85f);
    // Cosine and sine keep the squared gains adding up to 1: a mix of 0.3 gives 0.891 dry and
    // 0.454 wet.
    const auto theta = mix * juce::MathConstants<float>::halfPi;
    const auto dryGain = std::cos (theta);
    const auto wetGain = std::sin (theta);
    const auto sr = (float) sampleRate;
    const auto predelay = (float) predelaySamples;
    const auto maximumRead = lineCapacity - 2.0f;
    constexpr float meterKeep = 0.998f;
    constexpr float meterTake = 1.0f - meterKeep;

    auto wetMeterLeft = wetLevelLeft.load (std::memory_order_relaxed);
    auto wetMeterRight = wetLevelRight.load (std::memory_order_relaxed);
    auto inputMeter = inputLevel.load (std::memory_order_relaxed);

    // Feeding w back and subtracting g * w from the output passes all frequencies at equal level,
    // so the chain smears the sound in time only. With g at 0 a stage is a plain delay.
    const auto allpass = [this, g] (size_t index, float x) noexcept
    {
        auto& memory = diffusers[index];
        const auto delayed = memory.popSample ((float) diffuserDelays[index]);
        const auto w = x + g * delayed;
        memory.pushSample (w);
        return delayed - g * w;
    };

    for (int n = 0; n < numSamples; ++n)
    {
        // Both inputs are copied before the output overwrites them; a null right channel feeds the
        // left input to both sides.
        const auto inL = left[n];
        const auto inR = right != nullptr ? right[n] : inL;

        predelayLines[0].pushSample (inL);
        predelayLines[1].pushSample (inR);
        auto xL = inputHighCut[0].process (predelayLines[0].popSample (predelay));
        auto xR = inputHighCut[1].process (predelayLines[1].popSample (predelay));

        for (size_t k = 0; k < 4; ++k)
            xL = allpass (k, xL);
        for (size_t k = 4; k < 8; ++k)
            xR = allpass (k, xR);
        const auto dL = xL, dR = xR;

        // The lines' modulated delays first, all eight lanes at once (no
        // call, no branch), then their reads.
        std::array<float, numLines> delays;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            auto phase = lfoPhase[i] + lfoRate[i] / sr;
            phase = phase >= 1.0f ? phase - 1.0f : phase;
            lfoPhase[i] = phase;
            const auto delay = lineDelays[i] + modDepth * FastMath::sinTurns (phase);
            // Modulation can reach past a short line: a length of 8 samples with a depth of 46
            // would dip to -38, and is held at 2.
            delays[i] = juce::jmin (juce::jmax (delay, 2.0f), maximumRead);
        }

        std::array<float, numLines> o;
        // All eight reads finish before the pushes below, because each line's new input mixes
        // every line's output.
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto r = lines[i].popSample (delays[i]);
            dampState[i] = (1.0f - dampCoeff) * r + dampCoeff * dampState[i];
            o[i] = dampState[i];
        }

        // At width 1, mid + side is a and mid - side is b; at width 0 both sides carry their mean.
        const auto a = (o[0] - o[3] + o[4] - o[7]) * 0.5f;
        const auto b = (o[1] - o[2] + o[5] - o[6]) * 0.5f;
        const auto mid = (a + b) * 0.5f;
        const auto side = (a - b) * 0.5f * width;
        const auto wetL = outputLowCut[0].process (mid + side);
        const auto wetR = outputLowCut[1].process (mid - side);

        auto h = o;
        hadamard (h);
        const std::array<float, numLines> injected { 0.5f * dL, 0.5f * dR, 0.35f * dL, -0.35f * dR,
                                                     0.25f * dL, -0.25f * dR, 0.15f * dL, 0.15f * dR };
        // The gain also scales the injected input, so even the first echo carries its line's loss.
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].pushSample (lineGains[i] * (h[i] * hadamardScale + injected[i]));

        left[n] = inL * dryGain + wetL * wetGain;
        if (right != nullptr)
            right[n] = inR * dryGain + wetR * wetGain;

        wetMeterLeft = meterKeep * wetMeterLeft + meterTake * std::abs (wetL);
        wetMeterRight = meterKeep * wetMeterRight + meterTake * std::abs (wetR);
        inputMeter = meterKeep * inputMeter + (meterTake / 2.0f) * (std::abs (inL) + std::abs (inR));
    }

    wetLevelLeft.store (wetMeterLeft, std::memory_order_relaxed);
    wetLevelRight.store (wetMeterRight, std::memory_order_relaxed);
    inputLevel.store (inputMeter, std::memory_order_relaxed);
}
