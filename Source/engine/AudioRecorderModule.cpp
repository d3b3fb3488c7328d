/*
 * Records stereo input into a preallocated buffer and plays it back, with process() choosing
 * between recording, playback and monitoring by the transport state. The message thread changes
 * that state through setTransportState(), and the two threads share positions, lengths, levels and
 * switches as atomics. Starting a take resets the positions, recordBlock() then advances them, and
 * going idle turns the recorded length into the playback range that playBlock() reads. An event on
 * the trigger pin reaches the same transport through an asynchronous request. Saving copies the
 * take first, so the file is written without access to the module.
 */
#include "engine/AudioRecorderModule.h"

#include "graph/Event.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "project/AtomicFileWriter.h"

#include <thread>

// An event on "Tr" may arrive on the audio thread; the toggle itself changes
// the transport on the message thread.
struct AudioRecorderModule::ToggleRequest : public juce::AsyncUpdater
{
    explicit ToggleRequest (AudioRecorderModule& owner) : module (owner) {}
    // A request still pending would otherwise call into a module that is being destroyed.
    ~ToggleRequest() override { cancelPendingUpdate(); }

    // Triggers that arrive before this callback runs are merged by AsyncUpdater, so two quick
    // events can lead to a single toggle.
    void handleAsyncUpdate() override { module.toggleRecording(); }

    AudioRecorderModule& module;
};

