#include "VelourPitchShifter.h"

#include <cmath>

namespace
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    constexpr float twoPi = 6.2831855f;
    constexpr float halfPi = 1.5707964f;
    constexpr float ratioGlide = 0.0015f;
    constexpr int minimumBufferSize = 16384;
    constexpr int minimumWindow = 256;

    // Copies a second-order design into both channels' filters of one kind.
    // Each filter keeps its own coefficient object, made large enough in the
    // constructor, so this never allocates.
    void assign (std::array<juce::dsp::IIR::Filter<float>, 2>& filters, const std::array<float, 6>& design) noexcept
    {
        for (auto& filter : filters)
            *filter.coefficients = design;
    }
}

VelourPitchShifter::VelourPitchShifter()
{
    for (auto* kind : { &lowCutFilters, &highCutFilters, &formantFilters, &feedbackFilters })
        for (auto& filter : *kind)
        {
            filter.coefficients = new juce::dsp::IIR::Coefficients<float>();
            *filter.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
            filter.reset();
        }
}

void VelourPitchShifter::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);

    const auto wanted = juce::jmax (minimumBufferSize, (int) (newSampleRate / 2.0));
    bufferSize = juce::nextPowerOfTwo (wanted);
    bufferMask = bufferSize - 1;
    for (auto& buffer : delayBuffers)
        buffer.assign ((size_t) bufferSize, 0.0f);

    reset();
    applyParameters();
}

