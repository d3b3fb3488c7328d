/*
 * Adapts a granular engine to the host's plugin interface. A parameter change only raises
 * parametersDirty; the next processBlock lowers it and copies the parameters through cached atomic
 * pointers into the engine's fields, so the engine is written just before it renders. Within a
 * block the order is parameters, then MIDI, then audio, which lets a new note start with current
 * settings. State restored by the host takes the same route, through the value tree and the flag.
 * prepareToPlay gives the engine its sample rate before the first copy.
 */
#include "NB1AudioProcessor.h"

#include "NB1AudioProcessorEditor.h"
#include "PluginState.h"

// The position in this list is the index into parameterValues and the number used in
// updateAllParameters, so inserting or moving an ID means renumbering there and checking the
// array's size of 20. An ID that the layout lacks would leave a null pointer to be loaded later.
const juce::StringArray NB1AudioProcessor::parameterIds { "source", "position", "spray", "grainsize", "density", "pitch", "pitchspray",
                                                          "reverse", "panspread", "movement", "attack", "release", "tone", "drive",
                                                          "lushness", "space", "width", "volume", "octave", "lforate" };

juce::AudioProcessorValueTreeState::ParameterLayout NB1AudioProcessor::createParameterLayout()
{
    const auto number = [] (const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue, const char* label = "")
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    };
    const auto unit = [number] (const char* id, const char* name, float defaultValue)
    {
        return number (id, name, { 0.0f, 1.0f, 0.001f }, defaultValue);
    };

    juce::StringArray sourceNames;
    // The choice index becomes the engine's source number unchanged, so names are added in the
    // engine's own order.
    for (int i = 0; i < GranularEngine::numSources; ++i)
        sourceNames.add (GranularEngine::getSourceName (i));

    // A skew is ln 0.5 / ln((centre - start) / (end - start)). For density that is (35 - 4) / (160
    // - 4) = 0.199, giving 0.429. Changing either end of a range moves the midpoint unless the
    // skew is worked out again.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The skews put 120 ms, 35 /s, 1 s, 2.5 s and 0.5 Hz at mid-travel.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "source", 1 }, "Source", sourceNames, 0),
                unit ("position", "Position", 0.3f), unit ("spray", "Spray", 0.2f),
                number ("grainsize", "Grain Size", { 20.0f, 400.0f, 0.5f, 0.519211f }, 120.0f, "ms"),
                number ("density", "Density", { 4.0f, 160.0f, 0.5f, 0.42896253f }, 30.0f, "/s"),
                number ("pitch", "Pitch", { -24.0f, 24.0f, 1.0f }, 0.0f, "st"),
                unit ("pitchspray", "Pitch Spray", 0.04f), unit ("reverse", "Reverse", 0.1f),
                unit ("panspread", "Pan Spread", 0.65f), unit ("movement", "Movement", 0.3f),
                number ("attack", "Attack", { 0.05f, 8.0f, 0.01f, 0.32626903f }, 0.5f, "s"),
                number ("release", "Release", { 0.1f, 12.0f, 0.01f, 0.43292758f }, 1.8f, "s"),
                unit ("tone", "Tone", 0.5f), unit ("drive", "Drive", 0.15f), unit ("lushness", "Lushness", 0.55f),
                unit ("space", "Space", 0.55f), unit ("width", "Width", 0.85f),
                number ("volume", "Volume", { -36.0f, 6.0f, 0.1f }, -6.0f, "dB"),
                std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "octave", 1 }, "Octave", -2, 2, 0),
                number ("lforate", "LFO Rate", { 0.05f, 4.0f, 0.001f, 0.31909573f }, 0.3f, "Hz"));
    return layout;
}

NB1AudioProcessor::NB1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts, { "NB-1", "NB1Preset" })
{
    for (int i = 0; i < parameterIds.size(); ++i)
    {
        // The atomics belong to apvts and live as long as it does. Caching their addresses spares
        // the audio thread a lookup by string.
        parameterValues[(size_t) i] = apvts.getRawParameterValue (parameterIds[i]);
        apvts.addParameterListener (parameterIds[i], this);
    }

    // Built here, before any editor can read them; preparation never rebuilds
    // them, and only the message thread rescans the user folder afterwards.
    presetManager.buildFactoryPresets();
    presetManager.rescanUserPresets();
}

