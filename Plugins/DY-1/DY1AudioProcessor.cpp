/*
 * Connects the compressor engine to the host and to the parameter tree. The constructor builds the
 * tree and keeps pointers to its atomic values; on the audio thread processBlock turns these into
 * one settings snapshot, picks the key signal, runs the engine in place on the output bus and
 * stores the resulting levels in atomics. prepareToPlay hands the sample rate to the engine and
 * has to come before the first block. Saving and restoring go through the same tree, so a
 * parameter added to the layout is stored without further code.
 */
#include "DY1AudioProcessor.h"

#include "DY1AudioProcessorEditor.h"
#include "PluginState.h"

namespace
{
    // A skew below 1 gives the low part of the range more travel, since the position is ((value -
    // start) / (end - start)) ^ skew. An attack of 10 ms with skew 0.3 is (9.9 / 199.9) ^ 0.3,
    // about 0.41 of the way, where a linear range would put it at 0.05.
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* parameterId, const char* name,
                                                               float start, float end, float interval, float skew,
                                                               float defaultValue, const char* label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId, 1 }, name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue, juce::AudioParameterFloatAttributes().withLabel (label));
    }

    std::unique_ptr<juce::AudioParameterBool> switchParameter (const char* parameterId, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId, 1 }, name, defaultValue);
    }

    bool isOn (const std::atomic<float>* value) noexcept
    {
        return value->load() > 0.5f;
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout DY1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The ids tie together the constructor's lookups, the editor's attachments and the saved
    // state. A changed id makes getRawParameterValue return null, which readSettings would
    // dereference, and loses the value from sessions stored earlier.
    layout.add (floatParameter ("threshold", "Threshold", -60.0f, 0.0f, 0.01f, 1.0f, -18.0f, "dB"),
                floatParameter ("ratio", "Ratio", 1.0f, 20.0f, 0.01f, 0.4f, 4.0f, ": 1"),
                floatParameter ("attack", "Attack", 0.1f, 200.0f, 0.01f, 0.3f, 10.0f, "ms"),
                floatParameter ("release", "Release", 5.0f, 2000.0f, 0.01f, 0.3f, 120.0f, "ms"),
                floatParameter ("knee", "Knee", 0.0f, 24.0f, 0.01f, 1.0f, 6.0f, "dB"),
                floatParameter ("makeup", "Makeup", -12.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB"),
                floatParameter ("mix", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%"),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "detector", 1 }, "Detector",
                                                              juce::StringArray { "Peak", "RMS" }, 0),
                switchParameter ("stereoLink", "Stereo Link", true),
                switchParameter ("autoRelease", "Auto Release", false),
                switchParameter ("extSc", "External SC", false),
                floatParameter ("scHpf", "SC HPF", 20.0f, 1000.0f, 1.0f, 0.4f, 20.0f, "Hz"),
                switchParameter ("scListen", "SC Listen", false),
                switchParameter ("bypass", "Bypass", false));
    return layout;
}

juce::AudioProcessor::BusesProperties DY1AudioProcessor::createBuses()
{
    // JUCE's LV2 wrapper enables every bus and copies every input port
    // without checking that the host connected it; a side-chain offered
    // as an optional port is left unconnected by hosts (JUCE's own among
    // them) and the plug-in would read a null buffer. In the LV2 form the
    // side-chain is therefore enabled by default, so hosts connect it.
    const auto sidechainEnabledByDefault = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_LV2;

    // The order fixes the bus indices: the side-chain is input bus 1, which isSidechainEnabled,
    // processBlock and isBusesLayoutSupported rely on.
    return juce::AudioProcessor::BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), sidechainEnabledByDefault)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

DY1AudioProcessor::DY1AudioProcessor()
    : juce::AudioProcessor (createBuses()),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts)
{
    presetManager.buildPresetList();

    // The pointers stay valid as long as apvts lives, so the audio thread reads the values without
    // a lookup by name.
    values.threshold = apvts.getRawParameterValue ("threshold");
    values.ratio = apvts.getRawParameterValue ("ratio");
    values.attack = apvts.getRawParameterValue ("attack");
    values.release = apvts.getRawParameterValue ("release");
    values.knee = apvts.getRawParameterValue ("knee");
    values.makeup = apvts.getRawParameterValue ("makeup");
    values.mix = apvts.getRawParameterValue ("mix");
    values.detector = apvts.getRawParameterValue ("detector");
    values.stereoLink = apvts.getRawParameterValue ("stereoLink");
    values.autoRelease = apvts.getRawParameterValue ("autoRelease");
    values.extSc = apvts.getRawParameterValue ("extSc");
    values.scHpf = apvts.getRawParameterValue ("scHpf");
    values.scListen = apvts.getRawParameterValue ("scListen");
    values.bypass = apvts.getRawParameterValue ("bypass");
}

DY1AudioProcessor::~DY1AudioProcessor() = default;

const juce::String DY1AudioProcessor::getName() const { return "DY-1"; }

void DY1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void DY1AudioProcessor::releaseResources() {}

