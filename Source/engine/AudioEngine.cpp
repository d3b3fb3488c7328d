/*
 * Renders the audio callback by cutting the device's block into pieces that fit a pin buffer,
 * running the module graph for each piece and mixing the result into the same block. prepareToPlay
 * must come first: it sizes the scratch buffers and hands rate and piece length to the editor,
 * project, modules and metronome. Each piece has its input copied and measured before the block is
 * cleared; then graph, mixer, metronome and master run, and the transport advances. The graph runs
 * when the pause guard and the engine lock are free at once, else the piece is skipped. mixOffline
 * shares the aux, send, bus and master steps for exports.
 */
#include "engine/AudioEngine.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Metronome.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/TerminalModule.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/sound/dsp/Sampler.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SpectrumAnalyzer.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/AudioLevelMeter.h"
#include "ui/widgets/TransportDisplayComponent.h"

#include <cmath>

namespace
{
juce::int64 nowInMilliseconds() noexcept
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

juce::AudioSourceChannelInfo pieceOf (const juce::AudioSourceChannelInfo& info, int offset, int numFrames)
{
    // The piece refers to the same buffer; just the start and length differ, so no samples are
    // copied.
    return { info.buffer, info.startSample + offset, numFrames };
}

/** Channels the device hands the callback: the player's block holds the
    larger of the active input and output counts. */
int deviceChannelCount (AudioManager* audioManager)
{
    if (audioManager != nullptr)
        if (auto* deviceManager = audioManager->getDeviceManager())
            if (auto* device = deviceManager->getCurrentAudioDevice())
                return juce::jmax (device->getActiveInputChannels().countNumberOfSetBits(),
                                   device->getActiveOutputChannels().countNumberOfSetBits());

    // Stereo is assumed while there is no manager or no current device.
    return 2;
}

/** The audio buffer feeding an input pin (its first source's), when it holds
    at least numFrames frames of a channel 0; otherwise null. */
const juce::AudioBuffer<float>* sourceBufferOf (const Pin* input, int numFrames) noexcept
{
    if (input == nullptr || input->connections.empty() || input->connections.front() == nullptr)
        return nullptr;

    const auto* source = input->connections.front()->buffer.get();

    // A source shorter than the block counts as no source, so callers can read numFrames frames
    // without a check of their own.
    if (source == nullptr || source->getNumChannels() < 1 || source->getNumSamples() < numFrames)
        return nullptr;

    return source;
}

/** The largest absolute sample of channel 0 of a source, 0 when it is silent. */
float peakOf (const juce::AudioBuffer<float>& source, int numFrames) noexcept
{
    return source.hasBeenCleared() ? 0.0f : source.getMagnitude (0, 0, numFrames);
}

// Pairs two lists by index when their lengths may differ: a module without a channel at its index
// gets null instead of a read past the end.
template <typename Item>
Item* itemAt (const std::vector<Item*>& items, size_t index) noexcept
{
    return index < items.size() ? items[index] : nullptr;
}

/** Calls fn on every non-null child of every module below root, each child
    before its own children, in child-list order. */
template <typename Function>
void forEachModuleBelow (Module& root, Function&& fn)
{
    if (root.modules == nullptr)
        return;

    for (auto* child : *root.modules)
    {
        if (child == nullptr)
            continue;

        fn (*child);
        forEachModuleBelow (*child, fn);
    }
}

/** The preview sampler's read of one channel: 0 unless playing and inside the
    sample; every read that plays steps the envelope once. */
float readPreviewChannel (Sampler& sampler, const Sampler::Reader& reader, int channel) noexcept
{
    if (! sampler.playing.load())
        return 0.0f;

    const auto length = sampler.length.load();
    const auto position = sampler.position.load();

    // Without looping, the last frame is not heard: for a length of 100, position 98 still sounds
    // and 99 gives 0. With looping, 99 is read too.
    if (length <= 0 || (! sampler.loop.load() && position >= length - 1))
        return 0.0f;

    float left = 0.0f, right = 0.0f;
    const float sample = reader.readFrame (position, left, right) ? (channel == 0 ? left : right) : 0.0f;
    const float envelope = sampler.envelope != nullptr ? sampler.envelope->process() : 1.0f;
    return sample * sampler.volume.load() * envelope;
}

// Moves the preview on by one frame. With length 100, start 10 and end 50, position 49 goes to 50;
// the next step wraps to 10 when looping, otherwise playback stops and the position returns to 0.
// The frame at the end position is therefore still read. An empty sample leaves the state as it
// is.
void advancePreview (Sampler& sampler) noexcept
{
    const auto length = sampler.length.load();

    if (length <= 0)
        return;

    const auto position = sampler.position.load();

    if (position < length - 1 && position < sampler.end.load())
    {
        sampler.position = position + 1;
    }
    else if (sampler.loop.load())
    {
        sampler.position = sampler.start.load();
    }
    else
    {
        sampler.playing = false;
        sampler.position = 0;
    }
}
}