namespace
{
    float peakOf (const float* samples, int n) noexcept
    {
        // The peak is the larger magnitude of the two extremes: a block between -0.8 and 0.5 gives
        // 0.8.
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
        return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    const float* audioOf (const Pin* input) noexcept
    {
        // A null result means there is nothing to read; callers treat it as silence.
        const auto* source = SoundPins::singleSource (input);
        return source != nullptr && source->buffer != nullptr ? source->buffer->getReadPointer (0) : nullptr;
    }
}

AudioRecorderModule::AudioRecorderModule (double rate, int blockSize, juce::AudioFormatManager* formats, int takeCapacityFrames)
    : formatManager (formats),
      takeBuffer (2, juce::jmax (1, takeCapacityFrames)),
      toggleRequest (std::make_unique<ToggleRequest> (*this))
{
    // The detour through float gives the rate the same precision as one that arrives through
    // setSampleRate().
    PrefabSetup::apply (*this, (double) (float) rate, blockSize, 120, 140, "Audio Recorder");
    // Besides zeroing the samples, this sets the buffer's cleared flag, which lets startTake()
    // skip the work for the first take. At the default capacity that is 2 channels of 16777216
    // floats, or 128 MiB.
    takeBuffer.clear();
}

AudioRecorderModule::~AudioRecorderModule()
{
    // The timer stops first, then the toggle request is dropped, so neither callback can run on a
    // half-destroyed module.
    stopTimer();
    toggleRequest.reset();
}

void AudioRecorderModule::configurePins()
{
    inputs[0] = SoundPins::make (Terminal::AUDIO, "L", {}, this);
    inputs[1] = SoundPins::make (Terminal::AUDIO, "R", {}, this);
    outputs[0] = SoundPins::make (Terminal::AUDIO, "L", {}, this);
    outputs[1] = SoundPins::make (Terminal::AUDIO, "R", {}, this);
    triggerIn = SoundPins::make (Terminal::EVENT, "Tr", {}, this);

    addPin (Terminal::IN, inputs[0]);
    addPin (Terminal::IN, inputs[1]);
    addPin (Terminal::OUT, outputs[0]);
    addPin (Terminal::OUT, outputs[1]);
    addPin (Terminal::IN, triggerIn);
}

juce::String AudioRecorderModule::getCategory()
{
    return "Audio";
}

void AudioRecorderModule::setSampleRate (float rate)
{
    sampleRate = (double) rate;
}

void AudioRecorderModule::setBuffersize (int size)
{
    Module::setBuffersize (size);
}

void AudioRecorderModule::eventReceived (Event* event)
{
    // Ownership is taken before anything is checked, so ignored events are freed too.
    const std::unique_ptr<Event> owned (event);

    // A gate with value 0, the gate-off, does nothing, while a start event counts whatever its
    // value.
    if (owned != nullptr && ((owned->type == Event::GATE && owned->value > 0) || owned->type == Event::START))
        toggleRequest->triggerAsyncUpdate();
}

void AudioRecorderModule::process()
{
    if (outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    // The shorter output sets the frame count, so one n is valid for both sides.
    const int n = juce::jmin (SoundPins::framesFor (outputs[0], bufferSize), SoundPins::framesFor (outputs[1], bufferSize));
    const float* inL = audioOf (inputs[0]);
    const float* inR = audioOf (inputs[1]);
    float* outL = outputs[0]->buffer->getWritePointer (0);   // marks the outputs as not silent
    float* outR = outputs[1]->buffer->getWritePointer (0);
    // Gain and state are each read once, so a change from the message thread takes effect at the
    // next block and not in the middle of one.
    const float g = gain.load();

    switch (transportState.load())
    {
        case recording:
            recordBlock (inL, inR, outL, outR, n, g);
            break;

        case playing:
            playBlock (outL, outR, n);
            break;

        // Both idle and save end up here.
        default:
        {
            // Monitoring: the outputs carry the input unscaled, the meters the input times the gain.
            const float* ins[] = { inL, inR };
            float* outs[] = { outL, outR };
            std::atomic<float>* levels[] = { &leftLevel, &rightLevel };

            for (int side = 0; side < 2; ++side)
            {
                if (ins[side] != nullptr)
                {
                    juce::FloatVectorOperations::copy (outs[side], ins[side], n);
                    // The source cannot be null here, because audioOf() found its buffer just
                    // above.
                    const auto* sourceBuffer = SoundPins::singleSource (inputs[side])->buffer.get();
                    // A buffer flagged as cleared is known to be silent, so the peak search is
                    // skipped.
                    levels[side]->store (sourceBuffer->hasBeenCleared() ? 0.0f : g * peakOf (ins[side], n));
                }
                else
                {
                    juce::FloatVectorOperations::clear (outs[side], n);
                }
            }
            break;
        }
    }
}

// Writes the scaled input to the outputs first and then copies the take from them, so what is
// heard and what is stored are the same samples.
void AudioRecorderModule::recordBlock (const float* inL, const float* inR, float* outL, float* outR, int n, float g)
{
    const float* ins[] = { inL, inR };
    float* outs[] = { outL, outR };

    for (int side = 0; side < 2; ++side)
    {
        if (ins[side] != nullptr)
            juce::FloatVectorOperations::multiply (outs[side], ins[side], g, n);
        else
            juce::FloatVectorOperations::clear (outs[side], n);
    }

    // A full take buffer stops taking frames; the input still passes through.
    const int start = writePosition.load();
    // With a capacity of 1000, a start of 900 and a block of 256, 100 frames are stored; the next
    // block gets 0 and returns below.
    const int frames = juce::jlimit (0, n, takeBuffer.getNumSamples() - start);

    if (frames <= 0)
        return;

    for (int side = 0; side < 2; ++side)
        takeBuffer.copyFrom (side, start, outs[side], frames);   // marks the take as not silent

    // Position and length move only after the samples are in place, so a reader that sees the new
    // length also finds its frames.
    writePosition.store (start + frames);
    takeLength.fetch_add (frames);

    // The frames written already carry the gain.
    leftLevel.store (peakOf (takeBuffer.getReadPointer (0, start), frames));
    rightLevel.store (peakOf (takeBuffer.getReadPointer (1, start), frames));
}

// Advances the position before reading each frame. With a length of 4 and a loop range of 0 to 4,
// a looping take started at 0 reads frames 1, 2, 3, 0, 1 and so on. The position is kept in a
// local variable and stored once after the loop.
void AudioRecorderModule::playBlock (float* outL, float* outR, int n)
{
    const int length = playLength.load();
    const int last = length - 1;
    const int end = loopEnd.load();
    const bool loops = looping.load();
    int position = playPosition.load();
    bool stillPlaying = playingFlag.load();

    for (int i = 0; i < n; ++i)
    {
        // Silence is the default, so the paths that skip the rest of the loop body need no
        // clearing of their own.
        outL[i] = outR[i] = 0.0f;

        if (length < 1 || ! stillPlaying)
            continue;

        if (position < last && position < end)
            ++position;
        else if (loops)
            position = loopStart.load();
        else
        {
            // Past the end of a take that does not loop: playback stops.
            stillPlaying = false;
            position = 0;
            continue;
        }

        // Guards the buffer access against a position outside the allocated frames.
        if (position >= 0 && position < takeBuffer.getNumSamples())
        {
            outL[i] = takeBuffer.getSample (0, position);
            outR[i] = takeBuffer.getSample (1, position);
        }

        // The counter wraps at the take's length, and the check for a positive length avoids a
        // modulo by zero.
        if (const int taken = takeLength.load(); taken > 0)
            playCounter.store ((playCounter.load() + 1) % taken);
    }

    playPosition.store (position);
    playingFlag.store (stillPlaying);
}

void AudioRecorderModule::startTake()
{
    // Clearing the whole capacity is costly, so it is skipped when nothing has been written since
    // the last clear.
    if (! takeBuffer.hasBeenCleared())
        takeBuffer.clear();

    writePosition.store (0);
    takeLength.store (0);
    seconds = 0;
    // Raised after the counters are reset, so whoever sees the flag also sees an empty take.
    recordingFlag.store (true);

    if (! isTimerRunning())
        startTimer (20);
}

void AudioRecorderModule::setTransportState (TransportState newState)
{
    // This must come before the new state is stored: once the audio thread sees recording, it
    // writes at writePosition, which has to be back at 0. Entering recording again during a take
    // does not restart it.
    if (newState == recording && ! recordingFlag.load())
        startTake();

    transportState.store (newState);

    // The new state is already stored here, so blocks that start from now on no longer add to the
    // take whose length is read below.
    if (newState == idle && recordingFlag.load())
    {
        recordingFlag.store (false);

        // The take becomes what playback plays, from its start.
        const int length = takeLength.load();
        // Playback has its own length, so it does not depend on takeLength, which startTake() sets
        // to 0.
        playLength.store (length);
        loopStart.store (0);
        loopEnd.store (length);
        playPosition.store (0);
    }

    if (newState == playing)
    {
        // loopEnd is left alone and keeps the value set when the last take ended.
        playPosition.store (0);
        loopStart.store (0);
        playCounter.store (0);
        playingFlag.store (true);
    }

    // Monitoring keeps the timer running in any state; without it, the timer runs only for the
    // length of a recording.
    if (monitoring.load())
        startTimer (20);
    else if (! recordingFlag.load())
        stopTimer();
}

void AudioRecorderModule::toggleRecording()
{
    // The flag decides, not the state, so toggling during playback starts a new take.
    setTransportState (recordingFlag.load() ? idle : recording);
}

void AudioRecorderModule::setMonitoring (bool shouldMonitor)
{
    monitoring.store (shouldMonitor);
    // Applying the current state again runs the timer decision at the end of setTransportState()
    // with the new switch.
    setTransportState (getTransportState());
}

void AudioRecorderModule::timerCallback()
{
    // At 20 ms per tick, 50 ticks make one second. The time is shown before it is counted on, so a
    // take begins at "0:00".
    if (tickCount % 50 == 0 && recordingFlag.load())
    {
        updateRecordingTime();
        ++seconds;
    }

    ++tickCount;
}

juce::String AudioRecorderModule::formatTime (int totalSeconds)
{
    // Minutes are not split into hours: 65 gives "1:05" and 3600 gives "60:00".
    return juce::String (totalSeconds / 60) + ":" + juce::String (totalSeconds % 60).paddedLeft ('0', 2);
}

void AudioRecorderModule::updateRecordingTime()
{
    // Only formats the current count; timerCallback() advances it.
    timeText = formatTime (seconds);
}

juce::Result AudioRecorderModule::writeTake (const juce::AudioBuffer<float>& take, int length, double rate,
                                             const juce::File& target, juce::File& written)
{
    // Checked before any file is touched, so the writer never reads past the end of the buffer.
    if (take.getNumChannels() < 2 || length < 0 || length > take.getNumSamples())
        return juce::Result::fail ("The take has no frames to write.");

    // A take never replaces an earlier file.
    const auto destination = target.existsAsFile() ? target.getNonexistentSibling() : target;

    if (! destination.getParentDirectory().createDirectory())
        return juce::Result::fail ("Cannot create the folder " + destination.getParentDirectory().getFullPathName());

    wirebank::AtomicFileWriter file (destination);

    {
        // The block ends the lifetime of the writer and its stream, so the file is closed before
        // commit() is called.
        auto stream = file.createStream();

        if (stream == nullptr)
            return file.getOpenResult();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));

        // Without a writer, the stream still belongs to the unique_ptr, which frees it on this
        // return.
        if (writer == nullptr)
            return juce::Result::fail ("Cannot create a WAV writer for " + destination.getFullPathName());

        stream.release();   // the writer owns the stream now

        // The flush updates the WAV header; a failure of either step leaves before the commit.
        if (! writer->writeFromAudioSampleBuffer (take, 0, length) || ! writer->flush())
            return juce::Result::fail ("Writing the take to " + destination.getFullPathName() + " failed.");
    }