DY1CompressorEngine::Settings DY1AudioProcessor::readSettings() const noexcept
{
    DY1CompressorEngine::Settings settings;
    settings.thresholdDb = values.threshold->load();
    settings.ratio = values.ratio->load();
    settings.attackMs = values.attack->load();
    settings.releaseMs = values.release->load();
    settings.kneeDb = values.knee->load();
    settings.makeupDb = values.makeup->load();
    // Percent to a fraction: 35 becomes 0.35.
    settings.mix = values.mix->load() / 100.0f;
    // A choice parameter's raw value is its index: 0 is Peak, 1 is RMS.
    settings.rmsDetector = (int) values.detector->load() != 0;
    settings.stereoLink = isOn (values.stereoLink);
    settings.autoRelease = isOn (values.autoRelease);
    settings.listen = isOn (values.scListen);
    settings.bypass = isOn (values.bypass);
    settings.sidechainHighPassHz = values.scHpf->load();
    return settings;
}

bool DY1AudioProcessor::isSidechainEnabled() const
{
    // A layout may come with the main input alone, so the count is checked before bus 1 is used; a
    // bus that is present can still be switched off or have no channels.
    const auto* sidechain = getBusCount (true) >= 2 ? getBus (true, 1) : nullptr;
    return sidechain != nullptr && sidechain->isEnabled() && sidechain->getNumberOfChannels() > 0;
}

void DY1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormal floats to zero until the method returns, as they can slow the arithmetic
    // down greatly when a signal fades out.
    juce::ScopedNoDenormals noDenormals;

    // JUCE processes in place: this view shares the host's memory and, as main input and output
    // have equal layouts, holds the input signal on entry.
    auto output = getBusBuffer (buffer, false, 0);
    const auto numChannels = juce::jmin (2, output.getNumChannels());

    const auto hasSidechain = isSidechainEnabled();
    sidechainActive.store (hasSidechain);

    // Read once, so a parameter moved later in the block takes effect at the next one.
    const auto settings = readSettings();

    // The key: the host's side-chain when asked for and connected, else the
    // signal itself (the engine reads it before writing the output).
    const float* keyChannels[2] = { nullptr, nullptr };
    int numKeyChannels = 0;
    if (isOn (values.extSc) && hasSidechain)
    {
        // The view ends with this scope, but the pointers taken from it lead into buffer and stay
        // valid for the engine call. A mono side-chain gives one key channel and leaves the second
        // pointer null.
        const auto sidechain = getBusBuffer (buffer, true, 1);
        numKeyChannels = juce::jmin (2, sidechain.getNumChannels());
        for (int channel = 0; channel < numKeyChannels; ++channel)
            keyChannels[channel] = sidechain.getReadPointer (channel);
    }

    const auto meters = engine.process (output.getArrayOfWritePointers(), numChannels,
                                        keyChannels, numKeyChannels, buffer.getNumSamples(), settings);

    // These are independent stores, so the editor may pair values of two neighbouring blocks,
    // which matters little for a display.
    inputLevelDb.store (meters.inputDb);
    outputLevelDb.store (meters.outputDb);
    gainReductionDb.store (meters.gainReductionDb);
}

double DY1AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool DY1AudioProcessor::acceptsMidi() const { return false; }
bool DY1AudioProcessor::producesMidi() const { return false; }
bool DY1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* DY1AudioProcessor::createEditor()
{
    return new DY1AudioProcessorEditor (*this);
}

bool DY1AudioProcessor::hasEditor() const { return true; }

// Presets live in the preset manager, not in host programs.
int DY1AudioProcessor::getNumPrograms() { return 1; }
int DY1AudioProcessor::getCurrentProgram() { return 0; }
void DY1AudioProcessor::setCurrentProgram (int) {}
const juce::String DY1AudioProcessor::getProgramName (int) { return {}; }
void DY1AudioProcessor::changeProgramName (int, const juce::String&) {}

void DY1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Works on a copy, since the live tree can change while the XML is made; with nothing valid to
    // write, destination is left untouched.
    const auto state = apvts.copyState();
    if (! state.isValid())
        return;

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void DY1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that can't be read, or whose root has another type, leaves the present state as it is.
    const auto read = PluginState::readBlock (data, sizeInBytes, *this);
    if (! read.isValid() || ! read.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // Stored under the tree's own type, whatever letter case the blob used.
    juce::ValueTree state (apvts.state.getType());
    state.copyPropertiesAndChildrenFrom (read, nullptr);
    apvts.replaceState (state);
}

bool DY1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainInput = layouts.getMainInputChannelSet();
    const auto mainOutput = layouts.getMainOutputChannelSet();
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // processBlock works in place on at most two channels, hence equal main layouts of mono or
    // stereo.
    if (mainInput.isDisabled() || mainOutput.isDisabled() || mainInput != mainOutput || ! isMonoOrStereo (mainInput))
        return false;

    // The side-chain's width is independent of the main buses: a mono key beside a stereo input is
    // accepted, and so is a disabled one. A layout with fewer than two input buses passes as well.
    if (layouts.inputBuses.size() >= 2)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        return sidechain.isDisabled() || isMonoOrStereo (sidechain);
    }
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DY1AudioProcessor();
}
