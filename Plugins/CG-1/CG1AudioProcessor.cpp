/*
 * Connects the limiter engine to a JUCE host. The constructor builds the parameter tree and caches
 * a pointer to each parameter's atomic value; for every non-empty block, processBlock gathers
 * those values into one settings struct and hands it to the engine with the channel pointers and
 * the meters. prepareToPlay sizes the engine and reports its delay as latency, so it has to run
 * before audio flows. Saving and loading go through the same tree, so a restored state reaches the
 * audio thread through the cached pointers.
 */
#include "CG1AudioProcessor.h"

#include "CG1AudioProcessorEditor.h"
#include "CG1Parameters.h"
#include "PluginState.h"

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                          float interval, float skew, float defaultValue, const char* label)
    {
        // The 1 is JUCE's version hint for the parameter. A skew below 1 gives the low end of the
        // range more travel: release runs from 1 to 1000 ms with skew 0.4, so half travel is 1 +
        // 999 x 0.5^2.5, about 178 ms instead of 500.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
    }

    bool isOn (const std::atomic<float>* value) noexcept
    {
        return value->load (std::memory_order_relaxed) > 0.5f;
    }
}

CG1AudioProcessor::CG1AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, CG1::stateType, createParameterLayout())
{
    namespace Ids = CG1::ParameterIds;
    // getRawParameterValue returns null for an ID that the layout lacks, and readSettings
    // dereferences these pointers unchecked, so an ID used here must also be added in
    // createParameterLayout. The atomics belong to apvts and live as long as it does.
    thresholdParam = apvts.getRawParameterValue (Ids::threshold);
    ceilingParam = apvts.getRawParameterValue (Ids::ceiling);
    releaseParam = apvts.getRawParameterValue (Ids::release);
    kneeParam = apvts.getRawParameterValue (Ids::knee);
    inGainParam = apvts.getRawParameterValue (Ids::inGain);
    outGainParam = apvts.getRawParameterValue (Ids::outGain);
    lookaheadParam = apvts.getRawParameterValue (Ids::lookahead);
    autoReleaseParam = apvts.getRawParameterValue (Ids::autoRelease);
    stereoLinkParam = apvts.getRawParameterValue (Ids::stereoLink);
    bypassParam = apvts.getRawParameterValue (Ids::bypass);

    presetManager = std::make_unique<CG1::PresetManager> (apvts);
}

CG1AudioProcessor::~CG1AudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout CG1AudioProcessor::createParameterLayout()
{
    namespace Ids = CG1::ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The input gain reaches 12 dB further up than the output gain, and the
    // output gain 12 dB further down.
    layout.add (makeFloat (Ids::threshold, "Threshold", -30.0f, 0.0f, 0.01f, 1.0f, -1.0f, "dB"),
                makeFloat (Ids::ceiling, "Ceiling", -3.0f, 0.0f, 0.01f, 1.0f, -0.3f, "dB"),
                makeFloat (Ids::release, "Release", 1.0f, 1000.0f, 0.1f, 0.4f, 120.0f, "ms"),
                makeFloat (Ids::knee, "Knee", 0.0f, 12.0f, 0.01f, 1.0f, 2.0f, "dB"),
                makeFloat (Ids::inGain, "Input Gain", -12.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB"),
                makeFloat (Ids::outGain, "Output Gain", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, "dB"),
                makeSwitch (Ids::lookahead, "Lookahead", true),
                makeSwitch (Ids::autoRelease, "Auto Release", true),
                makeSwitch (Ids::stereoLink, "Stereo Link", true),
                makeSwitch (Ids::bypass, "Bypass", false));
    return layout;
}

bool CG1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The engine works in place, so input and output need the same channel set: mono to mono and
    // stereo to stereo pass, mono to stereo is refused.
    return layouts.getMainInputChannelSet() == output;
}

// The block size is ignored because the engine's buffers depend on the sample rate alone. At 48
// kHz the reported latency is 240 samples.
void CG1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The latency is the look-ahead whether or not the look-ahead switch is on,
    // so that switching it never moves the host's delay compensation.
    setLatencySamples (engine.prepare (sampleRate));
}

void CG1AudioProcessor::releaseResources()
{
    engine.release();
}

// Each load is atomic but the set is not, so a block may mix values from before and after a preset
// change. processBlock calls this once per block, which keeps the settings constant within it.
CG1::LimiterSettings CG1AudioProcessor::readSettings() const noexcept
{
    CG1::LimiterSettings settings;
    settings.thresholdDb = thresholdParam->load (std::memory_order_relaxed);
    settings.ceilingDb = ceilingParam->load (std::memory_order_relaxed);
    settings.releaseMs = releaseParam->load (std::memory_order_relaxed);
    settings.kneeDb = kneeParam->load (std::memory_order_relaxed);
    settings.inputGainDb = inGainParam->load (std::memory_order_relaxed);
    settings.outputGainDb = outGainParam->load (std::memory_order_relaxed);
    settings.lookahead = isOn (lookaheadParam);
    settings.autoRelease = isOn (autoReleaseParam);
    settings.stereoLink = isOn (stereoLinkParam);
    settings.bypass = isOn (bypassParam);
    return settings;
}

void CG1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto channels = buffer.getNumChannels();
    for (auto channel = juce::jmin (2, channels); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < channels)
            buffer.clear (channel, 0, buffer.getNumSamples());

    if (channels == 0 || buffer.getNumSamples() == 0)
        return;

    // Samples are overwritten in place. A null right pointer tells the engine that the block is
    // mono.
    engine.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr,
                    buffer.getNumSamples(), readSettings(), meters);
}

juce::AudioProcessorEditor* CG1AudioProcessor::createEditor()
{
    return new CG1AudioProcessorEditor (*this);
}

void CG1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState writes pending parameter values into the tree and returns a deep copy, so the XML
    // is built from a snapshot that later changes do not touch.
    const auto state = apvts.copyState();
    if (! state.isValid())
        return;

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void CG1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Blobs of another plug-in, or no XML at all, leave the parameters alone.
    const auto state = PluginState::readBlock (data, sizeInBytes, *this);
    // The type check ignores case, so a root named cg1state is accepted too.
    if (state.isValid() && state.getType().toString().equalsIgnoreCase (CG1::stateType))
        apvts.replaceState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CG1AudioProcessor();
}
