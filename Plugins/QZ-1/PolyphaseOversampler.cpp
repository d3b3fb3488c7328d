/*
 * Raises a block to four times its rate and brings it back, through cascades of first-order
 * all-pass sections run on four lanes at once. prepare() takes the coefficients from JUCE's filter
 * design, works out the latency and sizes the buffers. A block goes through twiceRate into
 * fourTimesRate, where the caller changes it, and back through twiceRate to the output.
 * processSamplesDown() reads what processSamplesUp() left behind, so they run in that order with
 * the same block length. The section states, path delays and Thiran states carry the signal from
 * one block to the next.
 */
#include "PolyphaseOversampler.h"

#include <cmath>

namespace
{
    using Lanes = PolyphaseOversampler::Lanes;

    // First-order all-pass sections [first, last) per lane, as
    // juce::dsp::Oversampling computes them: y = a x + s, s' = x - a y.
    template <std::size_t first, std::size_t last, std::size_t stages>
    inline void allPassSections (Lanes& x, const std::array<Lanes, stages>& alpha, std::array<Lanes, stages>& state) noexcept
    {
        // Each section feeds the next through x, so its state has to be updated before x is
        // replaced. With a coefficient of 0, y is the old state and the new state is x: a delay of
        // one sample.
        for (auto k = first; k < last; ++k)
        {
            const auto y = alpha[k] * x + state[k];
            state[k] = x - alpha[k] * y;
            x = y;
        }
    }

