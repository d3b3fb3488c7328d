/*
 * Blends a bitcrusher with a latency-matched dry copy, applies the output gain, and keeps the
 * parameters, factory presets and saved state. prepareToPlay() sizes the buffers and starts the
 * ramps at the current settings. processBlock() reads the parameters once per block and hands
 * pieces of at most the prepared size to processPiece(). That delays the dry signal, crushes the
 * buffer in place, blends the two and sends both signals to the scope rings. The editor's scope
 * follows those rings through scopeWritePos.
 */
#include "QZ1AudioProcessor.h"

#include "NumberText.h"
#include "PluginState.h"
#include "QZ1AudioProcessorEditor.h"

#include <cmath>

namespace
{
    using Attributes = juce::AudioParameterFloatAttributes;

    juce::String percentText (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; }
    float percentValue (const juce::String& text) { return NumberText::toFloat (text) * 0.01f; }
    juce::String decibelText (float value, int) { return juce::String (value, 1) + " dB"; }
    float plainNumber (const juce::String& text) { return NumberText::toFloat (text); }

    // From 1000 Hz on the value is shown in kHz with two decimals: 800 gives "800 Hz" and 2000
    // gives "2.00 kHz".
    juce::String rateText (float hertz, int)
    {
        if (hertz >= 1000.0f)
            return juce::String (hertz / 1000.0f, 2) + " kHz";
        return juce::String ((int) std::round (hertz)) + " Hz";
    }

    juce::String toneText (float tone, int)
    {
        // Below 0.005 the gain shown would be under 0.045 dB and round to 0.0, so the word
        // replaces it. A tone of 0.5 reads "+4.5 dB".
        if (std::abs (tone) < 0.005f)
            return "Flat";
        return (tone >= 0.0f ? "+" : "") + juce::String (tone * 9.0f, 1) + " dB";
    }

    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, juce::NormalisableRange<float> range,
                                                               float defaultValue, std::function<juce::String (float, int)> toText,
                                                               std::function<float (const juce::String&)> fromText)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                            Attributes().withStringFromValueFunction (std::move (toText))
                                                                        .withValueFromStringFunction (std::move (fromText)));
    }

    // At 48 kHz these ramps take 960 and 240 samples. The output gain uses the mix ramp's length.
    constexpr double mixRampSeconds = 0.02, bypassRampSeconds = 0.005;

    float gainOf (float decibels) { return juce::Decibels::decibelsToGain (decibels); }
}

QZ1AudioProcessor::QZ1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "QZ1State", createParameterLayout()),
      presetManager (apvts, { "QZ-1", ".qz1preset" })
{
    addFactoryPresets();
    presetManager.rescanUserPresets();
    // No preset is loaded here: the parameter defaults equal the "Init" row, so the name already
    // fits. If one of the two changes, the other has to follow.
    presetManager.setCurrentPresetName ("Init");

    // These pointers to the tree's atomics spare the audio thread a lookup by id. The ids have to
    // match createParameterLayout(), as an unknown one yields nullptr.
    driveParam = apvts.getRawParameterValue ("drive");
    bitsParam = apvts.getRawParameterValue ("bits");
    rateParam = apvts.getRawParameterValue ("rate");
    ditherParam = apvts.getRawParameterValue ("dither");
    toneParam = apvts.getRawParameterValue ("tone");
    mixParam = apvts.getRawParameterValue ("mix");
    outputParam = apvts.getRawParameterValue ("output");
    bypassParam = apvts.getRawParameterValue ("bypass");
}

