/*
 * Connects the host to the delay engine and the preset manager. The parameter tree apvts is the
 * shared store: the host, the editor's controls and the preset manager work on it, and the audio
 * thread reads it through atomics whose addresses the constructor caches in values. Each
 * processBlock() call updates the tempo, then passes the engine a fresh DelaySettings copy from
 * readSettings(). State calls save and restore the same tree, with the preset name carried
 * alongside. prepareToPlay() has to come before the first block, since it gives the engine its
 * sample rate.
 */
#include "EK1AudioProcessor.h"

#include "EK1AudioProcessorEditor.h"
#include "PluginState.h"
#include "SyncDivisions.h"

namespace
{
    // Key of the preset name in the saved host state. Changing it would make existing sessions
    // come back under the init preset's name.
    constexpr const char* presetAttribute = "ek1_currentPreset";

    // A skew below 1 gives the low end more of the knob's travel. For the times (1 to 2000, skew
    // 0.4) the middle position is 1 + 1999 * 0.5^2.5, about 354 ms, instead of about 1000.
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* parameterId, const char* name, float start,
                                                               float end, float interval, float skew, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId, 0 }, name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue);
    }

    std::unique_ptr<juce::AudioParameterBool> switchParameter (const char* parameterId, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId, 0 }, name, false);
    }

    // The value is an index into SyncDivisions::names(), 6 by default. Sessions store that index,
    // so reordering the names would change what they mean.
    std::unique_ptr<juce::AudioParameterChoice> divisionParameter (const char* parameterId, const char* name)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterId, 0 }, name,
                                                             SyncDivisions::names(), 6);
    }

    // Switches reach the raw atomics as 0 or 1, so the test sits halfway between.
    bool isOn (const std::atomic<float>* value) noexcept { return value->load() > 0.5f; }
}

juce::AudioProcessorValueTreeState::ParameterLayout EK1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // These IDs are also used by the constructor, the editor's attachments and saved states, so
    // renaming one means changing the first two and losing its value in old sessions. Feedback may
    // exceed 1, where each repeat is nominally louder than the last.
    layout.add (floatParameter ("inGain", "Input Gain", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f),
                floatParameter ("outGain", "Output Gain", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f),
                floatParameter ("timeL", "Time L", 1.0f, 2000.0f, 0.01f, 0.4f, 350.0f),
                floatParameter ("timeR", "Time R", 1.0f, 2000.0f, 0.01f, 0.4f, 525.0f),
                switchParameter ("linkTimes", "Link Times"),
                switchParameter ("sync", "Tempo Sync"),
                divisionParameter ("divisionL", "Division L"),
                divisionParameter ("divisionR", "Division R"),
                floatParameter ("feedback", "Feedback", 0.0f, 1.1f, 0.0001f, 1.0f, 0.4f),
                floatParameter ("crossfeed", "Crossfeed", 0.0f, 1.0f, 0.0001f, 1.0f, 0.0f),
                floatParameter ("highCut", "High Cut", 500.0f, 20000.0f, 1.0f, 0.3f, 10000.0f),
                floatParameter ("lowCut", "Low Cut", 20.0f, 2000.0f, 1.0f, 0.3f, 80.0f),
                floatParameter ("modRate", "Mod Rate", 0.05f, 8.0f, 0.001f, 0.4f, 0.3f),
                floatParameter ("modDepth", "Mod Depth", 0.0f, 1.0f, 0.0001f, 1.0f, 0.1f),
                floatParameter ("drive", "Drive", 0.0f, 1.0f, 0.0001f, 1.0f, 0.1f),
                floatParameter ("width", "Width", 0.0f, 2.0f, 0.0001f, 1.0f, 1.0f),
                floatParameter ("ducking", "Ducking", 0.0f, 1.0f, 0.0001f, 1.0f, 0.0f),
                floatParameter ("mix", "Mix", 0.0f, 1.0f, 0.0001f, 1.0f, 0.35f));
    return layout;
}

EK1AudioProcessor::EK1AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "EK1", createParameterLayout()),
      presetManager (std::make_unique<PresetManager> (apvts))
{
    // Looked up once here, so the audio thread needs no search by string. An ID missing from the
    // layout gives a null pointer, which readSettings() would then dereference.
    values.inGain = apvts.getRawParameterValue ("inGain");
    values.outGain = apvts.getRawParameterValue ("outGain");
    values.timeL = apvts.getRawParameterValue ("timeL");
    values.timeR = apvts.getRawParameterValue ("timeR");
    values.linkTimes = apvts.getRawParameterValue ("linkTimes");
    values.sync = apvts.getRawParameterValue ("sync");
    values.divisionL = apvts.getRawParameterValue ("divisionL");
    values.divisionR = apvts.getRawParameterValue ("divisionR");
    values.feedback = apvts.getRawParameterValue ("feedback");
    values.crossfeed = apvts.getRawParameterValue ("crossfeed");
    values.highCut = apvts.getRawParameterValue ("highCut");
    values.lowCut = apvts.getRawParameterValue ("lowCut");
    values.modRate = apvts.getRawParameterValue ("modRate");
    values.modDepth = apvts.getRawParameterValue ("modDepth");
    values.drive = apvts.getRawParameterValue ("drive");
    values.width = apvts.getRawParameterValue ("width");
    values.ducking = apvts.getRawParameterValue ("ducking");
    values.mix = apvts.getRawParameterValue ("mix");
}

