/*
 * Connects the host to the arpeggiator: MIDI blocks go through the renderer, and the host's saved
 * state goes through the preset manager. Each block is rendered into a buffer owned here, which is
 * then swapped with the host's, so no events are copied. prepareToPlay reserves the storage for
 * this, and claimReservedOutput finds it again at the start of each block. State calls hold the
 * pattern manager's lock so that settings, pattern and preset name stay together.
 */
#include "RIF1AudioProcessor.h"

#include "PluginState.h"
#include "RIF1AudioProcessorEditor.h"

RIF1AudioProcessor::RIF1AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

RIF1AudioProcessor::~RIF1AudioProcessor() = default;

void RIF1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate of zero or less falls back to 44100, so the engine is never given one it cannot
    // divide by.
    engine.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    engine.resetRuntimeState();
    reserveOutputBuffers();
    patternManager.ensureLibrary();
}

void RIF1AudioProcessor::releaseResources()
{
    engine.resetRuntimeState();
}

void RIF1AudioProcessor::reserveOutputBuffers()
{
    outputMidi.clear();
    spareOutputMidi.clear();
    outputMidi.ensureSize ((size_t) outputBufferBytes);
    spareOutputMidi.ensureSize ((size_t) outputBufferBytes);
    // Addresses are taken after ensureSize, which may move the storage. They are how
    // claimReservedOutput recognises the two buffers later.
    reservedStorage[0] = outputMidi.data.begin();
    reservedStorage[1] = spareOutputMidi.data.begin();
}

// Example with reserved storages A and B: block 1 renders into A and the swap leaves the host's
// storage H here. Block 2 finds H, exchanges it for B and, if the host passes A back, ends with A
// here again. Block 3 can then use A directly.
int RIF1AudioProcessor::claimReservedOutput() noexcept
{
    const auto isReserved = [this] (const juce::MidiBuffer& buffer)
    {
        const auto* storage = buffer.data.begin();
        // The null test matters before prepareToPlay, when the recorded addresses and an empty
        // buffer's storage are both null and would match.
        return storage != nullptr && (storage == reservedStorage[0] || storage == reservedStorage[1]);
    };

    if (! isReserved (outputMidi) && isReserved (spareOutputMidi))
        outputMidi.swapWith (spareOutputMidi);

    // Without prepareToPlay, or with a host that keeps our storage, the room is not known.
    return isReserved (outputMidi) ? outputBufferBytes : RIF1::BoundedMidiWriter::unbounded;
}

void RIF1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Stays empty when the host offers no play head, position or tempo; resolveTempo then has to
    // choose one.
    std::optional<double> hostBpm;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm = *bpm;

    // Cleared before the claim, because a swap there makes this buffer the spare, and the spare
    // must be empty when its turn comes.
    outputMidi.clear();
    RIF1::BoundedMidiWriter output (outputMidi, claimReservedOutput());
    renderer.process (midiMessages, output, buffer.getNumSamples(), renderer.resolveTempo (hostBpm));
    midiMessages.swapWith (outputMidi);
}

void RIF1AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // The same clear, claim and swap as in processBlock, so the reserved buffers keep rotating
    // through a bypass.
    outputMidi.clear();
    RIF1::BoundedMidiWriter output (outputMidi, claimReservedOutput());
    renderer.processBypassed (midiMessages, output);
    midiMessages.swapWith (outputMidi);
}

bool RIF1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must match, mono or stereo, so audio can pass through in place without any
    // mixing.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* RIF1AudioProcessor::createEditor()
{
    // The editor may be opened before prepareToPlay has run, so the library is ensured here too.
    patternManager.ensureLibrary();
    return new RIF1AudioProcessorEditor (*this);
}

void RIF1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree tree;
    {
        // One lock covers flush, capture and name; the XML is made after it is released.
        const juce::ScopedLock scope (patternManager.getLock());
        patternManager.flush();
        tree = presetManager.captureState();
        tree.setProperty ("currentPreset", presetManager.currentPreset, nullptr);
    }

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void RIF1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Another plug-in's tree is refused like a damaged one: taking it would
    // reset every setting to Init under a name that is not ours.
    const auto tree = PluginState::readBlock (data, sizeInBytes, *this);
    if (! tree.isValid() || ! tree.hasType (RIF1::PresetManager::treeType))
        return;

    const juce::ScopedLock scope (patternManager.getLock());
    const auto name = tree.getProperty ("currentPreset", "Init").toString();
    presetManager.applyState (tree);
    // Set after applyState, which does not take the name from the tree. The settings come from the
    // host's tree, not from the preset file of that name.
    presetManager.currentPreset = name.isEmpty() ? juce::String ("Init") : name;
    presetManager.notify (&RIF1::PresetManager::onPresetLoaded);
}

// JUCE's plug-in wrappers create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RIF1AudioProcessor();
}
