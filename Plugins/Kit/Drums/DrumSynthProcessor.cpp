/*
 * Turns MIDI note-ons and editor auditions into hits on a voice that the derived class supplies,
 * and passes preset and host-state work to presetManager. Each block is silenced first, then
 * filled in slices that end where a hit begins, so hit and renderVoice alternate along the block.
 * Construction has an order: factory presets are added first, then finishPresetSetup runs. Hits
 * are reported to the editor through two atomics that hit writes.
 */
#include "DrumSynthProcessor.h"

#include "PluginState.h"

// Members initialise in declaration order: apvts, presetManager, then identity. The state type and
// preset format are therefore read from processorIdentity before the last initialiser moves it
// away; declaring identity earlier would leave them reading a moved-from object.
DrumSynthProcessor::DrumSynthProcessor (Identity processorIdentity, juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, processorIdentity.stateType, std::move (layout)),
      presetManager (apvts, processorIdentity.presetFormat),
      identity (std::move (processorIdentity))
{
}

DrumSynthProcessor::~DrumSynthProcessor() = default;

void DrumSynthProcessor::finishPresetSetup()
{
    // No preset is applied: the parameters start at their defaults, which equal "Init".
    presetManager.rescanUserPresets();
    presetManager.setCurrentPresetName ("Init");
}

void DrumSynthProcessor::addFactoryPreset (const juce::String& name, const juce::StringArray& parameterIds,
                                           std::initializer_list<float> values)
{
    jassert ((int) values.size() == parameterIds.size());

    PresetManager::FactoryPreset preset { name, {} };
    auto value = values.begin();
    // In a release build, where jassert is gone, surplus values are ignored and IDs without a
    // value stay out of the preset.
    for (const auto& parameterId : parameterIds)
        if (value != values.end())
            preset.values[parameterId] = *value++;

    presetManager.addFactoryPreset (std::move (preset));
}

float DrumSynthProcessor::readParameter (const std::atomic<float>* raw, float fallback) const noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_acquire) : fallback;
}

float DrumSynthProcessor::decibelsToGain (float decibels) noexcept
{
    // For example, -6 dB gives 10^-0.3, about 0.50, and 0 dB gives 1.
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

const juce::String DrumSynthProcessor::getName() const { return identity.name; }

void DrumSynthProcessor::prepareToPlay (double sampleRate, int)
{
    prepareVoice (sampleRate);
}

void DrumSynthProcessor::releaseResources()
{
    resetVoice();
}

void DrumSynthProcessor::hit (float velocity) noexcept
{
    startVoice (velocity);
    lastVelocity.store (velocity, std::memory_order_relaxed);
    triggerCount.fetch_add (1, std::memory_order_release);
}

void DrumSynthProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // renderVoice adds to the buffer, so whatever the host left in it would be heard without this
    // clear.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // An empty block keeps waiting auditions for the next one.
    if (numSamples == 0)
        return;

    // Taking the count and zeroing it is one atomic step, so a request arriving meanwhile stays
    // for the next block. The hit falls on sample 0, ahead of the MIDI events.
    if (auditionRequests.exchange (0, std::memory_order_acquire) >= 1)
        hit (juce::jlimit (0.0f, 1.0f, auditionVelocity.load (std::memory_order_acquire)));

    // The voice renders up to each event's sample, so a note starts exactly there.
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const auto position = juce::jmax (0, metadata.samplePosition);
        if (position >= numSamples)
            break;   // the buffer is in time order: everything after lies beyond the block too

        // With 512 samples and two notes at 100, samples 0 to 99 are rendered once, the second
        // note restarts the voice without rendering, and the last 412 samples follow the loop.
        if (position > rendered)
        {
            renderVoice (buffer, rendered, position - rendered);
            rendered = position;
        }

        const auto* bytes = metadata.data;
        // The length is tested before the bytes are read. The mask drops the channel, and a
        // note-on with velocity 0 counts as a note-off.
        const auto isNoteOn = metadata.numBytes >= 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;
        // The factor is 1/127: velocity 64 gives about 0.50, while 1 to 6 are raised to 0.05.
        if (isNoteOn)
            hit (juce::jlimit (0.05f, 1.0f, (float) bytes[2] * 0.007874016f));
    }

    if (rendered < numSamples)
        renderVoice (buffer, rendered, numSamples - rendered);
}

double DrumSynthProcessor::getTailLengthSeconds() const { return 2.0; }
bool DrumSynthProcessor::acceptsMidi() const { return true; }
bool DrumSynthProcessor::producesMidi() const { return false; }
bool DrumSynthProcessor::isMidiEffect() const { return false; }
bool DrumSynthProcessor::hasEditor() const { return true; }
int DrumSynthProcessor::getNumPrograms() { return 1; }
int DrumSynthProcessor::getCurrentProgram() { return 0; }
void DrumSynthProcessor::setCurrentProgram (int) {}
const juce::String DrumSynthProcessor::getProgramName (int) { return {}; }
void DrumSynthProcessor::changeProgramName (int, const juce::String&) {}

void DrumSynthProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Without XML the destination is left as it was.
    if (const auto xml = presetManager.createHostState().createXml())
        copyXmlToBinary (*xml, destination);
}

void DrumSynthProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A tree of another plug-in's type changes nothing, the preset name included.
    presetManager.restoreFromHostState (PluginState::readBlock (data, sizeInBytes, *this));
}

bool DrumSynthProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
