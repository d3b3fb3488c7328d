/*
 * Plays sixteen sample pads from three sources: hits queued by requestPadHit, incoming MIDI and
 * the sequencer. Each block gathers them into one list of timed events, sorts it, and renders the
 * voices in stretches between events, so a hit lands on its own sample. While the sequencer is
 * enabled, MIDI notes steer it instead of playing pads. Voices and pads live in the shared engine;
 * saving and restoring go through the preset manager, with the preset's name added to its tree.
 */
#include "PQ1AudioProcessor.h"

#include "PluginState.h"
#include "PQ1AudioProcessorEditor.h"

#include <algorithm>

PQ1AudioProcessor::PQ1AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& request : padHitRequests)
        request.store (0);
    for (auto& velocity : padHitVelocity)
        velocity.store (1.0f);

    // The kit is not loaded: the engine's own defaults are the Init kit.
    presetManager.rescanUserPresets();
    presetManager.setCurrentPresetName ("Init");
}

PQ1AudioProcessor::~PQ1AudioProcessor() = default;

const juce::String PQ1AudioProcessor::getName() const { return "PQ-1"; }

void PQ1AudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.setOutputRate (sampleRate);
    engine.reset();
    sequencer.clockRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    sequencer.stopClock();
}

void PQ1AudioProcessor::releaseResources()
{
    engine.reset();
}

// Hands a hit to processBlock through two atomics. The velocity is stored before the count is
// raised, so a block that sees the count also sees this velocity or a newer one. Hits that arrive
// between two blocks merge into one, with the latest velocity; 0.01 is raised to 0.05.
void PQ1AudioProcessor::requestPadHit (int padIndex, float velocity) noexcept
{
    if (! juce::isPositiveAndBelow (padIndex, 16))
        return;
    padHitVelocity[(size_t) padIndex].store (juce::jlimit (0.05f, 1.0f, velocity), std::memory_order_release);
    padHitRequests[(size_t) padIndex].fetch_add (1, std::memory_order_release);
}

void PQ1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    buffer.clear();
    // Returns before the requests are taken, so a pad hit waiting at an empty block is kept for
    // the next one.
    if (n == 0)
        return;

    engine.beginBlock();

    int numEvents = 0;
    // Kind 0 starts a pad, kind 1 releases it. The running number breaks ties in the sort; events
    // beyond maxEvents are dropped.
    const auto addEvent = [this, &numEvents] (int offset, int kind, int pad, float velocity)
    {
        if (numEvents < maxEvents)
        {
            events[(size_t) numEvents] = { offset, kind, pad, velocity, numEvents };
            ++numEvents;
        }
    };

    // Read once, so the whole block keeps one mode even if the switch changes meanwhile.
    const auto seqMode = sequencer.enabled.load (std::memory_order_acquire);

    for (int pad = 0; pad < 16; ++pad)
        if (padHitRequests[(size_t) pad].exchange (0, std::memory_order_acquire) > 0)
            addEvent (0, 0, pad, padHitVelocity[(size_t) pad].load (std::memory_order_acquire));

    int numTriggers = 0;
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const auto status = bytes[0] & 0xf0;
        const auto isNoteOn = status == 0x90 && bytes[2] > 0;
        const auto isNoteOff = status == 0x80 || (status == 0x90 && bytes[2] == 0);
        if (! isNoteOn && ! isNoteOff)
            continue;

        const auto offset = juce::jlimit (0, n - 1, metadata.samplePosition);
        if (seqMode)
        {
            // The note number is not passed on: any key works the sequencer, and only the time and
            // whether it went down or up count.
            if (numTriggers < maxTriggers)
                triggers[(size_t) numTriggers++] = { offset, isNoteOn };
            continue;
        }

        const auto pad = engine.padForMidiNote (bytes[1]);
        if (pad < 0)
            continue;
        if (isNoteOn)
            addEvent (offset, 0, pad, juce::jlimit (0.05f, 1.0f, (float) bytes[2] / 127.0f));
        else
            addEvent (offset, 1, pad, 0.0f);
    }

    PQ1::SequencerState::HostPosition host;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
        {
            host.bpm = position->getBpm().orFallback (120.0);
            host.quarterNotes = position->getPpqPosition().orFallback (0.0);
            host.isPlaying = position->getIsPlaying();
        }

    if (seqMode)
        sequencer.runBlock (n, host, triggers.data(), numTriggers,
                            [&addEvent] (int sample, int track, float velocity) { addEvent (sample, 0, track, velocity); });
    else if (sequencer.running)
        sequencer.stopClock();

    // Sample order, arrival order within a sample. (std::stable_sort would
    // allocate a buffer here on the audio thread.)
    std::sort (events.begin(), events.begin() + numEvents, [] (const PadEvent& a, const PadEvent& b)
               { return a.sampleOffset != b.sampleOffset ? a.sampleOffset < b.sampleOffset : a.order < b.order; });

    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : left;

    int applied = 0;
    for (int start = 0; start < n;)
    {
        // Renders up to the next event, or to the end of the block. With events at 0 and 100 in
        // 512 samples the first pass renders nothing and applies the first event, then come 0 to
        // 100, the second event, and 100 to 512.
        const auto end = applied < numEvents ? juce::jlimit (start, n, events[(size_t) applied].sampleOffset) : n;

        if (end > start && left != nullptr)
        {
            for (auto& voice : engine.voices)
                voice.renderAdd (left + start, right + start, end - start);

            const auto gainDb = engine.masterGainDb.load (std::memory_order_relaxed);
            const auto gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
            for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
            {
                auto* samples = buffer.getWritePointer (channel, start);
                // Soft limiting: at 0 dB quiet signals pass at about unity (0.85 * 1.18 = 1.003),
                // 1 comes out near 0.82, and the output stays within 1.18. Stretches do not
                // overlap, so each sample is shaped once.
                for (int i = 0; i < end - start; ++i)
                    samples[i] = std::tanh (0.85f * gain * samples[i]) * 1.18f;
            }
        }

        while (applied < numEvents && events[(size_t) applied].sampleOffset <= end)
            applyEvent (events[(size_t) applied++]);

        start = end;
    }

    engine.endBlock();
}

