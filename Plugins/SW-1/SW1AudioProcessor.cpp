/*
 * Connects the host to the filter engine: it defines the parameters, hands their values to the
 * engine for each block and publishes what the display needs. The constructor caches pointers to
 * the parameters' atomic values, and readSettings gathers them into one Settings struct for
 * prepareToPlay and processBlock. After each block six atomics carry the result to
 * FilterVisualizer, which reads them on the message thread. Saving writes the parameter tree as
 * binary XML, and restoring goes through the same static function as the presets.
 */
#include "SW1AudioProcessor.h"

#include "PresetManager.h"
#include "SafeXml.h"
#include "SW1AudioProcessorEditor.h"

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, juce::NormalisableRange<float> range,
                                                               float defaultValue, const char* label = "")
    {
        // The 1 beside the id is JUCE's parameter version hint, which must not be zero for Audio
        // Units. The id itself is what saved states and presets refer to, so changing it cuts them
        // off from the parameter.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    }

    // The position of a choice is the stored value, so reordering a list changes the meaning of
    // saved states, the factory table and the switch in magnitudeDb.
    std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const char* id, const char* name, juce::StringArray choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
    }

    // The fallback serves an id that the tree does not know, for which getRawParameterValue
    // returns null.
    float load (const std::atomic<float>* value, float fallback) { return value != nullptr ? value->load() : fallback; }
}

SW1AudioProcessor::SW1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "SW1", createParameterLayout())
{
    // Looked up once here, so the audio thread needs no search by name. The pointers stay valid as
    // long as apvts lives, and each id must match one in createParameterLayout.
    values.cutoff = apvts.getRawParameterValue ("cutoff");
    values.resonance = apvts.getRawParameterValue ("resonance");
    values.drive = apvts.getRawParameterValue ("drive");
    values.filterType = apvts.getRawParameterValue ("filterType");
    values.slope = apvts.getRawParameterValue ("slope");
    values.lfoRate = apvts.getRawParameterValue ("lfoRate");
    values.lfoDepth = apvts.getRawParameterValue ("lfoDepth");
    values.lfoShape = apvts.getRawParameterValue ("lfoShape");
    values.envAmount = apvts.getRawParameterValue ("envAmount");
    values.envAttack = apvts.getRawParameterValue ("envAttack");
    values.envRelease = apvts.getRawParameterValue ("envRelease");
    values.mix = apvts.getRawParameterValue ("mix");
    values.output = apvts.getRawParameterValue ("output");
}

SW1AudioProcessor::~SW1AudioProcessor() = default;

// Text for the host and for controls bound to the parameter: 440 gives "440.0 Hz" and 1200 gives
// "1.20 kHz". The ignored int is the maximum length JUCE offers.
juce::String SW1AudioProcessor::formatCutoffText (float hertz, int)
{
    if (hertz >= 1000.0f)
        return juce::String (hertz / 1000.0f, 2) + " kHz";
    return juce::String (hertz, 1) + " Hz";
}