NB1AudioProcessor::~NB1AudioProcessor()
{
    // The listeners go before the members are destroyed, so apvts cannot call back into a
    // half-destroyed processor.
    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

const juce::String NB1AudioProcessor::getName() const { return "NB-1"; }

void NB1AudioProcessor::parameterChanged (const juce::String&, float)
{
    // This can run on whichever thread changed the parameter, so it leaves the engine alone.
    // Several changes between two blocks collapse into one copy.
    parametersDirty.store (true);
}

void NB1AudioProcessor::updateAllParameters()
{
    // The values are in real units, not 0 to 1: a grain size of 120 ms reads as 120. Relaxed loads
    // are enough because no value is used to signal that another is ready.
    const auto value = [this] (int index) { return parameterValues[(size_t) index]->load (std::memory_order_relaxed); };
    auto& e = engine;
    e.source = (int) value (0);
    e.position = value (1);
    e.spray = value (2);
    e.grainSize = value (3);
    e.density = value (4);
    e.pitch = value (5);
    e.pitchSpray = value (6);
    e.reverse = value (7);
    e.panSpread = value (8);
    e.movement = value (9);
    e.attack = value (10);
    e.release = value (11);
    e.tone = value (12);
    e.drive = value (13);
    e.lushness = value (14);
    e.space = value (15);
    e.width = value (16);
    e.volume = value (17);
    // An integer parameter is held as a whole float, so the cast loses nothing, even for -2.
    e.octave = (int) value (18);
    e.lfoRate = value (19);
    // Comes last because it derives the effect settings from the fields just written; earlier, it
    // would use the previous ones.
    e.applyEffectSettings();
}

void NB1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    // The flag is lowered before the copy, so a change that arrives midway raises it again and the
    // next block repeats the copy.
    parametersDirty.store (false);
    updateAllParameters();
    keyboardState.reset();
}

void NB1AudioProcessor::releaseResources()
{
    engine.reset();
}

void NB1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying tails can reach denormal values, which are slow on many processors; they are
    // flushed to zero until this function returns.
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    // Both limits matter: the host's buffer may have fewer channels than the bus, and its old
    // contents must not be heard if rendering is skipped below.
    for (int channel = 0; channel < getTotalNumOutputChannels() && channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (parametersDirty.exchange (false))
        updateAllParameters();

    keyboardState.processNextMidiBuffer (midi);
    // Sample positions are not read, so the block's events take effect before its first sample. An
    // event at sample 300 of 512 acts at sample 0.
    for (const auto metadata : midi)
        engine.handleMidi (metadata.getMessage());

    // Tested only after parameters and MIDI are handled, so the engine still follows notes when
    // there is no stereo pair to render into.
    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);
    engine.renderBlock (left, right, numSamples);
}

// Equals the longest release the parameter allows, so a host that honours it keeps processing
// while such a note fades.
double NB1AudioProcessor::getTailLengthSeconds() const { return 12.0; }
bool NB1AudioProcessor::acceptsMidi() const { return true; }
bool NB1AudioProcessor::producesMidi() const { return false; }
bool NB1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* NB1AudioProcessor::createEditor() { return new NB1AudioProcessorEditor (*this); }
bool NB1AudioProcessor::hasEditor() const { return true; }

// One program is reported because some hosts cope badly with zero; presets are handled by
// presetManager instead.
int NB1AudioProcessor::getNumPrograms() { return 1; }
int NB1AudioProcessor::getCurrentProgram() { return 0; }
void NB1AudioProcessor::setCurrentProgram (int) {}
const juce::String NB1AudioProcessor::getProgramName (int) { return {}; }
void NB1AudioProcessor::changeProgramName (int, const juce::String&) {}

void NB1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void NB1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = PluginState::readBlock (data, sizeInBytes, *this);
    // Data that cannot be read, or whose root type is not that of apvts, leaves the current
    // settings as they are. Letter case is ignored in the comparison.
    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    apvts.replaceState (state);
    // Raised after the tree is replaced, so the next block copies the restored values even if no
    // listener was called.
    parametersDirty.store (true);
}

bool NB1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The engine renders exactly one left and one right channel, so other main output layouts are
    // refused.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NB1AudioProcessor();
}
