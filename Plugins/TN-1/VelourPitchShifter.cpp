/*
 * Shifts pitch by sweeping two read taps through a delay line and crossfading them.
 * applyParameters() turns the mirrors into target ratios, a window length and filter coefficients;
 * process() then copies each channel's state into a Lane, runs it sample by sample and stores it
 * back. prepare() must come first, since the buffers start empty and every index is wrapped with
 * bufferMask, which works only for a power-of-two size.
 */
#include "VelourPitchShifter.h"

#include <cmath>

namespace
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    constexpr float halfPi = 1.5707964f;
    // The share of the remaining distance a ratio covers per sample. The glide's time constant is
    // about 667 samples, or 15 ms at 44.1 kHz.
    constexpr float ratioGlide = 0.0015f;
    constexpr int minimumBufferSize = 16384;
    constexpr int minimumWindow = 256;

    // The Hann weight 0.5 - 0.5 cos (2 pi phase) at 1024 steps of the phase,
    // read with linear interpolation (within 3e-6 of the cosine, at a
    // fraction of its cost); filled once when the plug-in is loaded.
    constexpr int hannSteps = 1024;
    // The extra entry at the end lets the last step, 1023, interpolate towards index 1024.
    const std::array<float, hannSteps + 1> hannTable = []
    {
        std::array<float, hannSteps + 1> table {};
        for (int i = 0; i <= hannSteps; ++i)
            table[(size_t) i] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / hannSteps));
        return table;
    }();

    inline float hannWeight (float phase) noexcept
    {
        const auto position = phase * (float) hannSteps;
        // Adding 1 to a tiny negative phase can round to exactly 1.0. The limit then gives index
        // 1023 and fraction 1, which reads the last entry and not past it.
        const auto index = juce::jlimit (0, hannSteps - 1, (int) position);
        const auto fraction = position - (float) index;
        return hannTable[(size_t) index] + fraction * (hannTable[(size_t) index + 1] - hannTable[(size_t) index]);
    }

    // Copies a second-order design into both channels' filters of one kind;
    // each keeps its own running state.
    void assign (std::array<VelourPitchShifter::Biquad, 2>& filters, const std::array<float, 6>& design) noexcept
    {
        for (auto& filter : filters)
            filter.setCoefficients (design);
    }
}

VelourPitchShifter::VelourPitchShifter() = default;

void VelourPitchShifter::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);

    // Half a second of sound, rounded up to a power of two: 44.1 kHz asks for 22050 samples and
    // gets 32768.
    const auto wanted = juce::jmax (minimumBufferSize, (int) (newSampleRate / 2.0));
    bufferSize = juce::nextPowerOfTwo (wanted);
    bufferMask = bufferSize - 1;
    for (auto& buffer : delayBuffers)
        buffer.assign ((size_t) bufferSize, 0.0f);

    // Both calls follow the sizing, because applyParameters() limits the window by bufferSize and
    // designs the filters for the new rate.
    reset();
    applyParameters();
}

