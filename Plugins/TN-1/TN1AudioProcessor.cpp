/*
 * Joins the host to the pitch engine through eleven parameters held in one value tree. A parameter
 * change merely raises an atomic flag; the audio callback turns that flag into one full copy of
 * the cached raw values into the engine, then processes the samples in place. prepareToPlay makes
 * the same copy directly, once the engine has the sample rate. Saving writes the tree as XML into
 * the host's block, and restoring swaps in a tree with the matching root and raises the flag, so
 * restored values reach the engine by the same path.
 */
#include "TN1AudioProcessor.h"

#include "PluginState.h"
#include "TN1AudioProcessorEditor.h"

namespace
{
    // Layout order; updateAllParameters reads rawValues in this order too.
    enum ParameterIndex { pitchIndex, fineIndex, mixIndex, feedbackIndex, formantIndex, widthIndex,
                          // These numbers must match the positions in parameterIds(): "feedback"
                          // stands at 3 there and feedbackIndex is 3. An ID inserted in one list
                          // alone would make the controls after it read a neighbour's value.
                          driveIndex, lowCutIndex, highCutIndex, qualityIndex, characterIndex };

    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, float minimum, float maximum,
                                                               float step, float skew, float defaultValue, const char* label = "")
    {
        // The 1 beside the ID is JUCE's version hint. A skew of 1 gives linear travel; one below 1
        // gives the low end more of the travel.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (minimum, maximum, step, skew), defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    }
}

// The preset manager is handed apvts, so the class must declare apvts first: members are built in
// declaration order, whatever this list says.
TN1AudioProcessor::TN1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts, { "TN-1", "TN1Preset" })
{
    // "Default" equals the parameter defaults, so making it current changes no parameter.
    presetManager.buildFactoryPresets();
    // front() on an empty vector is undefined, hence the test; without factory presets the current
    // name is empty.
    presetManager.currentPresetName = presetManager.factoryPresets.empty() ? juce::String() : presetManager.factoryPresets.front().name;
    presetManager.currentIsFactory = true;

    // Reading the user's folder writes nothing; off the message thread the editor's first rescan fills the list.
    if (juce::MessageManager::existsAndIsCurrentThread())
        presetManager.rescanUserPresets();

    const auto& ids = parameterIds();
    for (int i = 0; i < ids.size(); ++i)
    {
        // The pointers stay valid as long as the parameters live, so the audio thread can read
        // values without looking up IDs by string.
        rawValues[(size_t) i] = apvts.getRawParameterValue (ids[i]);
        apvts.addParameterListener (ids[i], this);
    }
}

TN1AudioProcessor::~TN1AudioProcessor()
{
    for (const auto& id : parameterIds())
        apvts.removeParameterListener (id, this);
}

