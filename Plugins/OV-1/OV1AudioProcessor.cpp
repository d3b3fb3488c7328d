/*
 * Runs a pad synth as a plugin, turning host parameters and MIDI into calls on synth. Parameter
 * changes raise parametersChanged, and the next processBlock answers with one full copy into
 * synth.params followed by applyParams. MIDI is decoded here into note calls, after that copy and
 * before rendering. The constructor also applies the first factory preset, so a new instance
 * starts from that sound and not from the layout's defaults; a state restored later replaces it.
 */
#include "OV1AudioProcessor.h"

#include "OV1AudioProcessorEditor.h"
#include "PluginState.h"

// updateAllParameters reads by position in this list: character is number 13 because it follows
// octave. A new ID is least disruptive at the end.
const juce::StringArray OV1AudioProcessor::parameterIds { "texture", "warmth", "brightness", "movement", "lushness", "space", "delay", "width",
                                                          "drive", "attack", "release", "volume", "octave", "character", "lforate" };

juce::AudioProcessorValueTreeState::ParameterLayout OV1AudioProcessor::createParameterLayout()
{
    const auto unitFloat = [] (const char* id, const char* name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f), defaultValue);
    };
    const auto withUnit = [] (const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue, const char* label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // For the LFO rate, (0.5 - 0.05) / (5 - 0.05) is 1/11, and ln 2 / ln 11 gives the skew 0.289.
    // The order of the character names sets the number the synth receives, so Strings is 2.
    layout.add (unitFloat ("texture", "Texture", 0.5f), unitFloat ("warmth", "Warmth", 0.55f),
                unitFloat ("brightness", "Brightness", 0.55f), unitFloat ("movement", "Movement", 0.35f),
                unitFloat ("lushness", "Lushness", 0.55f), unitFloat ("space", "Space", 0.45f),
                unitFloat ("delay", "Delay", 0.18f), unitFloat ("width", "Width", 0.85f), unitFloat ("drive", "Drive", 0.2f),
                // The skews put 1.5 s, 3 s and 0.5 Hz at mid-travel.
                withUnit ("attack", "Attack", { 0.05f, 8.0f, 0.01f, 0.40734828f }, 1.2f, "s"),
                withUnit ("release", "Release", { 0.1f, 12.0f, 0.01f, 0.4909574f }, 2.2f, "s"),
                withUnit ("volume", "Volume", { -36.0f, 6.0f, 0.1f }, -6.0f, "dB"),
                std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "octave", 1 }, "Octave", -2, 2, 0),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "character", 1 }, "Character",
                                                              juce::StringArray { "Warm Pad", "Bright Pad", "Strings", "Choir", "Glass", "Air" }, 0),
                withUnit ("lforate", "LFO Rate", { 0.05f, 5.0f, 0.001f, 0.28906482f }, 0.35f, "Hz"));
    return layout;
}

OV1AudioProcessor::OV1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts, { "OV-1", "OV1Preset" })
{
    for (int i = 0; i < parameterIds.size(); ++i)
    {
        // Looked up once by name, so the audio thread later needs only an atomic load.
        parameterValues[(size_t) i] = apvts.getRawParameterValue (parameterIds[i]);
        apvts.addParameterListener (parameterIds[i], this);
    }

    // The lists are built once, here, before any editor can read them, and a
    // fresh instance starts at "Velvet Pad". Preparation never touches either,
    // so a state the host restores is kept.
    presetManager.buildFactoryPresets();
    presetManager.rescanUserPresets();
    // front() needs a non-empty list, so the factory presets must be built first. The listeners
    // are already attached, so values changed here also raise the flag.
    presetManager.applyPreset (presetManager.factoryPresets.front());
    // The name and the factory mark are set together, since they jointly identify the current
    // preset.
    presetManager.currentPresetName = presetManager.factoryPresets.front().name;
    presetManager.currentIsFactory = true;
}

