/*
 * Connects the host to the reverb engine: it declares the parameters, saves and restores their
 * state, and runs the audio. Parameter values travel one way, from apvts through the cached
 * rawValues pointers into the engine's fields, and updateAllParameters makes that copy.
 * prepareToPlay calls it directly; after that a raised parametersChanged flag makes the next
 * processBlock call it. Presets and the editor reach the engine by the same route, through the
 * parameters.
 */
#include "MZ1AudioProcessor.h"

#include "MZ1AudioProcessorEditor.h"
#include "ProcessorHelpers.h"

using ProcessorHelpers::floatParameter;

// A position in this list is also the index into rawValues and the number used in
// updateAllParameters, so the three must change together.
const juce::StringArray& MZ1AudioProcessor::parameterIds()
{
    static const juce::StringArray ids { "size", "decay", "damping", "predelay", "modulation", "diffusion",
                                         "width", "mix", "lowcut", "highcut", "character" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout MZ1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // As range skews, 0.409 puts 200 Hz at mid-travel for the low cut and 0.337 puts 3 kHz there
    // for the high cut. The order of the character names fixes the stored index, 0 for Hall to 5
    // for Spring, which the factory presets use as plain numbers.
    layout.add (floatParameter ("size", "Size", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f),
                floatParameter ("decay", "Decay", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f),
                floatParameter ("damping", "Damping", 0.0f, 1.0f, 0.001f, 1.0f, 0.45f),
                floatParameter ("predelay", "Pre-Delay", 0.0f, 250.0f, 0.1f, 1.0f, 20.0f, "ms"),
                floatParameter ("modulation", "Modulation", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f),
                floatParameter ("diffusion", "Diffusion", 0.0f, 1.0f, 0.001f, 1.0f, 0.72f),
                floatParameter ("width", "Width", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f),
                floatParameter ("mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f),
                floatParameter ("lowcut", "Low Cut", 20.0f, 1000.0f, 1.0f, 0.40903395f, 90.0f, "Hz"),
                floatParameter ("highcut", "High Cut", 500.0f, 20000.0f, 1.0f, 0.3374418f, 9000.0f, "Hz"),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "character", 1 }, "Character",
                                                              juce::StringArray { "Hall", "Plate", "Room", "Chamber", "Cathedral", "Spring" }, 0));
    return layout;
}

MZ1AudioProcessor::MZ1AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts, { "MZ-1", "MZ1Preset" })
{
    // The factory list once, here: preparing never touches parameters or presets,
    // so whatever the host restored stays. The defaults are "Default".
    presetManager.buildFactoryPresets();
    // The name must equal that of the first factory preset, whose values are the layout defaults;
    // nothing is applied here.
    presetManager.currentPresetName = "Default";
    presetManager.currentIsFactory = true;

    for (int i = 0; i < parameterIds().size(); ++i)
    {
        // Looking the pointers up once spares the audio thread a search by string. They stay valid
        // as long as apvts lives. rawValues has eleven slots, so a further ID needs a larger
        // array.
        rawValues[(size_t) i] = apvts.getRawParameterValue (parameterIds()[i]);
        apvts.addParameterListener (parameterIds()[i], this);
    }
}

MZ1AudioProcessor::~MZ1AudioProcessor()
{
    // The listeners go while apvts still exists, since members are destroyed after this body.
    for (const auto& id : parameterIds())
        apvts.removeParameterListener (id, this);
}

const juce::String MZ1AudioProcessor::getName() const { return "MZ-1"; }

void MZ1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The values are pushed again after prepare, so the first block does not depend on a parameter
    // having moved.
    reverb.prepare (sampleRate);
    updateAllParameters();
    parametersChanged.store (false, std::memory_order_release);
}

void MZ1AudioProcessor::releaseResources()
{
    reverb.reset();
}

void MZ1AudioProcessor::parameterChanged (const juce::String&, float)
{
    // Several changes between two blocks collapse into one update. The release store pairs with
    // the acquire in processBlock.
    parametersChanged.store (true, std::memory_order_release);
}

void MZ1AudioProcessor::updateAllParameters() noexcept
{
    const auto value = [this] (size_t index) { return rawValues[index]->load(); };
    reverb.size = value (0);
    reverb.decay = value (1);
    reverb.damping = value (2);
    reverb.predelayMs = value (3);
    reverb.modulation = value (4);
    reverb.diffusion = value (5);
    reverb.width = value (6);
    reverb.mix = value (7);
    reverb.lowCutHz = value (8);
    reverb.highCutHz = value (9);
    // The raw value of a choice parameter is its index as a float, so 4.0 becomes 4, Cathedral.
    reverb.character = (int) value (10);
    // Comes last, once all eleven fields hold their new values.
    reverb.applyParameters();
}

void MZ1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // The flag is cleared before the values are read, so a change that lands during the copy
    // raises it again and the next block picks it up. An empty block still takes new values,
    // because its early return comes later.
    if (parametersChanged.exchange (false, std::memory_order_acquire))
        updateAllParameters();

    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    // A mono buffer passes null as the right channel. The samples are processed in place.
    reverb.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                    buffer.getNumSamples());
}

double MZ1AudioProcessor::getTailLengthSeconds() const { return 25.0; }
bool MZ1AudioProcessor::acceptsMidi() const { return false; }
bool MZ1AudioProcessor::producesMidi() const { return false; }
bool MZ1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* MZ1AudioProcessor::createEditor()
{
    // The caller takes ownership of the editor.
    return new MZ1AudioProcessorEditor (*this);
}

bool MZ1AudioProcessor::hasEditor() const { return true; }

// Presets live in the preset manager, not in host programs.
int MZ1AudioProcessor::getNumPrograms() { return 1; }
int MZ1AudioProcessor::getCurrentProgram() { return 0; }
void MZ1AudioProcessor::setCurrentProgram (int) {}
const juce::String MZ1AudioProcessor::getProgramName (int) { return {}; }
void MZ1AudioProcessor::changeProgramName (int, const juce::String&) {}

void MZ1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void MZ1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = ProcessorHelpers::stateTreeFromBlock (data, sizeInBytes, apvts.state.getType(), *this);
    // Data that yields no valid tree leaves the current settings as they are.
    if (! state.isValid())
        return;

    apvts.replaceState (state);
    // Raised by hand, so the next block copies all the values whether or not the restore called
    // parameterChanged.
    parametersChanged.store (true, std::memory_order_release);
}

bool MZ1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return ProcessorHelpers::isMatchingMonoOrStereo (layouts);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MZ1AudioProcessor();
}