QZ1AudioProcessor::~QZ1AudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout QZ1AudioProcessor::createParameterLayout()
{
    // The skews put 6 bits and 2000 Hz at the middle of the control's travel.
    const auto bitsSkew = (float) (std::log (0.5) / std::log ((6.0 - 1.0) / (16.0 - 1.0)));
    // JUCE raises the proportion of the range to the skew, so log (0.5) / log (proportion) sends
    // that proportion to one half. 6 bits lie at 5/15 and give about 0.631; 2000 Hz lies at
    // 1800/49800 and gives about 0.209.
    const auto rateSkew = (float) (std::log (0.5) / std::log ((2000.0 - 200.0) / (50000.0 - 200.0)));

    // The ids tie together the constructor's lookups, the factory presets and saved state, so
    // renaming one cuts it off from stored settings.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("drive", "Drive", { -12.0f, 24.0f, 0.01f }, 0.0f, decibelText, plainNumber));
    layout.add (floatParameter ("bits", "Bits", { 1.0f, 16.0f, 0.01f, bitsSkew }, 16.0f,
                                [] (float value, int) { return juce::String (value, 2) + " bit"; }, plainNumber));
    layout.add (floatParameter ("rate", "Rate", { 200.0f, 50000.0f, 1.0f, rateSkew }, 50000.0f, rateText, plainNumber));
    layout.add (floatParameter ("dither", "Dither", { 0.0f, 1.0f, 0.001f }, 0.0f, percentText, percentValue));
    layout.add (floatParameter ("tone", "Tone", { -1.0f, 1.0f, 0.001f }, 0.0f, toneText, plainNumber));
    layout.add (floatParameter ("mix", "Mix", { 0.0f, 1.0f, 0.001f }, 1.0f, percentText, percentValue));
    layout.add (floatParameter ("output", "Output", { -24.0f, 12.0f, 0.01f }, 0.0f, decibelText, plainNumber));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

void QZ1AudioProcessor::addFactoryPresets()
{
    // Values are in the parameters' own units, not normalised: drive and output in dB, rate in Hz,
    // dither and mix from 0 to 1, tone from -1 to 1. The rows below fill the fields by position.
    struct Row { const char* name; float drive, bits, rate, dither, tone, mix, output; };
    static constexpr Row rows[] {
        { "Init",           0.0f,  16.0f, 50000.0f, 0.0f,  0.0f,  1.0f,  0.0f },
        { "Subtle Glue",    1.5f,  15.0f, 44100.0f, 0.4f,  -0.05f, 0.3f, 0.0f },
        { "Vintage Warmth", 3.0f,  14.0f, 32000.0f, 0.3f,  -0.15f, 0.55f, -1.0f },
        { "Lo-Fi Tape",     4.5f,  11.0f, 18000.0f, 0.5f,  -0.35f, 1.0f, -2.0f },
        { "Crunchy Drums",  8.0f,  8.0f,  12000.0f, 0.2f,  -0.1f,  0.75f, -3.0f },
        { "Aliased Air",    2.0f,  12.0f, 6000.0f,  0.1f,  0.45f,  1.0f, -2.0f },
        { "Telephone",      6.0f,  10.0f, 6500.0f,  0.0f,  0.55f,  1.0f, -1.0f },
        { "Retro Synth",    4.0f,  9.0f,  11025.0f, 0.15f, -0.05f, 0.85f, -2.0f },
        { "8-Bit Hero",     6.0f,  6.0f,  8000.0f,  0.0f,  0.2f,   1.0f, -3.0f },
        { "Crushed Bass",   12.0f, 4.0f,  6000.0f,  0.0f,  -0.55f, 1.0f, -4.0f },
        { "Destroyed",      18.0f, 3.0f,  3500.0f,  0.0f,  -0.2f,  1.0f, -6.0f },
    };

    // "bypass" is never part of a preset.
    for (const auto& row : rows)
        presetManager.addFactoryPreset ({ row.name, { { "drive", row.drive }, { "bits", row.bits }, { "rate", row.rate },
                                                      { "dither", row.dither }, { "tone", row.tone }, { "mix", row.mix },
                                                      { "output", row.output } } });
}

const juce::String QZ1AudioProcessor::getName() const { return "QZ-1"; }
double QZ1AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QZ1AudioProcessor::acceptsMidi() const { return false; }
bool QZ1AudioProcessor::producesMidi() const { return false; }
bool QZ1AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* QZ1AudioProcessor::createEditor() { return new QZ1AudioProcessorEditor (*this); }
bool QZ1AudioProcessor::hasEditor() const { return true; }
int QZ1AudioProcessor::getNumPrograms() { return 1; }
int QZ1AudioProcessor::getCurrentProgram() { return 0; }
void QZ1AudioProcessor::setCurrentProgram (int) {}
const juce::String QZ1AudioProcessor::getProgramName (int) { return {}; }
void QZ1AudioProcessor::changeProgramName (int, const juce::String&) {}
// Handing the host this parameter lets its own bypass control run through the fade in
// processPiece(), which keeps the latency unchanged.
juce::AudioProcessorParameter* QZ1AudioProcessor::getBypassParameter() const { return apvts.getParameter ("bypass"); }

// Accepts mono to mono and stereo to stereo. Mono to stereo is refused, because the input and
// output sets have to be equal.
bool QZ1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

// The crusher is prepared first, since its latency sets the length of the dry ring and is reported
// to the host at the end. Sizing the dry buffers here spares processBlock() from doing it.
void QZ1AudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const auto channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    bitcrusher.prepare (sampleRate, preparedBlockSize, channels);

    dryBuffer.setSize (channels, preparedBlockSize, false, false, true);
    // At least one sample long, so the ring has storage even at zero latency, where delayDry()
    // just copies.
    dryDelay.setSize (channels, juce::jmax (1, bitcrusher.getLatencySamples()), false, false, true);
    dryDelay.clear();
    dryDelayPosition = 0;

    mixSmoothed.reset (sampleRate, mixRampSeconds);
    outputGainSmoothed.reset (sampleRate, mixRampSeconds);
    activeSmoothed.reset (sampleRate, bypassRampSeconds);
    // Starting at the current settings avoids a fade on the first block. activeSmoothed is 1 with
    // the effect on and 0 in bypass.
    mixSmoothed.setCurrentAndTargetValue (mixParam != nullptr ? mixParam->load() : 1.0f);
    outputGainSmoothed.setCurrentAndTargetValue (outputParam != nullptr ? gainOf (outputParam->load()) : 1.0f);
    activeSmoothed.setCurrentAndTargetValue (bypassParam != nullptr && bypassParam->load() > 0.5f ? 0.0f : 1.0f);

    for (int i = 0; i < scopeSize; ++i)
    {
        scopeInput[(size_t) i].store (0.0f, std::memory_order_relaxed);
        scopeOutput[(size_t) i].store (0.0f, std::memory_order_relaxed);
    }
    scopeWritePos.store (0, std::memory_order_release);

    setLatencySamples (bitcrusher.getLatencySamples());
}