AudioEngine::AudioEngine()
    : audioManager (AudioManager::getInstance()),
      mixer (Mixer::getInstance())
{
}

AudioEngine::~AudioEngine() = default;

int AudioEngine::getMaxChunkSize() noexcept
{
    return Pin::maxBlockSize;
}

//==============================================================================
void AudioEngine::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    juce::Logger::writeToLog ("prepare to play with sample rate " + juce::String (newSampleRate)
                              + " kHz and buffer size of " + juce::String (samplesPerBlockExpected) + " bytes.");

    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;

    // The graph never runs a block longer than a pin buffer holds, so the
    // patch, the project and the metronome are told the piece length.
    engineBlockSize = juce::jlimit (1, getMaxChunkSize(), samplesPerBlockExpected);

    // Room for the longest piece on the device's channels, made here so that
    // the audio thread reuses it.
    inputCopy.setSize (deviceChannelCount (audioManager), getMaxChunkSize(), false, true, false);
    metronomeBuffer.setSize (2, getMaxChunkSize(), false, true, false);

    // Without an editor the rate and sizes are just kept in the engine, and the modules and
    // project are not told.
    if (patchEditor != nullptr)
    {
        patchEditor->sampleRate = newSampleRate;
        patchEditor->bufferSize = engineBlockSize;

        if (auto* project = Project::getInstance())
        {
            project->sampleRate = newSampleRate;
            project->bufferSize = engineBlockSize;
        }

        if (auto* root = patchEditor->root.get())
        {
            // The root is set here because the walk below visits its descendants and not the root
            // itself.
            root->setSampleRate ((float) newSampleRate);
            root->setBuffersize (engineBlockSize);

            forEachModuleBelow (*root, [&] (Module& module)
            {
                module.setSampleRate ((float) newSampleRate);
                module.setBuffersize (engineBlockSize);
            });
        }

        juce::Logger::writeToLog ("SynthEditor using sample rate " + juce::String (newSampleRate)
                                  + " Hz and buffer size of " + juce::String (engineBlockSize) + " samples.");
        // Sent after the modules have their new rate and size, so that listeners read settled
        // values.
        patchEditor->sendChangeMessage();
    }

    if (metronome != nullptr)
        metronome->prepare (newSampleRate, engineBlockSize);
}

void AudioEngine::releaseResources()
{
}

//==============================================================================
void AudioEngine::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr)
        return;

    // While an export renders, the block would otherwise carry the copied
    // device input straight back to the speakers.
    if (bounce.load())
    {
        info.clearActiveBufferRegion();
        return;
    }

    const auto start = nowInMilliseconds();
    // Measured from the start of the last callback to the start of this one, so it has to be taken
    // before callbackStart is overwritten. 5 ms of work in a 10 ms period later gives a figure of
    // 50.
    callbackPeriod = start - callbackStart;
    callbackStart = start;

    bool graphRan = false;

    if (info.numSamples <= 0)
    {
        // A block without frames still makes one pass, so the steps below must cope with a length
        // of 0.
        graphRan = renderBlock (info);
    }
    else
    {
        // If the limit were 512, a block of 1200 frames would run as 512, 512 and 176. graphRan
        // ends up with the result of the last piece.
        for (int offset = 0; offset < info.numSamples; offset += getMaxChunkSize())
            graphRan = renderBlock (pieceOf (info, offset, juce::jmin (getMaxChunkSize(), info.numSamples - offset)));
    }

    // Two callbacks in the same millisecond give no period to measure
    // against: the figure keeps its last value.
    if (graphRan && callbackPeriod > 0 && ! bounce.load())
        cpuFigure = (int) ((float) (nowInMilliseconds() - callbackStart) / (float) callbackPeriod * 100.0f);
}

