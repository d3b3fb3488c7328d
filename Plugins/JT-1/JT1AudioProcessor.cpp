/*
 * Connects the host to the flanger/phaser engine. The constructor builds the parameter tree, fills
 * the preset list and caches a pointer to each parameter's atomic value. After that, a host
 * change, a knob move or a loaded preset ends up in those atomics, and pullParametersToEngine
 * converts them to engine units at prepare time and again in each block. Sessions are saved as the
 * same XML tree that presets use, so restoring one goes through PresetManager::applyStateXml as
 * well.
 */
#include "JT1AudioProcessor.h"

#include "JT1AudioProcessorEditor.h"
#include "SafeXml.h"

namespace
{
    // The interval of 0 makes the range continuous, and a skew below 1 gives the low end more of
    // the knob's travel. Rate (0.01 to 8, skew 0.35) reads 0.01 + 7.99 * 0.5^(1/0.35), about 1.11
    // Hz, at half travel; tone (skew 0.4) reads about 4005 Hz there.
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, float minimum, float maximum,
                                                               float skew, float defaultValue, const char* label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (minimum, maximum, 0.0f, skew), defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label)
                                                                .withStringFromValueFunction ([] (float value, int)
                                                                {
                                                                    // The continuous ranges would otherwise show seven decimals.
                                                                    return juce::String (value, std::abs (value) >= 1000.0f ? 0 : 2);
                                                                }));
    }
}

JT1AudioProcessor::JT1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "JT1", createParameterLayout()),
      presetManager (apvts, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("JT-1").getChildFile ("Presets"))
{
    // Factory presets go in first: rescan appends the user presets behind them, so factory entries
    // keep the front positions.
    presetManager.buildFactoryPresets();
    presetManager.rescan();

    // These ids must match createParameterLayout, because an unknown id yields a null pointer. The
    // atomics belong to apvts and live as long as it does, which spares the audio thread a lookup
    // by name in each block.
    modeParam = apvts.getRawParameterValue ("mode");
    lfoShapeParam = apvts.getRawParameterValue ("lfoShape");
    stagesParam = apvts.getRawParameterValue ("stages");
    rateParam = apvts.getRawParameterValue ("rate");
    depthParam = apvts.getRawParameterValue ("depth");
    manualParam = apvts.getRawParameterValue ("manual");
    feedbackParam = apvts.getRawParameterValue ("feedback");
    mixParam = apvts.getRawParameterValue ("mix");
    widthParam = apvts.getRawParameterValue ("width");
    toneParam = apvts.getRawParameterValue ("tone");
    gainParam = apvts.getRawParameterValue ("gain");
    bypassParam = apvts.getRawParameterValue ("bypass");
}

JT1AudioProcessor::~JT1AudioProcessor() = default;

// Ids and the order of choices are part of saved sessions and presets, which store a choice as its
// index. Renaming an id or inserting a choice in the middle changes what existing states load.
juce::AudioProcessorValueTreeState::ParameterLayout JT1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "Flanger", "Phaser", "Hybrid" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfoShape", 1 }, "LFO Shape",
                                                              juce::StringArray { "Sine", "Triangle", "Drift" }, 0));
    // The stored value is an index, not a stage count: the default 1 means "6".
    // pullParametersToEngine translates it, and the editor's box repeats the same order.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "stages", 1 }, "Stages",
                                                              juce::StringArray { "4", "6", "8", "12" }, 1));
    layout.add (floatParameter ("rate", "Rate", 0.01f, 8.0f, 0.35f, 0.4f, "Hz"));
    layout.add (floatParameter ("depth", "Depth", 0.0f, 100.0f, 1.0f, 60.0f, "%"));
    layout.add (floatParameter ("manual", "Manual", 0.0f, 100.0f, 1.0f, 40.0f, "%"));
    layout.add (floatParameter ("feedback", "Feedback", -95.0f, 95.0f, 1.0f, 30.0f, "%"));
    layout.add (floatParameter ("mix", "Mix", 0.0f, 100.0f, 1.0f, 50.0f, "%"));
    layout.add (floatParameter ("width", "Width", 0.0f, 100.0f, 1.0f, 70.0f, "%"));
    layout.add (floatParameter ("tone", "Tone", 1000.0f, 18000.0f, 0.4f, 9000.0f, "Hz"));
    layout.add (floatParameter ("gain", "Output", -24.0f, 12.0f, 1.0f, 0.0f, "dB"));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

