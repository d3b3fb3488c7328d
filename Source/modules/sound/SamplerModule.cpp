/*
 * Plays one sample slot per note, mixes the slots into a stereo pair and records two audio inputs
 * into a ring that can be saved and loaded into the selected slot. A gate-on selects a slot and
 * flags a restart; process() then forwards pitch and volumes, mixes, and records. Pitch changes
 * are only requested there, and the render thread's client carries them out. Slots become visible
 * to the other threads through a pointer that selectSample() stores once they are prepared. A
 * count of active writers lets stopRecording() wait until the ring is at rest before reading it.
 */
#include "modules/sound/SamplerModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "project/AtomicFileWriter.h"
#include "project/AudioManager.h"
#include "ui/patch/SampleEditor.h"
#include "ui/patch/SamplePropertiesPanel.h"

#include <limits>
#include <thread>

namespace
{
// A null argument selects the formats of the shared AudioManager.
juce::AudioFormatManager& formatsOrShared (juce::AudioFormatManager* formats)
{
    return formats != nullptr ? *formats : *AudioManager::getInstance()->getFormatManager();
}
}

SamplerModule::SamplerModule (double sampleRateToUse, int bufferSizeToUse, juce::AudioFormatManager* formats)
    : formatManager (formats)
{
    // Every slot's Sampler exists from here on and is only published on first
    // selection, so selecting on the audio thread never allocates. An empty
    // Sampler holds no sample memory.
    for (auto& sampler : slotPool)
        sampler = std::make_unique<Sampler> ((float) sampleRateToUse, bufferSizeToUse);

    // The cache is created before the thumbnail and destroyed after it, because the thumbnail
    // keeps a reference to it.
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (128);
    thumbnail = std::make_unique<juce::AudioThumbnail> (juce::jmax (1, bufferSizeToUse), formatsOrShared (formats), *thumbnailCache);
    recordBuffer.setSize (2, recordBufferFrames);
    recordBuffer.clear();

    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 256, 140, "Sampler");
    PrefabSetup::labelAtTopLeft (*this);

    // Needs the thumbnail made above, since selecting on the message thread redraws it at once.
    // From here on one slot is published and selected.
    selectSample (64);
    editor = std::make_unique<SampleEditor> (this);
    // Registered last, because the render thread may call in as soon as it knows the client.
    renderThread->addTimeSliceClient (&pitchRenderer);
}

SamplerModule::~SamplerModule()
{
    // Removing the client waits for a slice in progress, so no render touches the slots during
    // teardown. The pending waveform update is cancelled before the thumbnail it would redraw is
    // released.
    renderThread->removeTimeSliceClient (&pitchRenderer);
    waveformRefresher.cancelPendingUpdate();
    stopTimer();
    editor.reset();
    thumbnail.reset();
    thumbnailCache.reset();
}

void SamplerModule::configurePins()
{
    // process() and recordBlock() address the pins by position, so this order is fixed: 0 volumes,
    // 1 and 2 outputs, 3 gates, 4 pitch, 5 and 6 recording inputs.
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "A", {}, this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "L", {}, this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "R", {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::EVENT, "E", {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "P", {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "L", {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "R", {}, this));
}

void SamplerModule::setSampleRate (float rate)
{
    Module::setSampleRate (rate);
}

void SamplerModule::setBuffersize (int size)
{
    Module::setBuffersize (size);
}

// Makes a slot current and publishes it on first use. An invalid number leaves the selection as it
// is. Slots never selected stay null here, and the mixing and rendering loops skip them.
void SamplerModule::selectSample (int slot)
{
    if (! Pin::isValidNote (slot))
        return;

    selectedSlot = slot;

    if (slots[(size_t) slot].load() == nullptr)
    {
        // Prepared and given its volume before the store, because other threads may use the slot
        // as soon as the pointer is visible.
        auto* sampler = slotPool[(size_t) slot].get();
        sampler->prepare ((float) sampleRate, bufferSize);
        sampler->volume = 0.5f;
        slots[(size_t) slot].store (sampler);
    }

    // The thumbnail and the repaint belong to the message thread, so other threads only post an
    // update. The first test avoids creating a message manager where none exists.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
        showSelectedWaveform();
    else
        waveformRefresher.triggerAsyncUpdate();
}

void SamplerModule::showSelectedWaveform()
{
    // Reset even when the slot is empty, so the previous slot's waveform disappears.
    thumbnail->reset (2, sampleRate, 0);

    if (auto* slot = getSlot (selectedSlot); slot != nullptr && slot->loaded)
    {
        const auto& buffer = slot->getSampleBuffer();
        // The smaller count keeps the block inside the buffer: 48000 frames held with a length of
        // 44100 draw 44100.
        const auto frames = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), slot->length.load());
        if (frames > 0)
            thumbnail->addBlock (0, buffer, 0, frames);
    }

    repaint();
}