// Renders one piece and returns true when the graph and the whole mix ran. On the early returns
// the piece holds silence or, at most, the sample preview, and the transport does not move.
// Metering, spectrum and preview come before those returns, so they also work while the engine is
// stopped or paused.
bool AudioEngine::renderBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int n = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    // The device's input arrives in the buffer that is also the output, so these three steps must
    // read it before it is cleared below.
    copyInput (info);
    meterInput (info);
    captureSpectrum (info);

    if (! buffer.hasBeenCleared())
        buffer.clear (info.startSample, n);

    // The cleared flag speaks for the whole buffer, while the steps that follow write into this
    // piece, so the flag is dropped before they start.
    buffer.setNotClear();

    if (numChannels == 0 || buffer.getArrayOfWritePointers() == nullptr)
        return false;

    // Placed before the engine check, so a sample can be heard with the engine stopped. When the
    // graph does run, the preview is already in the block and passes through the master like
    // everything else.
    playPreview (info);

    if (! engineRunning.load())
        return false;

    // While the patch editor has paused the engine the graph is skipped and
    // the block stays silent; the callback never waits for the editor.
    const EnginePause::ScopedBlock pauseGuard (patchEditor != nullptr ? patchEditor->enginePause.get() : nullptr);

    if (! pauseGuard.mayRun())
        return false;

    // A try-lock keeps the audio thread from waiting for whoever holds the engine lock. Once
    // taken, the lock and the pause guard are held until the return, so they cover the mix as well
    // as the graph.
    const juce::ScopedTryLock engineLock (audioManager->getEngineLock());

    if (! engineLock.isLocked())
        return false;

    // The tracks apply their automation and hand their MIDI for exactly the
    // span this block renders, before the graph that plays it runs.
    if (arrangement != nullptr)
        arrangement->prepareBlock (n, mixerPanel.get());

    if (patchEditor != nullptr)
    {
        if (auto* root = patchEditor->root.get())
        {
            // The last piece of a block can be shorter than the prepared size. Giving the root the
            // actual length is enough, since processModule passes it down to the children.
            root->setSampleRate ((float) sampleRate);
            root->setBuffersize (n);
            processModule (root);
        }
    }

    // Read before advancePosition, so the inserts and the metronome work with the position at
    // which this piece begins.
    const int position = arrangement != nullptr ? arrangement->getSamplePosition() : 0;
    const bool playing = arrangement != nullptr && arrangement->isPlaying();
    const bool recording = arrangement != nullptr && arrangement->isRecording();

    if (mixerPanel != nullptr)
    {
        // The input pins are filled after this piece's graph run, so the earliest run that can
        // read them is the next one.
        feedAudioInputs (info);
        mixAuxOutputs (info);

        // The sends add to the bus buffers, so these are emptied first. The order is clear,
        // collect the sends, then mix the buses; swapping the last two would mix buses that have
        // not received this piece.
        for (auto* bus : mixerPanel->busOutputs)
            if (bus != nullptr)
                bus->clearMixBuffer (n);

        mixSends (n);
        mixBuses (info, position, playing, recording);
        mixAudioOutputs (info);
    }

    // The click is added before the master stage, so master volume, pan and mute apply to it too.
    mixMetronome (info, position);
    processMaster (info);
    // The transport moves last and by exactly the frames rendered.
    advancePosition (n);
    return true;
}

