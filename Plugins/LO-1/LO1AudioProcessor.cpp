/*
 * Plays MIDI, on-screen keys and AUDITION presses on one monophonic voice and feeds the result to
 * both the host and the editor's scope. A block first merges the keyboard and takes one snapshot
 * of the parameters, then handles pending AUDITION requests, and last walks the MIDI events,
 * rendering the stretch before each one so that a note starts on its own sample. Rendered
 * stretches pass through renderAndFeed, which also fills the scope ring the editor reads through
 * atomics. Host state goes through the preset manager in both directions.
 */
#include "LO1AudioProcessor.h"

#include "LO1AudioProcessorEditor.h"
#include "LO1FactoryPresets.h"
#include "LO1Parameters.h"
#include "PluginState.h"

LO1AudioProcessor::LO1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "LO1State", createParameterLayout()),
      presetManager (apvts, { "LO-1", ".lo1preset" })
{
    LO1FactoryPresets::addAll (presetManager);
    // Lists what is there; a missing folder is not created (constructing writes nothing).
    presetManager.rescanUserPresets();
    presetManager.setCurrentPresetName ("Init");

    voice.setNoiseSeedRandomly();

    // Fetched once so the audio thread needs no lookup by name. Slot i belongs to
    // LO1Parameters::ids[i], the order readParameters counts on.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = apvts.getRawParameterValue (LO1Parameters::ids[i]);
}

LO1AudioProcessor::~LO1AudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout LO1AudioProcessor::createParameterLayout()
{
    return LO1Parameters::createLayout();
}

const juce::String LO1AudioProcessor::getName() const { return "LO-1"; }

void LO1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    voice.prepare (sampleRate);
    for (auto& slot : scopeBuffer)
        slot.store (0.0f, std::memory_order_relaxed);
    scopeWritePos.store (0, std::memory_order_release);
    keyboardState.reset();
}

void LO1AudioProcessor::releaseResources()
{
    voice.reset();
}

BassVoice::Params LO1AudioProcessor::readParameters() const noexcept
{
    const auto value = [this] (int index) { return parameterValues[(size_t) index]->load (std::memory_order_relaxed); };

    BassVoice::Params params;
    params.tone = value (0);
    params.drive = value (1);
    params.subLevel = value (2);
    params.noiseLevel = value (3);
    params.octave = (int) value (4);
    params.cutoff = value (5);
    params.resonance = value (6);
    params.envAmount = value (7);
    params.filterDecay = value (8);
    params.ampAttack = value (9);
    params.ampSustain = value (10);
    params.ampRelease = value (11);
    params.glide = value (12);
    params.warmth = value (13);
    const auto outputDb = value (14);
    // Decibels to a linear factor: -6 dB gives about 0.501 and 0 dB gives 1. At -100 dB or below
    // the factor is exactly 0, where the formula would still leave 0.00001.
    params.outputGain = outputDb > -100.0f ? std::pow (10.0f, outputDb / 20.0f) : 0.0f;
    return params;
}

void LO1AudioProcessor::renderAndFeed (juce::AudioBuffer<float>& buffer, int startSample, int endSample) noexcept
{
    // An event at the very end of a block leaves the closing call with both ends equal.
    if (endSample <= startSample)
        return;

    voice.renderBlock (buffer, startSample, endSample - startSample);

    const auto numChannels = buffer.getNumChannels();
    auto position = scopeWritePos.load (std::memory_order_relaxed);
    for (int sample = startSample; sample < endSample; ++sample)
    {
        float sum = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            sum += buffer.getSample (channel, sample);

        // The position advances before the write, so it names the newest filled slot; 8191 wraps
        // to 0. Its release store follows the sample's, so an editor that acquires the position
        // also sees that sample.
        position = (position + 1) % scopeBufferSize;
        scopeBuffer[(size_t) position].store (numChannels > 0 ? sum / (float) numChannels : 0.0f, std::memory_order_relaxed);
        scopeWritePos.store (position, std::memory_order_release);
    }
}

void LO1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    // The voice adds to the buffer, so its old content must go first.
    buffer.clear();
    if (numSamples == 0)
        return;

    keyboardState.processNextMidiBuffer (midi);
    voice.setParameters (readParameters());

    // Taking the whole count at once turns several presses between two blocks into a single
    // note-on.
    if (auditionRequests.exchange (0, std::memory_order_acquire) > 0)
    {
        voice.noteOn (auditionNote, auditionVelocity.load());
        noteOnCount.fetch_add (1, std::memory_order_release);
        auditionHeld = true;
    }

    // Checked after the requests, so a press and release that arrive together end with the note
    // released, not stuck. The exchange stands first in the condition, so the flag is cleared even
    // when no AUDITION note is held.
    if (auditionRelease.exchange (false, std::memory_order_acquire) && auditionHeld)
    {
        voice.noteOff (auditionNote);
        auditionHeld = false;
    }

    int rendered = 0;
    for (const auto metadata : midi)
    {
        // With 512 samples and events at 100 and 300, the stretches are 0 to 100, 100 to 300 and
        // 300 to 512. Events sharing a position are handled back to back with no rendering between
        // them.
        const auto position = juce::jlimit (0, numSamples, metadata.samplePosition);
        if (position > rendered)
        {
            renderAndFeed (buffer, rendered, position);
            rendered = position;
        }

        const auto message = metadata.getMessage();
        if (message.isNoteOn())
        {
            // Velocity 64 becomes about 0.504, while 1 (about 0.008) is raised to 0.05. A note-on
            // with velocity 0 counts as a note-off in JUCE and takes the next branch.
            voice.noteOn (message.getNoteNumber(), juce::jlimit (0.05f, 1.0f, (float) message.getVelocity() / 127.0f));
            noteOnCount.fetch_add (1, std::memory_order_release);
        }
        else if (message.isNoteOff())
        {
            voice.noteOff (message.getNoteNumber());
        }
        else if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            voice.allNotesOff();
        }
    }

    renderAndFeed (buffer, rendered, numSamples);
}

double LO1AudioProcessor::getTailLengthSeconds() const { return 3.0; }
bool LO1AudioProcessor::acceptsMidi() const { return true; }
bool LO1AudioProcessor::producesMidi() const { return false; }
bool LO1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* LO1AudioProcessor::createEditor() { return new LO1AudioProcessorEditor (*this); }
bool LO1AudioProcessor::hasEditor() const { return true; }

int LO1AudioProcessor::getNumPrograms() { return 1; }
int LO1AudioProcessor::getCurrentProgram() { return 0; }
void LO1AudioProcessor::setCurrentProgram (int) {}
const juce::String LO1AudioProcessor::getProgramName (int) { return {}; }
void LO1AudioProcessor::changeProgramName (int, const juce::String&) {}

void LO1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // When no XML can be made, the destination is left as it was.
    if (const auto xml = presetManager.createHostState().createXml())
        copyXmlToBinary (*xml, destination);
}

void LO1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Another plug-in's tree is refused, so a later save never keeps a foreign root.
    presetManager.restoreFromHostState (PluginState::readBlock (data, sizeInBytes, *this));
}

bool LO1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LO1AudioProcessor();
}