const juce::String JT1AudioProcessor::getName() const { return "JT-1"; }
double JT1AudioProcessor::getTailLengthSeconds() const { return 0.1; }
bool JT1AudioProcessor::acceptsMidi() const { return false; }
bool JT1AudioProcessor::producesMidi() const { return false; }
bool JT1AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* JT1AudioProcessor::createEditor() { return new JT1AudioProcessorEditor (*this); }
bool JT1AudioProcessor::hasEditor() const { return true; }
int JT1AudioProcessor::getNumPrograms() { return 1; }
int JT1AudioProcessor::getCurrentProgram() { return 0; }
void JT1AudioProcessor::setCurrentProgram (int) {}
const juce::String JT1AudioProcessor::getProgramName (int) { return {}; }
void JT1AudioProcessor::changeProgramName (int, const juce::String&) {}

// Accepts mono to mono and stereo to stereo. Input and output must be equal, so a mono input with
// a stereo output is refused.
bool JT1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void JT1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, getTotalNumOutputChannels());
    // Pulled after prepare so that the engine has current targets before the first block arrives.
    pullParametersToEngine();
}

void JT1AudioProcessor::releaseResources()
{
    engine.reset();
}

// Takes no lock and reads the cached atomics, so processBlock can call it on the audio thread. A
// null pointer leaves the discrete settings untouched and makes the continuous ones use the
// fallback given here.
void JT1AudioProcessor::pullParametersToEngine() noexcept
{
    const auto valueOr = [] (const std::atomic<float>* parameter, float fallback) { return parameter != nullptr ? parameter->load() : fallback; };

    if (modeParam != nullptr)
        engine.mode.store ((int) modeParam->load(), std::memory_order_relaxed);
    if (lfoShapeParam != nullptr)
        engine.lfoShape.store ((int) lfoShapeParam->load(), std::memory_order_relaxed);
    if (stagesParam != nullptr)
    {
        static constexpr int stageCounts[] { 4, 6, 8, 12 };
        // The limit keeps the index inside the table: 0 selects 4 stages and 3 selects 12.
        engine.stages.store (stageCounts[juce::jlimit (0, 3, (int) stagesParam->load())], std::memory_order_relaxed);
    }

    // Percentages become fractions with their sign kept (feedback -30 becomes -0.3), and the
    // output level becomes a linear factor: -24 dB gives about 0.063, 0 dB gives 1 and +12 dB
    // about 3.98. The limits enclose the parameters' own ranges, so they leave legal values alone.
    engine.setTargets (juce::jlimit (0.01f, 10.0f, valueOr (rateParam, 0.4f)),
                       juce::jlimit (0.0f, 1.0f, valueOr (depthParam, 60.0f) * 0.01f),
                       juce::jlimit (0.0f, 1.0f, valueOr (manualParam, 45.0f) * 0.01f),
                       juce::jlimit (-0.95f, 0.95f, valueOr (feedbackParam, 30.0f) * 0.01f),
                       juce::jlimit (0.0f, 1.0f, valueOr (mixParam, 50.0f) * 0.01f),
                       juce::jlimit (0.0f, 1.0f, valueOr (widthParam, 70.0f) * 0.01f),
                       juce::jlimit (200.0f, 20000.0f, valueOr (toneParam, 9000.0f)),
                       std::pow (10.0f, juce::jlimit (-24.0f, 12.0f, valueOr (gainParam, 0.0f)) / 20.0f));
}

void JT1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input may hold leftover data from the host, so they are
    // silenced before anything else, bypassed or not.
    for (int channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Runs ahead of the bypass test, so the engine's targets follow the knobs even while bypassed.
    pullParametersToEngine();
    // Returning here leaves the input samples in the buffer, which is the dry signal the host gets
    // back.
    if (bypassParam != nullptr && bypassParam->load() > 0.5f)
        return;

    engine.processBlock (buffer);
}

void JT1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState gives a snapshot that later parameter changes don't touch while it is being turned
    // into XML.
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void JT1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A tree of another plug-in (another root) changes nothing.
    if (const auto parsed = SafeXml::parseBinary (data, sizeInBytes); parsed.xml != nullptr)
        PresetManager::applyStateXml (apvts, *parsed.xml);
}

// JUCE's plug-in wrapper calls this for each new instance and owns the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new JT1AudioProcessor();
}