//==============================================================================
void AudioEngine::processModule (Module* module)
{
    // Runs a module and then, depth first, everything inside it. The flags are tested on each
    // level, so stopping the engine cuts short the rest of the tree unless an export is rendering.
    if (module == nullptr || (! engineRunning.load() && ! bounce.load()))
        return;

    module->process();

    if (module->modules == nullptr)
        return;

    // Taken from the parent after it has been processed and handed to each child, so a whole
    // subtree follows the rate and length set on the root.
    const double rate = module->sampleRate;
    const int size = module->bufferSize;

    // Terminals leading in run first and those leading out last, so the inner modules work on this
    // block's input and the outputs pick up this block's results.
    enum class Group { inputTerminals, innerModules, outputTerminals };

    const auto runGroup = [&] (Group group)
    {
        // Each pass takes the list's range as it stands when the pass begins.
        auto& children = *module->modules;
        // Indices and a second size check take the place of iterators, because processing a child
        // could change the list. If 5 children shrink to 4, the loop ends at index 4; children
        // appended during a pass wait for a later one.
        const auto count = children.size();

        for (size_t i = 0; i < count && i < children.size(); ++i)
        {
            auto* child = children[i];

            if (child == nullptr)
                continue;

            // Any child that is not a TerminalModule belongs to the inner group.
            auto* terminal = dynamic_cast<TerminalModule*> (child);
            const bool taken = group == Group::innerModules    ? terminal == nullptr
                             : group == Group::inputTerminals  ? terminal != nullptr && terminal->direction == Terminal::IN
                                                               : terminal != nullptr && terminal->direction == Terminal::OUT;
            if (! taken)
                continue;

            // Compared first, so the setters run for modules that differ, such as after a change
            // of piece length, and not for each module in each block.
            if (child->sampleRate != rate)
                child->setSampleRate ((float) rate);

            if (child->bufferSize != size)
                child->setBuffersize (size);

            processModule (child);
        }
    };

    runGroup (Group::inputTerminals);
    runGroup (Group::innerModules);
    runGroup (Group::outputTerminals);
}

//==============================================================================
void AudioEngine::copyInput (const juce::AudioSourceChannelInfo& info)
{
    const auto& buffer = *info.buffer;
    const int numChannels = buffer.getNumChannels();
    const int n = info.numSamples;

    // The last argument lets the buffer keep its memory, so nothing is allocated on the audio
    // thread as long as the channels and frames fit what prepareToPlay reserved.
    inputCopy.setSize (numChannels, juce::jmax (0, n), false, false, true);

    if (n <= 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The reused memory can still hold the previous piece, so silent input has to be written
        // as zeros and cannot simply be skipped.
        if (buffer.hasBeenCleared())
        {
            if (! inputCopy.hasBeenCleared())
                inputCopy.clear (channel, 0, n);
        }
        else
        {
            inputCopy.copyFrom (channel, 0, buffer, channel, info.startSample, n);
        }
    }
}

void AudioEngine::meterInput (const juce::AudioSourceChannelInfo& info)
{
    auto* meter = inputMeter.load();
    const auto& buffer = *info.buffer;
    const int numChannels = buffer.getNumChannels();
    const int n = info.numSamples;

    // A block without frames leaves the levels last shown.
    if (meter == nullptr || n == 0)
        return;

    // The count changes on the message thread; asked for once per new count.
    if (meter->getNumChannels() != numChannels && requestedMeterChannels.exchange (numChannels) != numChannels)
    {
        // The meter may be deleted before the message runs; the SafePointer is null by then and
        // the call does nothing.
        juce::MessageManager::callAsync ([safeMeter = juce::Component::SafePointer<AudioLevelMeter> (meter), numChannels]
        {
            if (safeMeter != nullptr)
                safeMeter->setNumChannels (numChannels);
        });
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* entry = meter->getChannel (channel);

        // Channels the meter has no entry for are passed over, for instance while a new channel
        // count is still waiting to be applied.
        if (entry == nullptr)
            continue;

        float level = AudioLevelMeter::minimumLevel;

        if (! buffer.hasBeenCleared() && n > 0)
        {
            const auto* samples = buffer.getReadPointer (channel, info.startSample);
            double sumOfSquares = 0.0;

            for (int i = 0; i < n; ++i)
                sumOfSquares += (double) samples[i] * (double) samples[i];

            const auto rms = std::sqrt (sumOfSquares / n);

            // The level is the RMS of the piece in decibels: an RMS of 0.5 gives about -6 dB and a
            // full-scale sine about -3 dB. Zero is kept out because its logarithm is minus
            // infinity, so silence stays at the minimum level. The top is capped at 6 dB.
            if (rms > 0.0)
                level = juce::jlimit (AudioLevelMeter::minimumLevel, 6.0f, (float) (20.0 * std::log10 (rms)));
        }

        entry->level = juce::jmax (AudioLevelMeter::minimumLevel, level);
    }
}