EK1AudioProcessor::~EK1AudioProcessor()
{
    // The manager was built on apvts, so it goes first, while the tree still exists.
    presetManager.reset();
}

const juce::String EK1AudioProcessor::getName() const { return "EK-1"; }

void EK1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The engine is prepared from the sample rate alone; the block size is not passed on.
    engine.prepare (sampleRate);
}

void EK1AudioProcessor::releaseResources()
{
    engine.reset();
}

// Copies both free times and both divisions whatever the sync and link switches say; no choice
// between them is made here. The loads are independent, so a preset change arriving midway can
// give one block a mix of old and new values.
DelaySettings EK1AudioProcessor::readSettings() const noexcept
{
    DelaySettings settings;
    settings.sync = isOn (values.sync);
    settings.linkTimes = isOn (values.linkTimes);
    settings.timeLMs = values.timeL->load();
    settings.timeRMs = values.timeR->load();
    // Choice parameters hold whole numbers as floats, so the cast yields the index itself.
    settings.divisionL = (int) values.divisionL->load();
    settings.divisionR = (int) values.divisionR->load();
    settings.bpm = lastBpm;
    settings.inGainDb = values.inGain->load();
    settings.outGainDb = values.outGain->load();
    settings.feedback = values.feedback->load();
    settings.crossfeed = values.crossfeed->load();
    settings.lowCutHz = values.lowCut->load();
    settings.highCutHz = values.highCut->load();
    settings.modRateHz = values.modRate->load();
    settings.modDepth = values.modDepth->load();
    settings.drive = values.drive->load();
    settings.width = values.width->load();
    settings.ducking = values.ducking->load();
    settings.mix = values.mix->load();
    return settings;
}

void EK1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Outputs without a matching input may hold leftover data and have to be silenced. With the
    // layouts accepted below, inputs equal outputs and the loop does nothing.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // A host may offer no play head, position or tempo; the last known tempo then stays, 120 until
    // one arrives. This precedes readSettings(), so a tempo change takes effect in the same block.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                lastBpm = *bpm;

    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    engine.process (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples(), readSettings());
}

// The host gets the same four seconds whatever the time and feedback settings.
double EK1AudioProcessor::getTailLengthSeconds() const { return 4.0; }
bool EK1AudioProcessor::acceptsMidi() const { return false; }
bool EK1AudioProcessor::producesMidi() const { return false; }
bool EK1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* EK1AudioProcessor::createEditor()
{
    return new EK1AudioProcessorEditor (*this);
}

bool EK1AudioProcessor::hasEditor() const { return true; }

// Presets live in the preset manager, not in host programs.
int EK1AudioProcessor::getNumPrograms() { return 1; }
int EK1AudioProcessor::getCurrentProgram() { return 0; }
void EK1AudioProcessor::setCurrentProgram (int) {}
const juce::String EK1AudioProcessor::getProgramName (int) { return {}; }
void EK1AudioProcessor::changeProgramName (int, const juce::String&) {}

void EK1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A copy, so the name added below goes into the saved XML and not into the live tree. If no
    // XML results, the destination is left as it was.
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
    {
        xml->setAttribute (presetAttribute, presetManager->getCurrentPresetName());
        copyXmlToBinary (*xml, destination);
    }
}

void EK1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that does not decode, or the state of another plug-in, changes nothing.
    auto state = PluginState::readBlock (data, sizeInBytes, *this);
    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // A state without a stored name counts as the init preset. The attribute is taken out before
    // the restore so that it does not end up in the parameter tree.
    const auto presetName = state.getProperty (presetAttribute, PresetManager::initPresetName).toString();
    state.removeProperty (presetAttribute, nullptr);
    presetManager->restoreState (state, presetName);
}

bool EK1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Mono to mono and stereo to stereo pass; mono in with stereo out is refused.
    return layouts.getMainInputChannelSet() == output;
}

// The entry point JUCE's plug-in wrappers call to create an instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EK1AudioProcessor();
}