void VelourPitchShifter::reset() noexcept
{
    for (auto& buffer : delayBuffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePositions = { 0, 0 };
    phases = { 0.25f, 0.75f };
    smoothedRatios = { 1.0f, 1.0f };
    feedbackSamples = { 0.0f, 0.0f };
    feedbackDcInputs = { 0.0f, 0.0f };
    feedbackDcOutputs = { 0.0f, 0.0f };
    for (auto* kind : { &lowCutFilters, &highCutFilters, &formantFilters, &feedbackFilters })
        for (auto& filter : *kind)
            filter.reset();

    inputLevel.store (0.0f);
    wetLevelLeft.store (0.0f);
    wetLevelRight.store (0.0f);
    displayPitch.store (0.0f);
}

void VelourPitchShifter::applyParameters() noexcept
{
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto rateAsFloat = (float) rate;

    // Shift and the width detune of each side.
    const auto octaves = (pitch + 0.01f * fine) / 12.0f;
    const auto ratio = std::exp2 (octaves);
    auto detuneCents = 9.0f * width;
    if (character == wide)
        detuneCents *= 1.4f;
    else if (character == crystal)
        detuneCents *= 1.2f;
    targetRatios[0] = ratio * std::exp2 (-detuneCents / 1200.0f);
    targetRatios[1] = ratio * std::exp2 (detuneCents / 1200.0f);

    // Grain window.
    auto milliseconds = juce::jlimit (40.0f, 140.0f, 50.0f + 70.0f * quality);
    if (character == tight)
        milliseconds *= 0.55f;
    else if (character == wide)
        milliseconds *= 1.1f;
    else if (character == crystal)
        milliseconds *= 1.3f;
    const auto samples = (int) std::round (rate * (double) milliseconds / 1000.0);
    auto window = juce::jmax (minimumWindow, samples);
    if (bufferSize > 0)
        window = juce::jmin (window, bufferSize / 2);
    windowSamples.store (window, std::memory_order_relaxed);

    // Input band.
    assign (lowCutFilters, Design::makeHighPass (rate, juce::jlimit (20.0f, 1000.0f, lowCut)));
    assign (highCutFilters, Design::makeLowPass (rate, juce::jlimit (2000.0f, 20000.0f, juce::jmin (highCut, 0.45f * rateAsFloat))));

    // An upward shift darkens the shifted signal above 1500 Hz, a downward one brightens it.
    const auto shelfDecibels = -5.0f * juce::jlimit (-1.0f, 1.0f, octaves) * formant;
    assign (formantFilters, Design::makeHighShelf (rate, 1500.0f, 0.7071f, juce::Decibels::decibelsToGain (shelfDecibels)));

    const auto feedbackCutoff = character == tight ? 5000.0f : character == crystal ? 9000.0f : 6500.0f;
    assign (feedbackFilters, Design::makeLowPass (rate, juce::jmin (feedbackCutoff, 0.45f * rateAsFloat)));
    feedbackDcPole = (float) std::exp (-juce::MathConstants<double>::twoPi * 10.0 / rate);
}

float VelourPitchShifter::readTap (const std::vector<float>& buffer, int writePosition, float phase, float window) const noexcept
{
    const auto readPosition = (float) writePosition - phase * window - 1.0f;
    const auto floored = std::floor (readPosition);
    const auto t = readPosition - floored;
    // The mask maps negative positions too (two's complement), as a modulo would.
    const auto j = (int) floored & bufferMask;

    const auto* data = buffer.data();
    const auto xm1 = data[(j + bufferSize - 1) & bufferMask];
    const auto x0 = data[j];
    const auto x1 = data[(j + 1) & bufferMask];
    const auto x2 = data[(j + 2) & bufferMask];

    const auto c0 = x0;
    const auto c1 = 0.5f * (x1 - xm1);
    const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

float VelourPitchShifter::pitchTick (int channel, float input) noexcept
{
    const auto side = channel == 0 ? 0 : 1;
    auto& buffer = delayBuffers[(size_t) side];
    auto& writePosition = writePositions[(size_t) side];

    buffer[(size_t) writePosition] = input;
    writePosition = (writePosition + 1) & bufferMask;

    auto& smoothed = smoothedRatios[(size_t) side];
    smoothed += (targetRatios[(size_t) side] - smoothed) * ratioGlide;

    const auto window = (float) windowSamples.load (std::memory_order_relaxed);
    auto& phase = phases[(size_t) side];
    phase += (1.0f - smoothed) / window;
    while (phase >= 1.0f)
        phase -= 1.0f;
    while (phase < 0.0f)
        phase += 1.0f;

    const auto phaseB = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
    const auto tapA = readTap (buffer, writePosition, phase, window);
    const auto tapB = readTap (buffer, writePosition, phaseB, window);

    // Hann weights half a period apart sum to one.
    const auto weightA = 0.5f - 0.5f * std::cos (twoPi * phase);
    return weightA * tapA + (1.0f - weightA) * tapB;
}

void VelourPitchShifter::process (float* left, float* right, int numSamples) noexcept
{
    const auto mixAngle = mix * halfPi;
    const auto dryGain = std::cos (mixAngle), wetGain = std::sin (mixAngle);
    const auto driveOn = drive > 0.001f;
    const auto driveGain = 1.0f + 4.0f * drive;
    const auto driveNormaliser = 1.0f / std::tanh (driveGain);
    const auto feedbackAmount = juce::jlimit (0.0f, 0.85f, feedback.load (std::memory_order_relaxed));

    double inputPower = 0.0, leftPower = 0.0, rightPower = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        const auto inL = left[n];
        const auto inR = right != nullptr ? right[n] : inL;

        const auto xL = highCutFilters[0].processSample (lowCutFilters[0].processSample (inL));
        const auto xR = highCutFilters[1].processSample (lowCutFilters[1].processSample (inR));

        auto yL = formantFilters[0].processSample (pitchTick (0, xL + feedbackSamples[0]));
        auto yR = formantFilters[1].processSample (pitchTick (1, xR + feedbackSamples[1]));

        if (driveOn)
        {
            yL = std::tanh (driveGain * yL) * driveNormaliser;
            yR = std::tanh (driveGain * yR) * driveNormaliser;
        }

        const float fedBack[2] { feedbackFilters[0].processSample (yL) * feedbackAmount,
                                 feedbackFilters[1].processSample (yR) * feedbackAmount };
        for (size_t side = 0; side < 2; ++side)
        {
            const auto blocked = fedBack[side] - feedbackDcInputs[side] + feedbackDcPole * feedbackDcOutputs[side];
            feedbackDcInputs[side] = fedBack[side];
            feedbackDcOutputs[side] = blocked;
            feedbackSamples[side] = juce::jlimit (-1.5f, 1.5f, blocked);
        }

        left[n] = inL * dryGain + yL * wetGain;
        if (right != nullptr)
            right[n] = inR * dryGain + yR * wetGain;

        inputPower += 0.5 * ((double) inL * inL + (double) inR * inR);
        leftPower += (double) yL * yL;
        rightPower += (double) yR * yR;
    }

    const auto shown = displayPitch.load (std::memory_order_relaxed);
    displayPitch.store (shown + 0.05f * ((pitch + 0.01f * fine) - shown));
    const auto count = (double) juce::jmax (numSamples, 1);
    inputLevel.store ((float) std::sqrt (inputPower / count));
    wetLevelLeft.store ((float) std::sqrt (leftPower / count));
    wetLevelRight.store ((float) std::sqrt (rightPower / count));
}