void AudioEngine::captureSpectrum (const juce::AudioSourceChannelInfo& info)
{
    // The pointer is loaded once into a local, so the null test and the later use see the same
    // analyzer.
    auto* analyzer = spectrumAnalyzer.load();
    const int n = info.numSamples;

    if (analyzer == nullptr || n <= 0)
        return;

    const int channel = analyzer->selectedInputChannel.load();

    // The selected channel may not exist in the current block; nothing is pushed then.
    if (! juce::isPositiveAndBelow (channel, info.buffer->getNumChannels()))
        return;

    const auto* samples = info.buffer->getReadPointer (channel, info.startSample);

    for (int i = 0; i < n; ++i)
        analyzer->pushSample (samples[i]);
}

void AudioEngine::playPreview (const juce::AudioSourceChannelInfo& info)
{
    auto* sampler = previewSampler.load();
    const int n = info.numSamples;

    if (sampler == nullptr || ! sampler->playing.load() || n <= 0)
        return;

    auto& buffer = *info.buffer;
    // Channel 0 exists here, because renderBlock returns earlier for a block without channels. On
    // a mono block the right side is read but not heard.
    auto* left = buffer.getWritePointer (0, info.startSample);
    auto* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1, info.startSample) : nullptr;
    const Sampler::Reader reader (*sampler);

    for (int i = 0; i < n; ++i)
    {
        // Both channels are read at the same position before it moves. One sample frame is used
        // per output frame, so no rate conversion takes place in this loop.
        const float leftSample = readPreviewChannel (*sampler, reader, 0);
        const float rightSample = readPreviewChannel (*sampler, reader, 1);

        if (left != nullptr)
            left[i] += leftSample;

        if (right != nullptr)
            right[i] += rightSample;

        advancePreview (*sampler);
    }
}

void AudioEngine::mixMetronome (const juce::AudioSourceChannelInfo& info, int position)
{
    // The click is heard while the arrangement records with the metronome switched on; plain
    // playback has none.
    if (metronome == nullptr || transportDisplay == nullptr || ! transportDisplay->isMetronomeEnabled()
        || arrangement == nullptr || ! arrangement->isRecording())
        return;

    const int n = info.numSamples;
    metronome->generateBlock (metronomeBuffer, position, n);

    auto& buffer = *info.buffer;
    const int numChannels = buffer.getNumChannels();

    if (numChannels >= 1 && n > 0)
    {
        buffer.setNotClear();
        // The click is generated from frame 0 of its own buffer and lands at the piece's start
        // within the device block.
        buffer.addFrom (0, info.startSample, metronomeBuffer, 0, 0, n);

        // A one-channel click buffer feeds both sides.
        if (numChannels >= 2)
            buffer.addFrom (1, info.startSample, metronomeBuffer, metronomeBuffer.getNumChannels() >= 2 ? 1 : 0, 0, n);
    }
}

void AudioEngine::advancePosition (int numFrames)
{
    if (arrangement != nullptr)
        arrangement->advance (numFrames);
}

//==============================================================================
void AudioEngine::feedAudioInputs (const juce::AudioSourceChannelInfo& info)
{
    const int n = info.numSamples;
    const int numChannels = info.buffer->getNumChannels();
    // Mixer channels and input modules are paired by index, so whatever the longer list has beyond
    // the shorter one is left alone.
    const auto count = juce::jmin (mixer->inputs.size(), mixerPanel->audioInputs.size());

    for (size_t k = 0; k < count; ++k)
    {
        auto* channel = mixer->inputs[k];
        auto* module = mixerPanel->audioInputs[k];

        if (channel == nullptr || module == nullptr || module->pins.empty())
            continue;

        const int selected = module->getSelectedAudioInput();

        // A selection outside the block's channels leaves the pin as it is. The copy is checked as
        // well because it is the buffer read below.
        if (! juce::isPositiveAndBelow (selected, numChannels) || selected >= inputCopy.getNumChannels())
            continue;

        auto* pinBuffer = module->pins.front()->buffer.get();

        if (pinBuffer == nullptr || pinBuffer->getNumChannels() < 1 || pinBuffer->getNumSamples() < n)
            continue;

        if (n > 0)
        {
            // Silence is passed on by clearing the pin, and a pin already marked as clear needs no
            // work.
            if (inputCopy.hasBeenCleared())
            {
                if (! pinBuffer->hasBeenCleared())
                    pinBuffer->clear (0, 0, n);
            }
            else
            {
                pinBuffer->copyFrom (0, 0, inputCopy, selected, 0, n);
            }
        }

        // A silent pin needs no gain, but its peak must be reset or the meter would keep the last
        // value.
        if (pinBuffer->hasBeenCleared())
        {
            channel->peakLeft = 0.0f;
            continue;
        }

        // The input's mute is not applied here: the patch hears a muted input.
        const auto gains = Mixer::getPanGains (channel->pan.load());
        // The pin carries a single channel, so just the left pan gain applies, and the peak is
        // measured after it.
        pinBuffer->applyGain (0, 0, n, (float) channel->volume.load() * gains.left);
        channel->peakLeft = n > 0 ? pinBuffer->getMagnitude (0, 0, n) : 0.0f;
    }
}