const juce::StringArray& TN1AudioProcessor::parameterIds()
{
    static const juce::StringArray ids { "pitch", "fine", "mix", "feedback", "formant", "width",
                                         "drive", "lowcut", "highcut", "quality", "character" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout TN1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("pitch", "Pitch", -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "st"));
    layout.add (floatParameter ("fine", "Fine", -50.0f, 50.0f, 0.1f, 1.0f, 0.0f, "ct"));
    layout.add (floatParameter ("mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f));
    layout.add (floatParameter ("feedback", "Feedback", 0.0f, 0.85f, 0.001f, 1.0f, 0.0f));
    layout.add (floatParameter ("formant", "Formant", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f));
    layout.add (floatParameter ("width", "Width", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f));
    layout.add (floatParameter ("drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f));
    // Skews that put 200 Hz and 5000 Hz at mid travel.
    layout.add (floatParameter ("lowcut", "Low Cut", 20.0f, 1000.0f, 1.0f, 0.40903395f, 30.0f, "Hz"));
    // Each skew is ln 0.5 divided by ln of the centre's share of the range. Here (5000 - 2000) /
    // 18000 = 1/6 gives 0.3869; for the low cut (200 - 20) / 980 = 0.1837 gives 0.4090. Changing a
    // range end moves the centre unless the skew is recomputed.
    layout.add (floatParameter ("highcut", "High Cut", 2000.0f, 20000.0f, 1.0f, 0.3868528f, 18000.0f, "Hz"));
    layout.add (floatParameter ("quality", "Quality", 0.0f, 1.0f, 0.001f, 1.0f, 0.6f));
    // The raw value of a choice is its index as a float, 0 to 4. The editor's character list must
    // keep the same names in the same order.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "character", 1 }, "Character",
                                                              juce::StringArray { "Smooth", "Tight", "Wide", "Shimmer", "Crystal" }, 0));
    return layout;
}

const juce::String TN1AudioProcessor::getName() const { return "TN-1"; }
// A fixed figure: it does not follow the feedback setting.
double TN1AudioProcessor::getTailLengthSeconds() const { return 4.0; }
bool TN1AudioProcessor::acceptsMidi() const { return false; }
bool TN1AudioProcessor::producesMidi() const { return false; }
bool TN1AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* TN1AudioProcessor::createEditor() { return new TN1AudioProcessorEditor (*this); }
bool TN1AudioProcessor::hasEditor() const { return true; }
int TN1AudioProcessor::getNumPrograms() { return 1; }
int TN1AudioProcessor::getCurrentProgram() { return 0; }
void TN1AudioProcessor::setCurrentProgram (int) {}
const juce::String TN1AudioProcessor::getProgramName (int) { return {}; }
void TN1AudioProcessor::changeProgramName (int, const juce::String&) {}

bool TN1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must match, so mono to stereo is refused.
    return layouts.getMainInputChannelSet() == output;
}

void TN1AudioProcessor::parameterChanged (const juce::String&, float)
{
    // ID and value are ignored: a preset that moves eleven parameters between two blocks costs one
    // full refresh, not eleven.
    parametersChanged.store (true, std::memory_order_release);
}

void TN1AudioProcessor::updateAllParameters() noexcept
{
    const auto value = [this] (ParameterIndex index) { return rawValues[(size_t) index]->load (std::memory_order_relaxed); };

    pitchShifter.pitch = value (pitchIndex);
    pitchShifter.fine = value (fineIndex);
    pitchShifter.mix = value (mixIndex);
    pitchShifter.feedback.store (value (feedbackIndex), std::memory_order_relaxed);
    pitchShifter.formant = value (formantIndex);
    pitchShifter.width = value (widthIndex);
    pitchShifter.drive = value (driveIndex);
    pitchShifter.lowCut = value (lowCutIndex);
    pitchShifter.highCut = value (highCutIndex);
    pitchShifter.character = (int) value (characterIndex);
    pitchShifter.quality = value (qualityIndex);
    // Comes last, when each field above holds its new value.
    pitchShifter.applyParameters();
}

void TN1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    pitchShifter.prepare (sampleRate);
    updateAllParameters();
    parametersChanged.store (false, std::memory_order_release);
}

void TN1AudioProcessor::releaseResources()
{
    pitchShifter.reset();
}

void TN1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (int channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Reading and clearing in one step, before the copy, keeps a change that lands during the
    // copy: it raises the flag again and the next block picks it up. This also runs ahead of the
    // early return, so an empty block still applies parameters.
    if (parametersChanged.exchange (false, std::memory_order_acq_rel))
        updateAllParameters();

    // Nothing to shift before the buffers exist.
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0 || pitchShifter.bufferSize == 0)
        return;

    // A mono buffer passes null as the second channel; channels beyond the second are left
    // untouched.
    pitchShifter.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                          buffer.getNumSamples());
}

void TN1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState returns a separate copy, so later edits cannot alter what is being written.
    // Without XML, destData stays as it was.
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TN1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Short, unreadable data or another root leaves every parameter as it was.
    const auto read = PluginState::readBlock (data, sizeInBytes, *this);
    if (! read.isValid() || ! read.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The root test ignores case, so the content is moved under the live tree's own type and the
    // next save has the usual spelling.
    juce::ValueTree state (apvts.state.getType());
    state.copyPropertiesAndChildrenFrom (read, nullptr);
    apvts.replaceState (state);
    parametersChanged.store (true, std::memory_order_release);
}

// The entry point JUCE's plug-in wrappers call; the caller owns the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TN1AudioProcessor();
}