    if (const auto committed = file.commit(); committed.failed())
        return committed;

    // Set only after a successful commit, so on failure the caller's value is unchanged.
    written = destination;
    return juce::Result::ok();
}

void AudioRecorderModule::saveTake (const juce::File& target, std::function<void (juce::Result, juce::File)> onDone)
{
    if (recordingFlag.load())
    {
        // This call is synchronous, unlike the one after a write, so onDone can run before
        // saveTake() returns.
        onDone (juce::Result::fail ("The take is still being recorded."), {});
        return;
    }

    // A copy, so that a new take may start while this one is written.
    const int length = takeLength.load();
    auto copy = std::make_shared<juce::AudioBuffer<float>> (2, juce::jmax (1, length));
    for (int channel = 0; channel < 2; ++channel)
        copy->copyFrom (channel, 0, takeBuffer, channel, 0, length);

    const double rate = sampleRate;

    // The thread captures values and a shared copy but not the module, so the module may be
    // destroyed during the write. For the same reason onDone must not assume that the module still
    // exists when it runs.
    std::thread ([copy, length, rate, target, onDone]
    {
        juce::File written;
        const auto result = writeTake (*copy, length, rate, target, written);
        juce::MessageManager::callAsync ([onDone, result, written] { onDone (result, written); });
    }).detach();
}

void AudioRecorderModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    // A record button over a tape line.
    const float x = 25.0f, y = 40.0f;
    g.setColour (juce::Colours::red);
    g.fillEllipse (x + 16.0f, y + 8.0f, 32.0f, 32.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (x + 16.0f, y + 8.0f, 32.0f, 32.0f, 2.0f);
    g.fillRect (x + 4.0f, y + 52.0f, 56.0f, 2.0f);
}