void AudioEngine::mixAuxOutputs (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int n = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    for (size_t k = 0; k < mixerPanel->auxOutputs.size(); ++k)
    {
        // Aux outputs are all summed onto the first two channels of the block, whatever their
        // index, while in the live mix each audio output has device channels of its own.
        auto* channel = itemAt (mixer->aux, k);
        auto* module = mixerPanel->auxOutputs[k];

        if (channel == nullptr || module == nullptr || ! mixerPanel->auxChannelIsValid ((int) k) || module->pins.empty())
            continue;

        // Mute works as a volume of 0, so the peaks computed below fall to 0 along with the sound.
        const float volume = channel->mute.load() ? 0.0f : (float) channel->volume.load();
        const auto gains = Mixer::getPanGains (channel->pan.load());
        const auto* left = sourceBufferOf (module->pins[0], n);
        const auto* right = module->pins.size() >= 2 ? sourceBufferOf (module->pins[1], n) : nullptr;

        if (left != nullptr && numChannels >= 1)
            buffer.addFrom (0, info.startSample, *left, 0, 0, n, volume * gains.left);

        if (right != nullptr && numChannels >= 2)
            buffer.addFrom (1, info.startSample, *right, 0, 0, n, volume * gains.right);

        if (module->pins.size() >= 2)
        {
            // The peak is calculated from the source instead of measured in the block, which
            // already holds other signals: volume 0.5, left gain 0.5 and a source peak of 0.8 give
            // 0.2. A side without a source keeps its last peak.
            if (left != nullptr)
                channel->peakLeft = volume * gains.left * peakOf (*left, n);

            if (right != nullptr)
                channel->peakRight = volume * gains.right * peakOf (*right, n);
        }
    }
}

void AudioEngine::mixSends (int n)
{
    // Adds each track's sends to the bus buffers, which the caller must have cleared for this
    // piece. With an amount of 0.25, a quarter of the output's source level is added to the bus,
    // on top of what other strips sent there.
    for (auto* strip : mixerPanel->strips)
    {
        auto* track = strip != nullptr ? strip->getTrack() : nullptr;

        if (track == nullptr || track->getNumSends() == 0)
            continue;

        // Only a strip bound to an audio or aux output of two pins sends: the
        // send taps what feeds that output, before the channel's volume and pan.
        auto* bound = strip->getModule();
        Module* output = dynamic_cast<AudioOut*> (bound);

        if (output == nullptr)
            output = dynamic_cast<AuxOut*> (bound);

        if (output == nullptr || output->pins.size() < 2)
            continue;

        const auto* left = sourceBufferOf (output->pins[0], n);
        const auto* right = sourceBufferOf (output->pins[1], n);

        // One connected side is enough; the other is then left out of the send.
        if (left == nullptr && right == nullptr)
            continue;

        for (int i = 0; i < track->getNumSends(); ++i)
        {
            const auto send = track->getSend (i);
            BusOut* target = nullptr;

            for (auto* bus : mixerPanel->busOutputs)
            {
                // The bus is found by its own index field and not by its place in the list, and
                // the first match is taken.
                if (bus != nullptr && bus->index == send.busModuleIndex)
                {
                    target = bus;
                    break;
                }
            }

            // A send is skipped when no bus matches, when the bus buffer is not stereo or is too
            // short for the piece, or when the amount is zero or negative.
            if (target == nullptr || target->mixBuffer.getNumChannels() < 2
                || target->mixBuffer.getNumSamples() < n || send.amount <= 0.0f)
                continue;

            target->mixBuffer.setNotClear();

            if (left != nullptr)
                target->mixBuffer.addFrom (0, 0, *left, 0, 0, n, send.amount);

            if (right != nullptr)
                target->mixBuffer.addFrom (1, 0, *right, 0, 0, n, send.amount);
        }
    }
}