void SamplerModule::eventReceived (Event* event)
{
    // Owned before the checks, so ignored events are freed too.
    std::unique_ptr<Event> owned (event);

    // Gate-offs are dropped here, so releasing a note does not stop its slot.
    if (event == nullptr || event->type != Event::GATE || event->value <= 0 || ! Pin::isValidNote (event->note))
        return;

    selectSample (event->note);

    if (auto* slot = getSlot (event->note))
    {
        slot->position = slot->start.load();
        // A block already in playSlots() writes its own position back when it ends and would
        // overwrite the one set above; the flag makes the next block start over.
        restartPending[(size_t) event->note] = true;
    }
}

void SamplerModule::renderPendingPitches()
{
    for (auto& slot : slots)
        if (auto* sampler = slot.load())
            sampler->renderRequestedPitch();
}

int SamplerModule::PitchRenderer::useTimeSlice()
{
    module.renderPendingPitches();
    // Asks for the next slice in about 5 ms, so an idle render thread picks up a pitch request
    // soon after it is made.
    return 5;
}

void SamplerModule::process()
{
    if (pins.size() < 7)
        return;

    // Only the selected slot follows P. The request leaves the costly rendering to the render
    // thread.
    float pitch = 1.0f;
    if (SoundPins::readValue (pins[4], pitch))
        if (auto* slot = getSlot (selectedSlot))
            slot->requestPitch (pitch);

    // One cable carries a level for each note: data[60] becomes the volume of slot 60, if that
    // slot is published.
    if (auto* volumes = SoundPins::singleSource (pins[0]))
        for (int note = 0; note < numSlots; ++note)
            if (auto* slot = slots[(size_t) note].load())
                slot->volume = volumes->data[note];

    auto* leftBuffer = pins[1]->buffer.get();
    auto* rightBuffer = pins[2]->buffer.get();
    if (leftBuffer == nullptr || leftBuffer->getNumChannels() < 1 || bufferSize <= 0)
        return;

    // Both channels share the smaller count, so 512 frames left and 256 right play 256. Without a
    // right buffer the block ends here, before anything is recorded.
    const int frames = rightBuffer != nullptr && rightBuffer->getNumChannels() > 0
                           ? juce::jmin (SoundPins::framesFor (pins[1], bufferSize), SoundPins::framesFor (pins[2], bufferSize))
                           : 0;
    if (frames <= 0)
        return;

    float* left = leftBuffer->getWritePointer (0);
    float* right = rightBuffer->getWritePointer (0);
    // playSlots() adds to what is there, so the buffers must start at zero.
    juce::FloatVectorOperations::clear (left, frames);
    juce::FloatVectorOperations::clear (right, frames);
    playSlots (left, right, frames);
    leftBuffer->setNotClear();
    rightBuffer->setNotClear();

    recordBlock (frames);
}