    /** One half-band stage up for a channel pair: each input sample gives
        two, the direct path's output first. The delayed path has one section
        fewer: its lanes take their value before the last section (whose
        coefficient 0 keeps it a harmless delay for them). */
    template <std::size_t stages>
    void upsamplePair (const std::array<Lanes, stages>& alpha, std::array<Lanes, stages>& pairState,
                       const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept
    {
        // The loop works on a local copy, which the float outputs cannot alias, so the states can
        // stay in registers. They are stored back once at the end.
        auto state = pairState;
        for (int i = 0; i < numSamples; ++i)
        {
            Lanes x { left[i], left[i], right[i], right[i] };
            allPassSections<0, stages - 1> (x, alpha, state);
            const auto delayedLeft = x[1], delayedRight = x[3];
            allPassSections<stages - 1, stages> (x, alpha, state);
            outLeft[2 * i] = x[0];
            // Writing the delayed path second gives it the half-band filter's extra delay of one
            // sample at the doubled rate.
            outLeft[2 * i + 1] = delayedLeft;
            outRight[2 * i] = x[2];
            outRight[2 * i + 1] = delayedRight;
        }
        pairState = state;
    }

    /** One half-band stage down for a channel pair: the mean of the direct
        path's output and the delayed path's previous one. */
    template <std::size_t stages>
    void downsamplePair (const std::array<Lanes, stages>& alpha, std::array<Lanes, stages>& pairState, std::array<float, 2>& delays,
                         const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept
    {
        auto state = pairState;
        auto delayLeft = delays[0], delayRight = delays[1];
        for (int i = 0; i < numSamples; ++i)
        {
            // Even samples go to the direct path and odd ones to the delayed path. The delayed
            // lanes are read after the last section here, so both paths need the same number of
            // sections, unlike in upsamplePair().
            Lanes x { left[2 * i], left[2 * i + 1], right[2 * i], right[2 * i + 1] };
            allPassSections<0, stages> (x, alpha, state);
            // The delayed path's value waits one output sample. Across blocks it waits in delays,
            // so a block's first output is paired with the value the previous block ended on.
            outLeft[i] = (delayLeft + x[0]) * 0.5f;
            outRight[i] = (delayRight + x[2]) * 0.5f;
            delayLeft = x[1];
            delayRight = x[3];
        }
        pairState = state;
        delays = { delayLeft, delayRight };
    }

    /** The last stage down followed by the Thiran all-pass that delays by the
        latency's missing fraction: y = x' + a (x - y'), as juce::dsp::DelayLine
        computes it. thiran holds each channel's last input and output. */
    template <std::size_t stages>
    void downsamplePairWithDelay (const std::array<Lanes, stages>& alpha, std::array<Lanes, stages>& pairState,
                                  std::array<float, 2>& delays, std::array<float, 4>& thiran, float thiranAlpha,
                                  const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept
    {
        auto state = pairState;
        auto delayLeft = delays[0], delayRight = delays[1];
        auto [lastInLeft, lastOutLeft, lastInRight, lastOutRight] = thiran;
        for (int i = 0; i < numSamples; ++i)
        {
            Lanes x { left[2 * i], left[2 * i + 1], right[2 * i], right[2 * i + 1] };
            allPassSections<0, stages> (x, alpha, state);
            const auto inLeft = (delayLeft + x[0]) * 0.5f;
            const auto inRight = (delayRight + x[2]) * 0.5f;
            delayLeft = x[1];
            delayRight = x[3];

            // The output has to be computed before lastInLeft takes the new input, since it needs
            // the previous one. A steady input c settles at c, because c + a (c - c) = c, so the
            // delay leaves the level at DC alone.
            lastOutLeft = lastInLeft + thiranAlpha * (inLeft - lastOutLeft);
            lastOutRight = lastInRight + thiranAlpha * (inRight - lastOutRight);
            lastInLeft = inLeft;
            lastInRight = inRight;
            outLeft[i] = lastOutLeft;
            outRight[i] = lastOutRight;
        }
        pairState = state;
        delays = { delayLeft, delayRight };
        thiran = { lastInLeft, lastOutLeft, lastInRight, lastOutRight };
    }
}

// Packs the two paths' coefficients into lanes and gives each pair zeroed states. The direct
// path's section count has to equal the template argument; the delayed path may be one shorter,
// and its missing section gets coefficient 0.
template <std::size_t stages>
void PolyphaseOversampler::design (Stage<stages>& stage, float transitionWidth, float stopbandDb, int pairs)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    const auto direct = structure.directPath.size();
    const auto delayed = structure.delayedPath.size() - 1;   // its first section is the path's delay
    jassert (direct == (int) stages && (delayed == (int) stages || delayed == (int) stages - 1));

    for (int k = 0; k < (int) stages; ++k)
    {
        auto& lanes = stage.alpha[(size_t) k];
        const auto directAlpha = k < direct ? structure.directPath.getObjectPointer (k)->coefficients[0] : 0.0f;
        // k + 1 steps over the path's own delay, which the pair functions supply through the
        // output order going up and through delays coming down.
        const auto delayedAlpha = k < delayed ? structure.delayedPath.getObjectPointer (k + 1)->coefficients[0] : 0.0f;
        lanes = Lanes { directAlpha, delayedAlpha, directAlpha, delayedAlpha };
    }
    stage.pairStates.assign ((size_t) pairs, {});
}

template <std::size_t stages>
void PolyphaseOversampler::snapStatesToZero (Stage<stages>& stage) noexcept
{
    // As juce::dsp::Oversampling does after every block, so that a fading
    // signal's states end in zeros rather than in a slow crawl.
    for (auto& pair : stage.pairStates)
        for (auto& lanes : pair)
            for (int j = 0; j < 4; ++j)
            {
                auto value = lanes[j];
                juce::dsp::util::snapToZero (value);
                lanes[j] = value;
            }
}

void PolyphaseOversampler::prepare (int channels, int maximumBlockSize)
{
    numChannels = juce::jmax (1, channels);
    numPairs = (numChannels + 1) / 2;
    const auto blockSize = juce::jmax (1, maximumBlockSize);

    // The maximum-quality chain: the first stage's transition half as wide,
    // the second stage's attenuation 10 dB less.
    design (firstUp, 0.10f * 0.5f, -90.0f, numPairs);
    design (secondUp, 0.10f, -80.0f, numPairs);
    design (firstDown, 0.12f * 0.5f, -75.0f, numPairs);
    design (secondDown, 0.12f, -65.0f, numPairs);

    // The stages' latency (from their phase at DC) as JUCE measures it, and
    // the fraction a Thiran all-pass adds to make it whole.
    juce::dsp::Oversampling<float> reference ((size_t) numChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              true, false);
    // The reference object serves only to report its latency. Its last argument turns off JUCE's
    // integer rounding, so the raw fraction comes back; its filter type and quality have to match
    // the design calls above.
    const auto stagesLatency = reference.getLatencyInSamples();
    // A latency of 4.7 leaves 0.3, which is below 0.618 and becomes 1.3, for a total of 6; 4.2
    // leaves 0.8 and totals 5. An already whole latency gives 1.0, which is turned into no delay.
    auto fractionalDelay = 1.0f - (stagesLatency - std::floor (stagesLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    hasFractionalDelay = fractionalDelay > 0.0f;
    // A delay of 1.3 gives -0.3 / 2.3, about -0.13. With no delay the coefficient is 1, but
    // hasFractionalDelay then keeps the all-pass out of use.
    thiranAlpha = (1.0f - fractionalDelay) / (1.0f + fractionalDelay);
    latency = stagesLatency + fractionalDelay;

    downDelays.assign ((size_t) numPairs, {});
    secondDownDelays.assign ((size_t) numPairs, {});
    thiranStates.assign ((size_t) numPairs, {});
    // Two buffer channels per pair, so 3 host channels get 4, because the pair functions write
    // both sides. The contents are not cleared here; processSamplesUp() writes the part of a block
    // that is read later.
    twiceRate.setSize (numPairs * 2, blockSize * 2, false, false, true);
    fourTimesRate.setSize (numPairs * 2, blockSize * 4, false, false, true);
    loneChannel.setSize (1, blockSize, false, false, true);
    reset();
}

// Zeroes the signal memory but keeps coefficients, latency and buffer sizes, so playback can
// restart without a new prepare().
void PolyphaseOversampler::reset() noexcept
{
    std::fill (firstUp.pairStates.begin(), firstUp.pairStates.end(), std::array<Lanes, firstUpStages> {});
    std::fill (secondUp.pairStates.begin(), secondUp.pairStates.end(), std::array<Lanes, secondUpStages> {});
    std::fill (secondDown.pairStates.begin(), secondDown.pairStates.end(), std::array<Lanes, secondDownStages> {});
    std::fill (firstDown.pairStates.begin(), firstDown.pairStates.end(), std::array<Lanes, firstDownStages> {});
    std::fill (downDelays.begin(), downDelays.end(), std::array<float, 2> {});
    std::fill (secondDownDelays.begin(), secondDownDelays.end(), std::array<float, 2> {});
    std::fill (thiranStates.begin(), thiranStates.end(), std::array<float, 4> {});
}

// Takes a pair through both stages before the next pair, the second stage running on twice as many
// samples. Channels beyond the prepared count are left out. The block has to fit the prepared
// size, which is checked by an assertion only.
juce::dsp::AudioBlock<float> PolyphaseOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto channels = juce::jmin ((int) input.getNumChannels(), numChannels);
    const auto numSamples = (int) input.getNumSamples();
    jassert (numSamples * factor <= fourTimesRate.getNumSamples());

    // The buffers hold whole pairs: a lone last channel runs in both halves
    // of its pair, the second half's output unused.
    for (int pair = 0; pair * 2 < channels; ++pair)
    {
        const auto left = pair * 2, right = left + 1;
        // With three channels the last pair has left = 2 and right = 3; right is held to 2, so
        // both halves get the same input.
        const auto* inputRight = input.getChannelPointer ((size_t) juce::jmin (right, channels - 1));

        upsamplePair<firstUpStages> (firstUp.alpha, firstUp.pairStates[(size_t) pair],
                                     input.getChannelPointer ((size_t) left), inputRight,
                                     twiceRate.getWritePointer (left), twiceRate.getWritePointer (right), numSamples);
        upsamplePair<secondUpStages> (secondUp.alpha, secondUp.pairStates[(size_t) pair],
                                      twiceRate.getReadPointer (left), twiceRate.getReadPointer (right),
                                      fourTimesRate.getWritePointer (left), fourTimesRate.getWritePointer (right), numSamples * 2);
    }
    snapStatesToZero (firstUp);
    snapStatesToZero (secondUp);

    // This is a view of fourTimesRate, not a copy: what the caller changes there is what
    // processSamplesDown() reads.
    return juce::dsp::AudioBlock<float> (fourTimesRate).getSubsetChannelBlock (0, (size_t) channels)
                                                       .getSubBlock (0, (size_t) (numSamples * factor));
}

// Takes the stages in reverse order, from four times to twice the rate and then to the host's. The
// length comes from output, so it has to match the block last given to processSamplesUp().
void PolyphaseOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto channels = juce::jmin ((int) output.getNumChannels(), numChannels);
    const auto numSamples = (int) output.getNumSamples();

    for (int pair = 0; pair * 2 < channels; ++pair)
    {
        const auto left = pair * 2, right = left + 1;
        // The pair functions write a right output in any case; loneChannel takes it where the host
        // has no such channel.
        auto* outputRight = right < channels ? output.getChannelPointer ((size_t) right) : loneChannel.getWritePointer (0);

        downsamplePair<secondDownStages> (secondDown.alpha, secondDown.pairStates[(size_t) pair], secondDownDelays[(size_t) pair],
                                          fourTimesRate.getReadPointer (left), fourTimesRate.getReadPointer (right),
                                          twiceRate.getWritePointer (left), twiceRate.getWritePointer (right), numSamples * 2);
        if (hasFractionalDelay)
            downsamplePairWithDelay<firstDownStages> (firstDown.alpha, firstDown.pairStates[(size_t) pair], downDelays[(size_t) pair],
                                                      thiranStates[(size_t) pair], thiranAlpha,
                                                      twiceRate.getReadPointer (left), twiceRate.getReadPointer (right),
                                                      output.getChannelPointer ((size_t) left), outputRight, numSamples);
        else
            downsamplePair<firstDownStages> (firstDown.alpha, firstDown.pairStates[(size_t) pair], downDelays[(size_t) pair],
                                             twiceRate.getReadPointer (left), twiceRate.getReadPointer (right),
                                             output.getChannelPointer ((size_t) left), outputRight, numSamples);
    }
    snapStatesToZero (secondDown);
    snapStatesToZero (firstDown);
}
