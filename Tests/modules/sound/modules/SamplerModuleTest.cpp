/*
 * Exercises the sampler module through its slots, gates, pitch rendering, recording and editor,
 * with files in a temporary home folder. Once a slot is selected and loaded, process() moves its
 * position on and fills the outputs. A pitch change takes two steps: process() notices it and
 * renderPendingPitches() completes the render. Recording runs from startRecording() through
 * process() calls to stopRecording(), which writes a WAV file and loads it into the selected slot.
 */
#include "modules/sound/ModuleTestSupport.h"
#include "modules/sound/SamplerModule.h"
#include "modules/sound/SoundTestSupport.h"
#include "ui/patch/SampleEditor.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
enum Pins { volumeIn = 0, leftOut, rightOut, gateIn, pitchIn, recordLeftIn, recordRightIn };

class SamplerModuleTest : public TemporaryHomeTest
{
protected:
    SamplerModuleTest()
    {
        module = std::make_unique<SamplerModule> (44100.0, 512, nullptr);
        module->configurePins();
    }

    // Writes a two-channel sine at half of full scale, a level the peak checks below rely on.
    juce::File tone (const juce::String& name, double rate, int frames, double frequency)
    {
        auto file = home().getChildFile (name);
        EXPECT_TRUE (soundtest::writeSineWav (file, rate, 2, frames, frequency));
        return file;
    }

    // Selecting comes first: a new module has no slot object at 63, for example, and getSlot()
    // returns null there.
    Sampler& load (int slot, const juce::File& file)
    {
        module->selectSample (slot);
        module->getSlot (slot)->loadSample (file);
        return *module->getSlot (slot);
    }

    // Looks in the folder itself, not in subfolders; a folder that does not exist gives an empty
    // list.
    juce::Array<juce::File> takes() const
    {
        return home().getChildFile (".Wirebank").findChildFiles (juce::File::findFiles, false, "*.wav");
    }

    std::unique_ptr<SamplerModule> module;
};
}

TEST_F (SamplerModuleTest, NewModuleHasAnEmptySlot64AndHoldsNoSampleMemory)
{
    EXPECT_EQ (module->getSelectedSlot(), 64);
    ASSERT_NE (module->getSlot (64), nullptr);
    EXPECT_EQ (module->getSlot (63), nullptr);
    EXPECT_EQ (module->getSlot (64)->getSampleBuffer().getNumSamples(), 0);
    EXPECT_EQ (soundtest::peakOf (soundtest::renderBlocks (*module, leftOut, 4)), 0.0f);
}

TEST_F (SamplerModuleTest, PlaysAtItsPitchAndAtTheRenderedPitch)
{
    struct Case { double fileRate; float pitch; double expected; };
    // The 48000 Hz file must still sound at 441 Hz. Played without rate conversion it would come
    // out at 441 x 44100 / 48000 = 405.2 Hz.
    const Case cases[] = { { 44100.0, 1.0f, 441.0 }, { 48000.0, 1.0f, 441.0 }, { 44100.0, 2.0f, 882.0 }, { 44100.0, 0.5f, 220.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " x" + juce::String (c.pitch));
        module = std::make_unique<SamplerModule> (44100.0, 512, nullptr);
        module->configurePins();
        load (64, tone ("tone.wav", c.fileRate, (int) c.fileRate * 2, 441.0));

        soundtest::ValueSource pitch;
        pitch.connectTo (*module, pitchIn);
        pitch.pin.value = c.pitch;
        // process() has to see the new pitch before renderPendingPitches() can complete it. That
        // block also moves the position on, and the gate sets it back to frame 0 for the
        // measurement.
        module->process();
        module->renderPendingPitches();
        soundtest::sendGate (*module, 64, 100);

        // 30 blocks are 15360 frames. The two-second file lasts well beyond that even at double
        // speed, so the tone does not run out.
        const auto left = soundtest::renderBlocks (*module, leftOut, 30);
        EXPECT_NEAR (soundtest::frequencyOf (left, 44100.0), c.expected, c.expected * 0.01);
        EXPECT_NEAR (soundtest::peakOf (left), 0.25f, 0.01f) << "half-level tone at the default volume 0.5";
    }
}