// Adds the published slots to both channels. Points, loop flag and volume are copied once per
// slot, so an edit made during a block is heard from the next one; the position is worked on
// locally and written back at the end.
void SamplerModule::playSlots (float* left, float* right, int frames)
{
    for (int note = 0; note < numSlots; ++note)
    {
        auto* slot = slots[(size_t) note].load();
        if (slot == nullptr)
            continue;

        // Reading and clearing in one step means a gate that arrives just afterwards stays pending
        // for the next block.
        if (restartPending[(size_t) note].exchange (false))
            slot->position = slot->start.load();

        const juce::int64 length = slot->length;
        if (length <= 0)
            continue;

        // Reads stay inside the frames the Reader holds, whatever the stored points say.
        const Sampler::Reader reader (*slot);
        const juce::int64 last = length - 1;
        const juce::int64 start = slot->start;
        const juce::int64 end = slot->end;
        const bool loop = slot->loop;
        const float volume = slot->volume;
        juce::int64 position = slot->position;

        for (int f = 0; f < frames; ++f)
        {
            float l = 0.0f, r = 0.0f;
            // A one-shot falls silent on reaching last: with length 100 and an end of 99 or more,
            // frame 98 is the final one heard and the position rests at 99.
            if ((loop || position < last) && reader.readFrame (position, l, r))
            {
                left[f] += l * volume;
                right[f] += r * volume;
            }

            if (loop)
            {
                // The end frame is played too: start 10 and end 20 in a longer sample give frames
                // 10 to 20, then 10 again.
                position = position < last && position < end ? position + 1 : start;
            }
            else if (position < last)
            {
                if (position < end)
                {
                    ++position;
                }
                else
                {
                    slot->playing = false;
                    position = 0;
                }
            }
        }

        slot->position = position;
    }
}

void SamplerModule::recordBlock (int frames)
{
    // Counted before the flag is tested. stopRecording() clears the flag and then waits for zero,
    // so it cannot miss a block that still saw recording set.
    activeRecordWriters.fetch_add (1);

    if (recording)
    {
        auto* leftSource = SoundPins::singleSource (pins[5]);
        auto* rightSource = SoundPins::singleSource (pins[6]);
        const auto inputFrames = [frames] (Pin* source) { return source != nullptr && source->buffer != nullptr ? juce::jmin (frames, source->buffer->getNumSamples()) : 0; };
        const int leftFrames = inputFrames (leftSource);
        const int rightFrames = inputFrames (rightSource);
        int writePosition = recordPosition;

        // The position advances even where an input has no frame to give, which keeps left and
        // right aligned in time.
        for (int f = 0; f < frames; ++f)
        {
            if (f < leftFrames)
                recordBuffer.setSample (0, writePosition, leftSource->buffer->getSample (0, f));
            if (f < rightFrames)
                recordBuffer.setSample (1, writePosition, rightSource->buffer->getSample (0, f));

            writePosition = (writePosition + 1) % recordBufferFrames;
        }

        recordPosition = writePosition;
        // Added in 64 bits and capped, so a very long recording cannot overflow the int. A count
        // above the ring's size later tells writeTake() that the ring has wrapped.
        recordedCount = (int) juce::jmin ((juce::int64) recordedCount.load() + frames, (juce::int64) std::numeric_limits<int>::max());
    }

    activeRecordWriters.fetch_sub (1);
}

void SamplerModule::startRecording()
{
    if (recording)
        return;

    if (auto* slot = getSlot (selectedSlot))
    {
        slot->clearSample();
        recordBuffer.clear();
        recordPosition = 0;
        recordedCount = 0;
        // Set last, so the audio thread finds the ring cleared and both counters at zero.
        recording = true;
    }

    if (editor != nullptr)
        editor->getPropertiesPanel().startRecording();
}