void AudioEngine::mixBuses (const juce::AudioSourceChannelInfo& info, int position, bool playing, bool recording)
{
    auto& buffer = *info.buffer;
    const int n = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    for (size_t k = 0; k < mixerPanel->busOutputs.size(); ++k)
    {
        auto* bus = mixerPanel->busOutputs[k];
        auto* channel = itemAt (mixer->buses, k);

        // A bus needs a mixer channel at the same list index and a stereo buffer long enough for
        // the piece; otherwise it is left out of the mix.
        if (bus == nullptr || channel == nullptr || bus->mixBuffer.getNumSamples() < n || bus->mixBuffer.getNumChannels() < 2)
            continue;

        for (auto* strip : mixerPanel->strips)
        {
            if (strip != nullptr && strip->id == bus->channelId)
            {
                // The inserts of the strip with the bus's channel id work in place on the mix
                // buffer. They run before the mute test below, so they keep receiving signal while
                // the bus is muted.
                strip->processMasterFX (bus->mixBuffer, position, playing, recording);
                break;
            }
        }

        // A muted or silent bus keeps the peaks it last showed.
        const auto volume = (float) channel->volume.load();

        if (channel->mute.load() || volume <= 0.0f)
            continue;

        const auto gains = Mixer::getPanGains (channel->pan.load());

        if (numChannels >= 1)
            buffer.addFrom (0, info.startSample, bus->mixBuffer, 0, 0, n, gains.left * volume);

        if (numChannels >= 2)
            buffer.addFrom (1, info.startSample, bus->mixBuffer, 1, 0, n, gains.right * volume);

        const bool silent = bus->mixBuffer.hasBeenCleared() || n <= 0;
        // Taken from the bus's own buffer after the inserts and scaled like the mix, since the
        // shared block already contains the other outputs.
        channel->peakLeft = silent ? 0.0f : gains.left * (bus->mixBuffer.getMagnitude (0, 0, n) * volume);
        channel->peakRight = silent ? 0.0f : gains.right * (bus->mixBuffer.getMagnitude (1, 0, n) * volume);
    }
}

// Mixes one piece of an export into a stereo buffer. It neither runs the graph nor moves the
// transport: the pins' sources must already hold these n frames. Audio outputs are folded onto the
// stereo pair here, while the aux, send, bus and master steps are the ones the live path uses.
void AudioEngine::mixOffline (juce::AudioBuffer<float>& stereo, int n, int position)
{
    // Cleared before the checks, so an early return hands back silence.
    stereo.clear();

    if (mixerPanel == nullptr || mixer == nullptr || stereo.getNumChannels() < 2 || n <= 0)
        return;

    const juce::AudioSourceChannelInfo info (&stereo, 0, n);

    for (size_t k = 0; k < mixerPanel->audioOutputs.size(); ++k)
    {
        auto* module = mixerPanel->audioOutputs[k];
        auto* channel = itemAt (mixer->outputs, k);

        if (module == nullptr)
            continue;

        // The export uses the exact constant-power gains.
        const float volume = channel == nullptr || channel->mute.load() ? 0.0f : (float) channel->volume.load();
        const double theta = ((channel != nullptr ? channel->pan.load() : 0.0) + 1.0) * juce::MathConstants<double>::pi * 0.25;
        // Pan -1 gives an angle of 0, so left 1 and right 0; pan 0 gives about 0.707 on both
        // sides; pan 1 gives left 0 and right 1. The squares add up to 1 in each case.
        const float left = (float) std::cos (theta), right = (float) std::sin (theta);

        // The first pin goes to the left and any further pin to the right, whatever the output's
        // index.
        for (size_t j = 0; j < module->pins.size(); ++j)
            if (const auto* source = sourceBufferOf (module->pins[j], n))
                stereo.addFrom (j == 0 ? 0 : 1, 0, *source, 0, 0, n, volume * (j == 0 ? left : right));
    }

    mixAuxOutputs (info);

    for (auto* bus : mixerPanel->busOutputs)
        if (bus != nullptr)
            bus->clearMixBuffer (n);

    mixSends (n);
    // The bus inserts are told that the transport is playing and not recording.
    mixBuses (info, position, true, false);
    processMaster (info);
}