void VelourPitchShifter::reset() noexcept
{
    for (auto& buffer : delayBuffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePositions = { 0, 0 };
    // At 0.25 and 0.75 both taps of a channel weigh one half, and the two channels sit half a
    // window apart.
    phases = { 0.25f, 0.75f };
    // The target ratios are kept, so after a reset the sound glides from unison to the set shift.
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
    // Left goes down and right goes up by the same amount. Width 0.5 gives 4.5 cents each way,
    // ratios of about 0.9974 and 1.0026 when there is no shift.
    auto detuneCents = 9.0f * width;
    if (character == wide)
        detuneCents *= 1.4f;
    else if (character == crystal)
        detuneCents *= 1.2f;
    targetRatios[0] = ratio * std::exp2 (-detuneCents / 1200.0f);
    targetRatios[1] = ratio * std::exp2 (detuneCents / 1200.0f);

    // Grain window.
    auto milliseconds = juce::jlimit (40.0f, 140.0f, 50.0f + 70.0f * quality);
    // The character scales the window after the limits, so tight can fall below 40 ms. Quality 0.6
    // gives 92 ms, which is 4057 samples at 44.1 kHz for smooth and shimmer, and 119.6 ms for
    // crystal.
    if (character == tight)
        milliseconds *= 0.55f;
    else if (character == wide)
        milliseconds *= 1.1f;
    else if (character == crystal)
        milliseconds *= 1.3f;
    const auto samples = (int) std::round (rate * (double) milliseconds / 1000.0);
    auto window = juce::jmax (minimumWindow, samples);
    // Keeps the longest tap delay well inside the buffer. Before prepare() the size is 0 and the
    // limit is skipped, as it would make the window 0 and its inverse infinite.
    if (bufferSize > 0)
        window = juce::jmin (window, bufferSize / 2);
    windowSamples.store (window, std::memory_order_relaxed);

    // Input band.
    assign (lowCutFilters, Design::makeHighPass (rate, juce::jlimit (20.0f, 1000.0f, lowCut)));
    // Holds the cutoff below half the sample rate, which the design needs: at 44.1 kHz a setting
    // of 20000 Hz becomes 19845 Hz.
    assign (highCutFilters, Design::makeLowPass (rate, juce::jlimit (2000.0f, 20000.0f, juce::jmin (highCut, 0.45f * rateAsFloat))));

    // An upward shift darkens the shifted signal above 1500 Hz, a downward one brightens it.
    const auto shelfDecibels = -5.0f * juce::jlimit (-1.0f, 1.0f, octaves) * formant;
    // Twelve semitones up with formant 0.5 give -2.5 dB, twelve down +2.5 dB. Shifts beyond an
    // octave add nothing more.
    assign (formantFilters, Design::makeHighShelf (rate, 1500.0f, 0.7071f, juce::Decibels::decibelsToGain (shelfDecibels)));

    const auto feedbackCutoff = character == tight ? 5000.0f : character == crystal ? 9000.0f : 6500.0f;
    assign (feedbackFilters, Design::makeLowPass (rate, juce::jmin (feedbackCutoff, 0.45f * rateAsFloat)));
    feedbackDcPole = (float) std::exp (-juce::MathConstants<double>::twoPi * 10.0 / rate);
}

// One channel's working state for a block, held in locals so that the
// compiler need not assume the buffer writes change it.
struct VelourPitchShifter::Lane
{
    // Points into the channel's delay buffer, so samples are written in place and storeLane() has
    // no need to copy them back.
    float* buffer;
    int writePosition;
    float phase, smoothedRatio, targetRatio;
    Biquad lowCut, highCut, formant, feedbackLowPass;
    float dcInput, dcOutput, feedbackSample;
};

VelourPitchShifter::Lane VelourPitchShifter::loadLane (int side) noexcept
{
    const auto i = (size_t) side;
    // Filled by position, so this order must follow the fields of Lane.
    return { delayBuffers[i].data(), writePositions[i], phases[i], smoothedRatios[i], targetRatios[i],
             lowCutFilters[i], highCutFilters[i], formantFilters[i], feedbackFilters[i],
             feedbackDcInputs[i], feedbackDcOutputs[i], feedbackSamples[i] };
}

void VelourPitchShifter::storeLane (int side, const Lane& lane) noexcept
{
    const auto i = (size_t) side;
    writePositions[i] = lane.writePosition;
    phases[i] = lane.phase;
    smoothedRatios[i] = lane.smoothedRatio;
    lowCutFilters[i] = lane.lowCut;
    highCutFilters[i] = lane.highCut;
    formantFilters[i] = lane.formant;
    feedbackFilters[i] = lane.feedbackLowPass;
    feedbackDcInputs[i] = lane.dcInput;
    feedbackDcOutputs[i] = lane.dcOutput;
    feedbackSamples[i] = lane.feedbackSample;
}

// The Catmull-Rom value of the buffer "delay" samples behind the sample just
// written (writePosition - 1). The delay is positive, so its integer part is a
// truncation and the fraction stays exact at every buffer size.
static inline float readTap (const float* buffer, int mask, int writePosition, float delay) noexcept
{
    const auto whole = (int) delay;
    // For a delay of 10.25, whole is 10, t is 0.75 and x0 lies 11 places before writePosition, so
    // the result falls 10.25 places before it. The mask also wraps negative indices.
    const auto t = (float) (whole + 1) - delay;   // 0 < t <= 1 from point x0 to x1
    const auto j = (writePosition - whole - 1) & mask;

    const auto xm1 = buffer[(j - 1) & mask];
    const auto x0 = buffer[j];
    const auto x1 = buffer[(j + 1) & mask];
    const auto x2 = buffer[(j + 2) & mask];

    const auto c0 = x0;
    const auto c1 = 0.5f * (x1 - xm1);
    const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

// Writes the input, moves the phase and crossfades the two taps. It changes only the lane and its
// buffer, so the caller must store the lane afterwards.
inline float VelourPitchShifter::tick (Lane& lane, float input, float window, float inverseWindow) const noexcept
{
    lane.buffer[lane.writePosition] = input;
    lane.writePosition = (lane.writePosition + 1) & bufferMask;

    lane.smoothedRatio += (lane.targetRatio - lane.smoothedRatio) * ratioGlide;

    // The delay changes by 1 - ratio samples per sample. At ratio 2 it shrinks by one, so the tap
    // advances two samples for each one written and sounds an octave higher; at 0.5 it grows by
    // half a sample.
    auto phase = lane.phase + (1.0f - lane.smoothedRatio) * inverseWindow;
    while (phase >= 1.0f)
        phase -= 1.0f;
    while (phase < 0.0f)
        phase += 1.0f;
    lane.phase = phase;

    // When a tap's phase wraps, its delay jumps by a whole window. Its weight is zero there and
    // the other tap carries the sound, so the jump is not heard.
    const auto phaseB = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
    // A tap reads phase x window samples behind the sample just written.
    const auto tapA = readTap (lane.buffer, bufferMask, lane.writePosition, phase * window + 1.0f);
    // The added 1 makes phase 0 land on the sample just written, never on a newer position.
    const auto tapB = readTap (lane.buffer, bufferMask, lane.writePosition, phaseB * window + 1.0f);

    // Hann weights half a period apart sum to one.
    const auto weightA = hannWeight (phase);
    return weightA * tapA + (1.0f - weightA) * tapB;
}

// Runs the shifter alone, without filters, drive or feedback, but on the same buffers and phases
// as process(). Any channel other than 0 means the right side.
float VelourPitchShifter::pitchTick (int channel, float input) noexcept
{
    const auto side = channel == 0 ? 0 : 1;
    const auto window = (float) windowSamples.load (std::memory_order_relaxed);
    auto lane = loadLane (side);
    const auto output = tick (lane, input, window, 1.0f / window);
    storeLane (side, lane);
    return output;
}

void VelourPitchShifter::process (float* left, float* right, int numSamples) noexcept
{
    // Maps mix 0..1 to a quarter circle, so the squared gains sum to one: at 0.5 both are about
    // 0.707.
    const auto mixAngle = mix * halfPi;
    const auto dryGain = std::cos (mixAngle), wetGain = std::sin (mixAngle);
    const auto driveOn = drive > 0.001f;
    const auto driveGain = 1.0f + 4.0f * drive;
    // Makes a wet sample of 1 come out as 1 at any drive, while quiet ones are raised: at drive
    // 0.5 the gain is 3 and 0.1 becomes about 0.29.
    const auto driveNormaliser = 1.0f / std::tanh (driveGain);
    const auto feedbackAmount = juce::jlimit (0.0f, 0.85f, feedback.load (std::memory_order_relaxed));
    const auto window = (float) windowSamples.load (std::memory_order_relaxed);
    const auto inverseWindow = 1.0f / window;
    const auto dcPole = feedbackDcPole;

    auto laneL = loadLane (0), laneR = loadLane (1);
    const auto feedBack = [feedbackAmount, dcPole] (Lane& lane, float y)
    {
        const auto fed = lane.feedbackLowPass.processSample (y) * feedbackAmount;
        const auto blocked = fed - lane.dcInput + dcPole * lane.dcOutput;
        lane.dcInput = fed;
        lane.dcOutput = blocked;
        // Limits what re-enters the loop. The DC filter remembers the unlimited value, so the
        // limit does not upset its state.
        lane.feedbackSample = juce::jlimit (-1.5f, 1.5f, blocked);
    };

    double inputPower = 0.0, leftPower = 0.0, rightPower = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        const auto inL = left[n];
        const auto inR = right != nullptr ? right[n] : inL;

        const auto xL = laneL.highCut.processSample (laneL.lowCut.processSample (inL));
        const auto xR = laneR.highCut.processSample (laneR.lowCut.processSample (inR));

        // The feedback sample comes from the previous pass, and it joins after the input cuts, so
        // repeats do not run through those again.
        auto yL = laneL.formant.processSample (tick (laneL, xL + laneL.feedbackSample, window, inverseWindow));
        auto yR = laneR.formant.processSample (tick (laneR, xR + laneR.feedbackSample, window, inverseWindow));

        if (driveOn)
        {
            yL = std::tanh (driveGain * yL) * driveNormaliser;
            yR = std::tanh (driveGain * yR) * driveNormaliser;
        }

        // Feedback is taken before the dry/wet mix, so the mix setting does not change how long
        // repeats last.
        feedBack (laneL, yL);
        feedBack (laneR, yR);

        left[n] = inL * dryGain + yL * wetGain;
        if (right != nullptr)
            right[n] = inR * dryGain + yR * wetGain;

        inputPower += 0.5 * ((double) inL * inL + (double) inR * inR);
        leftPower += (double) yL * yL;
        rightPower += (double) yR * yR;
    }

    storeLane (0, laneL);
    storeLane (1, laneR);

    const auto shown = displayPitch.load (std::memory_order_relaxed);
    // Moves 5 percent of the way per call, so the display's speed depends on block length. From 0
    // towards 12 it goes 0.6, then 1.17.
    displayPitch.store (shown + 0.05f * ((pitch + 0.01f * fine) - shown));
    // An empty block divides by 1 and publishes levels of 0.
    const auto count = (double) juce::jmax (numSamples, 1);
    inputLevel.store ((float) std::sqrt (inputPower / count));
    wetLevelLeft.store ((float) std::sqrt (leftPower / count));
    wetLevelRight.store ((float) std::sqrt (rightPower / count));
}