// Empties the dry ring and resets the crusher, so a new start does not begin with the end of the
// last run. The dry buffers keep their size.
void QZ1AudioProcessor::releaseResources()
{
    bitcrusher.reset();
    dryDelay.clear();
    dryDelayPosition = 0;
}

void QZ1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto inputs = getTotalNumInputChannels();
    const auto outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    // Outputs without a matching input may hold leftover data from the host, so they are silenced
    // before the crusher sees them.
    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    VelourBitcrusher::Targets targets;
    targets.driveGain = gainOf (driveParam->load());
    targets.bits = bitsParam->load();
    targets.rateHz = rateParam->load();
    targets.dither = ditherParam->load();
    targets.tone = toneParam->load();
    bitcrusher.setTargets (targets);

    // Only the targets are set here. The ramps advance in processPiece(), so a change can spread
    // over several short blocks.
    activeSmoothed.setTargetValue (bypassParam != nullptr && bypassParam->load() > 0.5f ? 0.0f : 1.0f);
    mixSmoothed.setTargetValue (mixParam != nullptr ? mixParam->load() : 1.0f);
    outputGainSmoothed.setTargetValue (outputParam != nullptr ? gainOf (outputParam->load()) : 1.0f);

    if (! bitcrusher.isPrepared())
    {
        // Before the first prepare there is nothing to crush with: the output gain alone.
        buffer.applyGain (outputGainSmoothed.getTargetValue());
        // Passing 0 inputs makes publishScope() store silence for the input, because dryBuffer has
        // not been filled for this block.
        publishScope (buffer, 0, numSamples, 0, outputs);
        return;
    }

    // Blocks longer than prepared run in prepared-size pieces, so the
    // oversampler's buffers are never overrun and nothing grows here.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processPiece (buffer, start, juce::jmin (preparedBlockSize, numSamples - start), outputs);
}

// Handles one piece: a block of 1200 samples prepared for 512 arrives as 512, 512 and 176. The dry
// copy has to be taken before bitcrusher.process() overwrites the buffer, which from then on holds
// the wet signal.
void QZ1AudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int length, int outputs)
{
    const auto channels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels());
    const auto delayLength = bitcrusher.getLatencySamples();

    // The dry copy, delayed through the ring by the wet path's latency.
    for (int channel = 0; channel < channels; ++channel)
        delayDry (buffer.getReadPointer (channel, start), dryBuffer.getWritePointer (channel),
                  dryDelay.getWritePointer (channel), delayLength, length);
    // Moved on once, after the channel loop, because the channels' rings are read from the same
    // position. The test keeps the modulo from dividing by zero.
    if (delayLength > 0)
        dryDelayPosition = (dryDelayPosition + length) % delayLength;

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) start, (size_t) length)
                                                   .getSubsetChannelBlock (0, (size_t) juce::jmin (channels, bitcrusher.getNumChannels()));
    bitcrusher.process (block);

    // A ramp that ends inside a piece is still finished by the other loop, as getNextValue() then
    // returns the target.
    if (! activeSmoothed.isSmoothing() && ! mixSmoothed.isSmoothing() && ! outputGainSmoothed.isSmoothing())
    {
        // Steady values: the same sums a channel at a time, over the whole piece.
        const auto wetShare = activeSmoothed.getTargetValue() * mixSmoothed.getTargetValue();
        // With dry 0.2, wet 0.6, a share of 0.5 and a gain of 1 the result is 0.2 + 0.4 * 0.5 =
        // 0.4. A share of 0, as in bypass, leaves the delayed dry signal times the gain, so the
        // timing does not jump.
        const auto gain = outputGainSmoothed.getTargetValue();
        for (int channel = 0; channel < outputs; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel, start);
            if (channel < channels)
            {
                const auto* dry = dryBuffer.getReadPointer (channel);
                for (int i = 0; i < length; ++i)
                    samples[i] = gain * (dry[i] + (samples[i] - dry[i]) * wetShare);
            }
            else
            {
                // Channels beyond dryBuffer have no dry copy and blend against silence, as they do
                // while a ramp runs.
                for (int i = 0; i < length; ++i)
                    samples[i] = gain * (0.0f + samples[i] * wetShare);
            }
        }
    }
    else
    {
        for (int i = 0; i < length; ++i)
        {
            // The ramps step once per sample frame, outside the channel loop. Stepping them per
            // channel would give the channels different gains and end the ramps early.
            const auto active = activeSmoothed.getNextValue();
            const auto wetShare = active * mixSmoothed.getNextValue();
            const auto gain = outputGainSmoothed.getNextValue();

            for (int channel = 0; channel < outputs; ++channel)
            {
                const auto dry = channel < channels ? dryBuffer.getSample (channel, i) : 0.0f;
                auto* sample = buffer.getWritePointer (channel, start + i);
                *sample = gain * (dry + (*sample - dry) * wetShare);
            }
        }
    }

    // Called after the blend, so the scope shows the final output beside the dry signal delayed to
    // match it.
    publishScope (buffer, start, length, getTotalNumInputChannels(), outputs);
}