juce::AudioProcessorValueTreeState::ParameterLayout SW1AudioProcessor::createParameterLayout()
{
    // The fourth number in a range is a skew; below 1 it gives the low end more of the control's
    // travel. With 0.25 the position is raised to the fourth power, so the middle of the cutoff
    // control is 20 + 19980 * 0.0625, about 1269 Hz and not 10010 Hz.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.01f, 0.25f), 1200.0f,
        juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (formatCutoffText)));
    layout.add (floatParameter ("resonance", "Resonance", { 0.0f, 1.0f, 0.0001f }, 0.3f));
    layout.add (floatParameter ("drive", "Drive", { 0.0f, 24.0f, 0.01f }, 0.0f, "dB"));
    layout.add (choiceParameter ("filterType", "Filter Type", { "Low Pass", "Band Pass", "High Pass", "Notch" }, 0));
    layout.add (choiceParameter ("slope", "Slope", { "12 dB/oct", "24 dB/oct" }, 1));
    // The skew of 0.35 puts about 2.8 Hz at the middle of the control.
    layout.add (floatParameter ("lfoRate", "LFO Rate", { 0.02f, 20.0f, 0.001f, 0.35f }, 1.0f, "Hz"));
    layout.add (floatParameter ("lfoDepth", "LFO Depth", { 0.0f, 1.0f, 0.0001f }, 0.0f));
    layout.add (choiceParameter ("lfoShape", "LFO Shape", { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H" }, 0));
    layout.add (floatParameter ("envAmount", "Env Amount", { -1.0f, 1.0f, 0.0001f }, 0.0f));
    // The skew of 0.4 puts about 89 ms at the middle here, and about 358 ms for the release below.
    layout.add (floatParameter ("envAttack", "Env Attack", { 0.5f, 500.0f, 0.001f, 0.4f }, 8.0f, "ms"));
    layout.add (floatParameter ("envRelease", "Env Release", { 5.0f, 2000.0f, 0.001f, 0.4f }, 200.0f, "ms"));
    layout.add (floatParameter ("mix", "Mix", { 0.0f, 1.0f, 0.0001f }, 1.0f));
    layout.add (floatParameter ("output", "Output", { -24.0f, 24.0f, 0.01f }, 0.0f, "dB"));
    return layout;
}

const juce::String SW1AudioProcessor::getName() const { return "SW-1"; }
void SW1AudioProcessor::releaseResources() {}
double SW1AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SW1AudioProcessor::acceptsMidi() const { return false; }
bool SW1AudioProcessor::producesMidi() const { return false; }
bool SW1AudioProcessor::isMidiEffect() const { return false; }
// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* SW1AudioProcessor::createEditor() { return new SW1AudioProcessorEditor (*this); }
bool SW1AudioProcessor::hasEditor() const { return true; }
// Presets are handled by PresetManager and not as host programs. One nameless program is reported
// because some hosts cope badly with zero.
int SW1AudioProcessor::getNumPrograms() { return 1; }
int SW1AudioProcessor::getCurrentProgram() { return 0; }
void SW1AudioProcessor::setCurrentProgram (int) {}
const juce::String SW1AudioProcessor::getProgramName (int) { return {}; }
void SW1AudioProcessor::changeProgramName (int, const juce::String&) {}

bool SW1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono to mono and stereo to stereo are accepted. Mono to stereo is refused, because the input
    // set must equal the output set.
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

SW1FilterEngine::Settings SW1AudioProcessor::readSettings() const noexcept
{
    // The fallbacks repeat the defaults of createParameterLayout and should change together with
    // them. Choice values are stored as floats holding whole numbers, so the casts to int lose
    // nothing.
    SW1FilterEngine::Settings settings;
    settings.cutoffHz = load (values.cutoff, 1200.0f);
    settings.resonance = load (values.resonance, 0.3f);
    settings.driveDb = load (values.drive, 0.0f);
    settings.filterType = (int) load (values.filterType, 0.0f);
    settings.slope = (int) load (values.slope, 1.0f);
    settings.lfoRateHz = load (values.lfoRate, 1.0f);
    settings.lfoDepth = load (values.lfoDepth, 0.0f);
    settings.lfoShape = (int) load (values.lfoShape, 0.0f);
    settings.envAmount = load (values.envAmount, 0.0f);
    settings.envAttackMs = load (values.envAttack, 8.0f);
    settings.envReleaseMs = load (values.envRelease, 200.0f);
    settings.mix = load (values.mix, 1.0f);
    settings.outputDb = load (values.output, 0.0f);
    return settings;
}

void SW1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The channel count is at least 1, even if the host reports no outputs.
    engine.prepare (sampleRate, juce::jmax (1, getTotalNumOutputChannels()), readSettings());
}

void SW1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Makes the processor treat denormal numbers as zero until the function returns; decaying
    // filter states could otherwise slow the audio thread.
    juce::ScopedNoDenormals noDenormals;

    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    // Output channels without an input may hold old data, so they are silenced. With equal channel
    // counts the loop does not run.
    for (int channel = inputs; channel < juce::jmin (outputs, buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Read once per block, so the engine and the published values below use the same settings even
    // if a parameter moves meanwhile.
    const auto settings = readSettings();
    // The smallest of the three counts keeps the engine inside the channels the buffer really has.
    const auto channels = juce::jmin (inputs, outputs, buffer.getNumChannels());
    const auto display = engine.process (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples(), settings);

    // Each release store pairs with an acquire load in FilterVisualizer::paint. Cutoff, envelope
    // and LFO come from the engine's result, while resonance, type and slope are the settings
    // passed in. The stores are independent, so the six values do not form one atomic snapshot.
    currentCutoff.store (display.cutoffHz, std::memory_order_release);
    currentResonance.store (settings.resonance, std::memory_order_release);
    currentEnvelope.store (display.envelope, std::memory_order_release);
    currentLfo.store (display.lfo, std::memory_order_release);
    currentFilterType.store (settings.filterType, std::memory_order_release);
    currentSlope.store (settings.slope, std::memory_order_release);
}

void SW1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState takes in the latest parameter values before the XML is made. Without XML, destData
    // stays as the host passed it.
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

// Reads back what getStateInformation wrote. The root tag is checked in applyStateXml, so session
// data and preset files obey the same rule.
void SW1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Short, unreadable or foreign data changes nothing.
    if (const auto parsed = SafeXml::parseBinary (data, sizeInBytes); parsed.xml != nullptr)
        PresetManager::applyStateXml (apvts, *parsed.xml);
}

// The entry point that JUCE's plugin wrappers call for each new instance; the wrapper owns the
// returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SW1AudioProcessor();
}