TEST_F (SamplerModuleTest, LoopPointsAndEnds)
{
    struct Case { bool loop; juce::int64 start, end; int blocks; juce::int64 expectedPosition; };
    // 20000 frames; positions after n blocks of 512.
    const Case cases[] = {
        { true, 1000, 5000, 10, 1000 + (10 * 512) % 4001 },    // 1000...5000 over and over
        { false, 0, 5000, 10, (10 * 512) % 5001 },           // from the end back to frame 0
        { false, 0, 30000, 50, 19999 },  // an end beyond the sample stops at its last frame
    };

    // Both ends of a range are played, so 1000...5000 holds 4001 frames: 5120 mod 4001 = 1119,
    // position 2119. The second case has 5001 frames and reaches 5120 - 5001 = 119. The third is
    // given 25600 frames of time and stops at 19999.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.loop ? "loop " : "once ") + juce::String (c.start) + "-" + juce::String (c.end));
        auto& slot = load (70, tone ("t.wav", 44100.0, 20000, 441.0));
        // Loading sets the end to the sample length, so the range has to be written after load().
        // Slot 70 is reused from case to case, which is why all four fields are set.
        slot.loop = c.loop;
        slot.start = c.start;
        slot.end = c.end;
        slot.position = c.start;

        for (int b = 0; b < c.blocks; ++b)
            module->process();
        EXPECT_EQ (slot.position.load(), c.expectedPosition);
    }
}

TEST_F (SamplerModuleTest, VolumesComeFromTheNoteDataAndGatesRestartTheirSlot)
{
    auto& slot = load (60, tone ("t.wav", 44100.0, 4410, 441.0));
    soundtest::ValueSource volumes;
    volumes.connectTo (*module, volumeIn);
    // Slot 60 takes its volume from entry 60 of the note data, in place of the default 0.5.
    volumes.pin.data[60] = 1.0f;

    soundtest::renderBlocks (*module, leftOut, 2);
    EXPECT_FLOAT_EQ (slot.volume.load(), 1.0f);
    EXPECT_EQ (slot.position.load(), 1024);

    soundtest::sendGate (*module, 60, 0);
    EXPECT_EQ (slot.position.load(), 1024) << "gate-offs change nothing";
    soundtest::sendGate (*module, 60, 90);
    EXPECT_EQ (slot.position.load(), 0);
    // The half-level tone at volume 1 peaks at 0.5. Four blocks need 2048 of the 4410 frames.
    EXPECT_NEAR (soundtest::peakOf (soundtest::renderBlocks (*module, leftOut, 4)), 0.5f, 0.01f);

    soundtest::sendGate (*module, 128, 100);
    soundtest::sendGate (*module, -5, 100);
    EXPECT_EQ (module->getSelectedSlot(), 60) << "notes outside 0...127 are ignored";
}

TEST_F (SamplerModuleTest, RecordedTakeIsWrittenAsAWavAndLoaded)
{
    Pin leftSource (Terminal::AUDIO), rightSource (Terminal::AUDIO);
    module->pins[recordLeftIn]->connections.push_back (&leftSource);
    module->pins[recordRightIn]->connections.push_back (&rightSource);

    const int blocks = 100;
    module->startRecording();
    EXPECT_TRUE (module->isRecording());
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The frame number runs on across blocks, so a lost or repeated block shows as a jump
            // in the sine. The constant on the right makes exchanged channels visible.
            const int frame = b * 512 + i;
            leftSource.buffer->setSample (0, i, 0.5f * (float) std::sin (frame * 0.01));
            rightSource.buffer->setSample (0, i, -0.25f);
        }
        module->process();
    }

    EXPECT_TRUE (module->stopRecording().wasOk());
    EXPECT_FALSE (module->isRecording());

    const auto files = takes();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (module->samplePaths[64], files[0].getFullPathName());

    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true argument has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (files[0].createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, blocks * 512);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);

    juce::AudioBuffer<float> take (2, blocks * 512);
    reader->read (&take, 0, blocks * 512, 0, true, true);
    // The first frame, one inside the second block and the last of 51200. A 16-bit step is 1 /
    // 32768 = 0.00003, so the tolerance leaves room for rounding.
    for (int frame : { 0, 777, 51199 })
    {
        EXPECT_NEAR (take.getSample (0, frame), 0.5f * (float) std::sin (frame * 0.01), 1.0e-4f);
        EXPECT_NEAR (take.getSample (1, frame), -0.25f, 1.0e-4f);
    }

    // The take lands in slot 64, the one selected in a new module, and needs no further load.
    auto* slot = module->getSlot (64);
    EXPECT_EQ (slot->length.load(), blocks * 512);
    EXPECT_TRUE (slot->loaded.load());

    // A second take never replaces the first.
    const auto firstSize = files[0].getSize();
    // One block makes a second, shorter take. The unchanged size of the first file shows that it
    // was neither overwritten nor extended.
    module->startRecording();
    module->process();
    EXPECT_TRUE (module->stopRecording().wasOk());
    EXPECT_EQ (takes().size(), 2);
    EXPECT_TRUE (files[0].existsAsFile());
    EXPECT_EQ (files[0].getSize(), firstSize);
}