// Delays one channel by delayLength samples; dryDelayPosition marks the oldest sample in the ring.
// The method leaves that position alone, because processPiece() calls it for several channels
// before moving on. Both branches leave the ring ready to be read from the position processPiece()
// then sets.
void QZ1AudioProcessor::delayDry (const float* input, float* dry, float* ring, int delayLength, int length) const noexcept
{
    if (delayLength == 0)
    {
        juce::FloatVectorOperations::copy (dry, input, length);
        return;
    }

    auto position = dryDelayPosition;
    if (length < delayLength)
    {
        for (int i = 0; i < length; ++i)
        {
            // Reading a slot before writing it gives a delay of exactly delayLength samples.
            dry[i] = ring[position];
            ring[position] = input[i];
            if (++position == delayLength)
                position = 0;
        }
        return;
    }

    // The ring's samples come first, then the input's; the ring keeps the
    // input's last delayLength samples, still read from position onwards.
    const auto head = delayLength - position;
    // Take delayLength 4, position 1 and length 6: dry receives ring slots 1, 2, 3 and 0, then
    // input samples 0 and 1.
    juce::FloatVectorOperations::copy (dry, ring + position, head);
    juce::FloatVectorOperations::copy (dry + head, ring, position);
    juce::FloatVectorOperations::copy (dry + delayLength, input, length - delayLength);

    // In the same example the new position is 7 % 4 = 3. Slot 3 takes input sample 2 and slots 0
    // to 2 take samples 3 to 5, so the next read starts with the oldest. The ring has to be read
    // out above before it is overwritten here.
    const auto* last = input + length - delayLength;
    const auto newPosition = (position + length) % delayLength;
    const auto tail = delayLength - newPosition;
    juce::FloatVectorOperations::copy (ring + newPosition, last, tail);
    juce::FloatVectorOperations::copy (ring, last + tail, newPosition);
}

// Writes the first channel's dry and final samples into the rings, with zeros where a side has no
// channels. dryBuffer holds the current piece from index 0, while buffer is read from start.
void QZ1AudioProcessor::publishScope (const juce::AudioBuffer<float>& buffer, int start, int length, int inputs, int outputs) noexcept
{
    const auto* dry = inputs > 0 && dryBuffer.getNumChannels() > 0 ? dryBuffer.getReadPointer (0) : nullptr;
    const auto* wet = outputs > 0 ? buffer.getReadPointer (0, start) : nullptr;

    auto position = scopeWritePos.load (std::memory_order_relaxed);
    for (int i = 0; i < length; ++i)
    {
        scopeInput[(size_t) position].store (dry != nullptr ? dry[i] : 0.0f, std::memory_order_relaxed);
        scopeOutput[(size_t) position].store (wet != nullptr ? wet[i] : 0.0f, std::memory_order_relaxed);
        // The mask wraps the index to 0 after the last slot, which needs scopeSize to be a power
        // of two.
        position = (position + 1) & (scopeSize - 1);
    }
    // Stored after the samples, with release, so a reader that acquires this position also sees
    // them. CrushScope::update() relies on that.
    scopeWritePos.store (position, std::memory_order_release);
}

void QZ1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = presetManager.createHostState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QZ1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Unreadable data and trees of another plug-in change nothing.
    presetManager.restoreFromHostState (PluginState::readBlock (data, sizeInBytes, *this));
}

// JUCE's plug-in wrapper calls this to make an instance, which the caller then owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QZ1AudioProcessor();
}