OV1AudioProcessor::~OV1AudioProcessor()
{
    // Detaches this object while apvts still exists, so no callback arrives during destruction.
    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

const juce::String OV1AudioProcessor::getName() const { return "OV-1"; }

void OV1AudioProcessor::parameterChanged (const juce::String&, float)
{
    // The new value is ignored on purpose: the next block reads the whole set again, and no synth
    // state is touched from the calling thread.
    parametersChanged.store (true);
}

void OV1AudioProcessor::updateAllParameters()
{
    // The index must agree with parameterIds; a wrong one still compiles and quietly feeds the
    // synth another parameter's value.
    const auto value = [this] (int index) { return parameterValues[(size_t) index]->load (std::memory_order_relaxed); };
    auto& p = synth.params;
    p.texture = value (0);
    p.warmth = value (1);
    p.brightness = value (2);
    p.movement = value (3);
    p.lushness = value (4);
    p.space = value (5);
    p.delay = value (6);
    p.width = value (7);
    p.drive = value (8);
    p.attack = value (9);
    p.release = value (10);
    p.volume = value (11);
    p.octave = (int) value (12);
    // A choice parameter holds its index as a float, here 0 to 5, so the cast is exact.
    p.character = (int) value (13);
    p.lfoRate = value (14);
    // Must follow the assignments, or the synth would apply the previous set.
    synth.applyParams();
}

void OV1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    synth.prepare (sampleRate);
    // Copied without looking at the flag, after prepare, so the synth has both its sample rate and
    // its settings before the first block.
    updateAllParameters();
    parametersChanged.store (false);
    keyboardState.reset();
}

void OV1AudioProcessor::releaseResources()
{
    synth.release();
}

void OV1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    for (int channel = 0; channel < getTotalNumOutputChannels() && channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // exchange reads and lowers the flag in one step. A change that arrives during the copy raises
    // it again for the next block.
    if (parametersChanged.exchange (false))
        updateAllParameters();

    // Runs ahead of the loop on the same buffer, so notes it adds are played in this block.
    keyboardState.processNextMidiBuffer (midi);

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // JUCE treats a note-on with velocity 0 as a note-off, so it goes to the second branch.
        // Other velocities are scaled to at most 1: 64 becomes about 0.504. Controllers and pitch
        // bend match no branch and are ignored, and all sound off is handled just like all notes
        // off.
        if (message.isNoteOn())
            synth.noteOn (message.getNoteNumber(), (float) message.getVelocity() / 127.0f);
        else if (message.isNoteOff())
            synth.noteOff (message.getNoteNumber());
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            synth.allNotesOff();
    }

    // With fewer than two channels the block stays silent, though its notes have already reached
    // the synth.
    if (buffer.getNumChannels() >= 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        synth.renderBlock (left, right, numSamples);
    }

    // Outside the condition, so it runs once per block even when nothing was rendered.
    synth.publishFeeds();
}

// Matches the 12 s upper end of the release range; raising that range calls for raising this too.
double OV1AudioProcessor::getTailLengthSeconds() const { return 12.0; }
bool OV1AudioProcessor::acceptsMidi() const { return true; }
bool OV1AudioProcessor::producesMidi() const { return false; }
bool OV1AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* OV1AudioProcessor::createEditor() { return new OV1AudioProcessorEditor (*this); }
bool OV1AudioProcessor::hasEditor() const { return true; }
int OV1AudioProcessor::getNumPrograms() { return 1; }
int OV1AudioProcessor::getCurrentProgram() { return 0; }
void OV1AudioProcessor::setCurrentProgram (int) {}
const juce::String OV1AudioProcessor::getProgramName (int) { return {}; }
void OV1AudioProcessor::changeProgramName (int, const juce::String&) {}

void OV1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState gives a separate tree, so the XML is built from a snapshot while parameters may go
    // on changing.
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void OV1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = PluginState::readBlock (data, sizeInBytes, *this);
    // The type check keeps out a readable tree that belongs to something else; the sound then
    // stays as it was.
    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    apvts.replaceState (state);
    // Comes after the replacement, so the block that sees the flag also sees the restored values.
    parametersChanged.store (true);
}

bool OV1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host's plugin wrapper takes ownership of the new processor and deletes it.
    return new OV1AudioProcessor();
}