TEST_F (SamplerModuleTest, AFailedWriteIsReportedAndStoresNoPath)
{
    // A plain file with the folder's name keeps the folder from being created, which makes the
    // write fail.
    home().getChildFile (".Wirebank").replaceWithText ("a file where the folder should be");
    module->startRecording();
    module->process();

    const auto result = module->stopRecording();
    // The failure is returned and also kept for getLastRecordingResult(). The path stays empty, so
    // the slot does not name a file that was not written.
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (module->getLastRecordingResult().failed());
    EXPECT_TRUE (module->samplePaths[64].isEmpty());
    EXPECT_TRUE (module->stopRecording().wasOk()) << "no recording running: nothing happens";
}

TEST_F (SamplerModuleTest, ReplacingASampleWhilePlayingIsSafe)
{
    const juce::File files[] = { tone ("a.wav", 44100.0, 40000, 441.0), tone ("b.wav", 48000.0, 300, 441.0) };
    load (64, files[0]);
    module->getSlot (64)->loop = true;
    // An end far past the 40000 frames means that playback starts out with just the sample length
    // to stop it.
    module->getSlot (64)->end = 1000000;

    soundtest::ValueSource pitch;
    pitch.connectTo (*module, pitchIn);

    std::atomic<bool> stop { false };
    std::atomic<float> loudest { 0.0f };
    std::thread audio ([&] {
        for (int block = 0; ! stop; ++block)
        {
            // The pitch moves between 1.5 and 1.0, so requests keep arriving while the other
            // thread reloads.
            pitch.pin.value = block % 7 == 0 ? 1.5f : 1.0f;
            module->process();
            // One thread writes loudest, so the separate load and store cannot lose a larger
            // value. The pointer pair spans the 512 samples just rendered.
            loudest = std::max (loudest.load(), soundtest::peakOf ({ module->pins[leftOut]->buffer->getReadPointer (0),
                                                                      module->pins[leftOut]->buffer->getReadPointer (0) + 512 }));
        }
    });

    for (int i = 0; i < 30; ++i)
    {
        module->getSlot (64)->loadSample (files[i % 2]);
        module->renderPendingPitches();
    }

    // The audio loop ends on this flag alone, so it must be set before join().
    stop = true;
    audio.join();
    EXPECT_LE (loudest.load(), 0.26f) << "only frames of live samples were played";
}

TEST_F (SamplerModuleTest, EditorSelectsSlotsFromNotesAndLoadsFilesIntoThem)
{
    auto* editor = module->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 400);

    editor->selectNote (7);
    EXPECT_EQ (module->getSelectedSlot(), 64) << "notes below 8 are ignored";
    // The keyboard state calls its listeners within noteOn(), so the selection has changed when
    // the call returns.
    editor->getKeyboardState().noteOn (1, 48, 1.0f);
    EXPECT_EQ (module->getSelectedSlot(), 48);

    const auto missing = home().getChildFile ("missing.wav");
    // A failed load leaves the slot as it was, here with length 0 and no path.
    EXPECT_TRUE (editor->loadFile (missing).failed());
    EXPECT_EQ (module->getSlot (48)->length.load(), 0);
    EXPECT_TRUE (module->samplePaths[48].isEmpty());

    const auto file = tone ("kick.wav", 44100.0, 3000, 441.0);
    EXPECT_TRUE (editor->loadFile (file).wasOk());
    EXPECT_EQ (module->samplePaths[48], file.getFullPathName());
    EXPECT_EQ (module->getSlot (48)->length.load(), 3000);
    EXPECT_EQ (editor->getWaveformView().getNumFramesShown(), 3000);

    editor->selectNote (50);
    EXPECT_EQ (editor->getWaveformView().getNumFramesShown(), 0) << "an empty slot shows no waveform";
}