// Saves the ring as a 16-bit stereo WAV file. Once the folder exists, target names the chosen file
// even if a later step fails.
juce::Result SamplerModule::writeTake (int frames, juce::File& target)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank");
    if (! folder.createDirectory())
        return juce::Result::fail ("Could not create the folder " + folder.getFullPathName());

    // Named after the millisecond counter; a name already taken gets a suffix.
    target = folder.getNonexistentChildFile (juce::String (juce::Time::getMillisecondCounter()), ".wav", false);
    juce::Logger::writeToLog ("wrote file " + target.getFullPathName());

    wirebank::AtomicFileWriter file (target);
    auto stream = file.createStream();
    if (stream == nullptr)
        return file.getOpenResult();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("Could not create a WAV writer for " + target.getFullPathName());

    // The writer owns the stream from here. Released only after the null check, because a failed
    // creation leaves the stream with the caller.
    stream.release();

    // Oldest frame first: after a wrap of the ring the take starts at the write position.
    const int oldest = recordedCount > recordBufferFrames ? recordPosition.load() : 0;
    // At most two runs are written. With a ring of 1000 frames, all of them wanted and the oldest
    // at 300, frames 300 to 999 go first, then 0 to 299.
    const int firstPart = juce::jmin (frames, recordBufferFrames - oldest);
    bool written = writer->writeFromAudioSampleBuffer (recordBuffer, oldest, firstPart);
    if (frames > firstPart)
        written = written && writer->writeFromAudioSampleBuffer (recordBuffer, 0, frames - firstPart);

    writer.reset();  // writes the header and hands the stream back

    if (! written)
        return juce::Result::fail ("Could not write " + target.getFullPathName());

    // Reached only when both runs were written, so an incomplete take is not committed.
    return file.commit();
}

juce::Result SamplerModule::stopRecording()
{
    if (! recording)
        return juce::Result::ok();

    // Cleared before the wait, so later blocks skip the ring and the count can fall to zero.
    recording = false;

    // The audio thread may be inside a block that saw recording still set.
    while (activeRecordWriters.load() != 0)
        std::this_thread::yield();

    juce::Logger::writeToLog ("Recorded " + juce::String (recordedCount.load()) + " samples.");

    // After a wrap only the newest recordBufferFrames frames exist, whatever the count says.
    const int frames = juce::jmin (recordedCount.load(), recordBufferFrames);
    // Read once, because a gate may change the selection while the file is written; path and
    // sample must go to the same slot.
    const int slotNumber = selectedSlot;
    juce::File take;
    auto result = writeTake (frames, take);

    if (result.wasOk())
    {
        samplePaths[(size_t) slotNumber] = take.getFullPathName();

        if (auto* slot = getSlot (slotNumber))
        {
            try
            {
                slot->loadSample (take);
            }
            catch (const std::exception& e)
            {
                result = juce::Result::fail (e.what());
            }

            // Selecting the slot again redraws the waveform from the new take.
            if (slot->loaded)
                selectSample (slotNumber);
        }
    }

    if (result.failed())
        juce::Logger::writeToLog ("Recording not saved: " + result.getErrorMessage());

    lastRecordingResult = result;

    // Told after a failure as well, since the recording is over either way.
    if (editor != nullptr)
        editor->getPropertiesPanel().stopRecording();

    return result;
}

void SamplerModule::timerCallback()
{
    // The length test prevents a division by zero; without a length the marker stays put. Position
    // 22050 in a length of 44100 gives x = 70.
    if (auto* slot = getSlot (selectedSlot); slot != nullptr && slot->length > 0)
        markerX = 20.0f + (float) recordPosition.load() * (100.0f / (float) slot->length.load());

    repaint();
}

void SamplerModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    const juce::Rectangle<int> area (20, 20, 220, 100);
    g.setColour (juce::Colours::black);
    g.fillRect (area);

    const auto* slot = getSlot (selectedSlot);
    // Stays 0 without a slot or a rate, which leaves just the black box and the marker line.
    const double seconds = slot != nullptr && sampleRate > 0.0 ? (double) slot->length.load() / sampleRate : 0.0;
    g.setColour (juce::Colours::orange);
    if (seconds > 0.0)
        thumbnail->drawChannels (g, area, 0.0, seconds, 1.0f);

    g.setColour (juce::Colours::white);
    g.drawVerticalLine ((int) markerX, 20.0f, 120.0f);
}