void AudioEngine::mixAudioOutputs (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int n = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    for (size_t k = 0; k < mixerPanel->audioOutputs.size(); ++k)
    {
        auto* module = mixerPanel->audioOutputs[k];
        auto* channel = itemAt (mixer->outputs, k);

        if (module == nullptr || module->pins.empty())
            continue;

        // An output without a channel stays silent but keeps its place.
        const float volume = channel == nullptr || channel->mute.load() ? 0.0f : (float) channel->volume.load();
        // Pan falls back to the centre when there is no channel; the volume is 0 in that case
        // anyway.
        const auto gains = Mixer::getPanGains (channel != nullptr ? channel->pan.load() : 0.0);
        const auto pinCount = module->pins.size();

        for (size_t j = 0; j < pinCount; ++j)
        {
            // Each output has its own run of device channels: with two pins each, output 0 uses
            // channels 0 and 1 and output 1 uses 2 and 3. On a stereo device the second output is
            // therefore not heard.
            const auto deviceChannel = k * pinCount + j;
            const auto* source = sourceBufferOf (module->pins[j], n);

            if (deviceChannel < (size_t) numChannels && source != nullptr)
                buffer.addFrom ((int) deviceChannel, info.startSample, *source, 0, 0, n,
                                volume * (j == 0 ? gains.left : gains.right));
        }

        // The peaks are set even when the output's channels lie beyond the device's, so such an
        // output still shows a level.
        if (pinCount >= 2 && channel != nullptr)
        {
            if (const auto* left = sourceBufferOf (module->pins[0], n))
                channel->peakLeft = volume * gains.left * peakOf (*left, n);

            if (const auto* right = sourceBufferOf (module->pins[1], n))
                channel->peakRight = volume * gains.right * peakOf (*right, n);
        }
    }
}

void AudioEngine::processMaster (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int n = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    if (numChannels <= 0)
        return;

    if (mixerPanel != nullptr)
    {
        if (auto* masterStrip = mixerPanel->getMasterStrip())
        {
            // The block's own memory, so the inserts work in place.
            juce::AudioBuffer<float> stereo (buffer.getArrayOfWritePointers(), juce::jmin (numChannels, 2), info.startSample, n);
            const int position = arrangement != nullptr ? arrangement->getSamplePosition() : 0;
            const bool playing = arrangement != nullptr && arrangement->isPlaying();
            const bool recording = arrangement != nullptr && arrangement->isRecording();
            // The inserts work on the first two channels at most, while the volume and pan below
            // reach all channels of the block.
            masterStrip->processMasterFX (stereo, position, playing, recording);
        }
    }

    auto* master = mixer->masterChannel;

    // Without a master channel the mix passes on with no volume or pan applied, though the inserts
    // have already run.
    if (master == nullptr)
        return;

    const float volume = master->mute.load() ? 0.0f : (float) master->volume.load();
    const auto gains = Mixer::getPanGains (master->pan.load());

    // Even channels take the left gain and odd ones the right, so channels 2 and 3 are treated as
    // another stereo pair.
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.applyGain (channel, info.startSample, n, volume * (channel % 2 == 0 ? gains.left : gains.right));

    // Measured in the block after the gain, so the peaks show what leaves the master. They cover
    // the first two channels, and a mono block shows 0 on the right.
    master->peakLeft = n > 0 ? buffer.getMagnitude (0, info.startSample, n) : 0.0f;
    master->peakRight = numChannels >= 2 && n > 0 ? buffer.getMagnitude (1, info.startSample, n) : 0.0f;
}