void PQ1AudioProcessor::applyEvent (const PadEvent& event) noexcept
{
    if (event.kind == 1)
    {
        // Voices already fading are passed over, so a second note-off does not restart their
        // release.
        for (auto& voice : engine.voices)
            if (voice.active && voice.padIndex == event.pad
                && (voice.state == PQ1::SamplerVoice::attack || voice.state == PQ1::SamplerVoice::sustain))
                voice.beginRelease();
        return;
    }
    startPad (event.pad, event.velocity);
}

void PQ1AudioProcessor::startPad (int padIndex, float velocity) noexcept
{
    if (! juce::isPositiveAndBelow (padIndex, 16))
        return;
    const auto& pad = engine.pads[(size_t) padIndex];
    const auto* sample = pad.playable.load (std::memory_order_seq_cst);
    // A pad without a sample does nothing at all: it neither chokes others nor counts as a hit.
    if (sample == nullptr || sample->sample.getNumSamples() < 1)
        return;

    const auto chokeGroup = engine.effectiveChokeGroup (padIndex);
    // Groups below 1 choke nothing. Other pads of the group fade over 4 ms but at least 32
    // samples, 192 at 48000 Hz; the same pad is left out, so its repeats overlap.
    if (chokeGroup >= 1)
        for (auto& voice : engine.voices)
            if (voice.active && voice.chokeGroup == chokeGroup && voice.padIndex != padIndex)
                voice.beginRelease (juce::jmax (0.004 * voice.outputRate, 32.0));

    auto* chosen = &engine.voices[0];   // all busy: voice 0 is taken over at once
    for (auto& voice : engine.voices)
        if (! voice.active)
        {
            chosen = &voice;
            break;
        }

    chosen->start (pad, padIndex, chokeGroup, velocity);
    // Stored before the counter goes up, so a reader that acquires the new count finds this pad or
    // a later one.
    engine.lastHitPad.store (padIndex, std::memory_order_release);
    engine.hitCounter.fetch_add (1, std::memory_order_acq_rel);
}

double PQ1AudioProcessor::getTailLengthSeconds() const { return 5.0; }
bool PQ1AudioProcessor::acceptsMidi() const { return true; }
bool PQ1AudioProcessor::producesMidi() const { return false; }
bool PQ1AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* PQ1AudioProcessor::createEditor() { return new PQ1AudioProcessorEditor (*this); }
bool PQ1AudioProcessor::hasEditor() const { return true; }
int PQ1AudioProcessor::getNumPrograms() { return 1; }
int PQ1AudioProcessor::getCurrentProgram() { return 0; }
void PQ1AudioProcessor::setCurrentProgram (int) {}
const juce::String PQ1AudioProcessor::getProgramName (int) { return {}; }
void PQ1AudioProcessor::changeProgramName (int, const juce::String&) {}

void PQ1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto tree = presetManager.captureState();
    tree.setProperty ("currentPreset", presetManager.getCurrentPresetName(), nullptr);
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void PQ1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto tree = PluginState::readBlock (data, sizeInBytes, *this);

    // Samples are decoded here, on the host's thread, before this returns.
    if (! presetManager.applyState (tree))
        return;   // another plug-in's tree changes nothing, its name included

    const auto name = tree.getProperty ("currentPreset", "Init").toString();
    // A missing or empty name becomes Init. It is set before the notification, so listeners that
    // ask for it get the new one.
    presetManager.setCurrentPresetName (name.isEmpty() ? juce::String ("Init") : name);
    presetManager.notify (&PQ1::PresetManager::onCurrentPresetChanged);
}

bool PQ1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // processBlock writes at most two channels, so wider layouts are refused.
    const auto output = layout.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PQ1AudioProcessor();
}
