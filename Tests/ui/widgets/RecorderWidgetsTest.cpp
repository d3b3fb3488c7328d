/*
 * Drives the recorder panel and its thumbnail view against a real recorder module and checks
 * button texts, transport states, saved WAV files and change messages. Audio enters through two
 * source pins, one block per process() call, and the finished take is read back as a frame count
 * in the thumbnail or as a file on disk. Save results and change messages are waited for by
 * running the JUCE message loop before the assertions.
 */
#include "engine/AudioRecorderModule.h"
#include "ui/widgets/AudioRecorderPanel.h"
#include "ui/widgets/AudioThumbnailComponent.h"

#include "engine/mixer/MixerTestSupport.h"
#include "WidgetTestSupport.h"
#include "Support/ChangeCounter.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
    // Frames handled by one process() call, so the ten blocks used below make a take of 10 * 100 =
    // 1000 frames.
    constexpr int blockSize = 100;

    struct RecorderUnderTest
    {
        RecorderUnderTest()
        {
            module.configurePins();
            left.connectTo (module, 0);
            right.connectTo (module, 1);
        }

        // Refills both sources before each process() call. It does not start the transport, so the
        // caller must have switched recording on for the blocks to end up in a take.
        void recordBlocks (int blocks)
        {
            for (int i = 0; i < blocks; ++i)
            {
                left.fill (0.5f);
                right.fill (-0.25f);
                module.process();
            }
        }

        AudioRecorderModule module { 48000.0, blockSize, nullptr, 48000 };
        SourcePin left, right;
        // Declared after the module because it is built from a reference to it; members are
        // destroyed in reverse, so the panel also goes first.
        AudioRecorderPanel panel { module };
    };

    // The reader takes ownership of the released stream, and the true argument deletes the stream
    // if it cannot be opened as WAV. The result is null in that case, so callers check it before
    // use.
    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }
}

TEST (AudioThumbnailComponent, DrawsThePlayLineAcrossTheWholeBuffer)
{
    AudioThumbnailComponent view (512, 44100.0f);
    EXPECT_EQ (view.getWidth(), 600);
    EXPECT_EQ (view.getPositionLineX (600), -1) << "no buffer, no line";

    const auto empty = view.createComponentSnapshot (view.getLocalBounds(), false);
    EXPECT_EQ (empty.getPixelAt (300, 100), juce::Colours::black);
    EXPECT_EQ (empty.getPixelAt (0, 100), juce::Colours::orange) << "orange outline";

    juce::AudioBuffer<float> second (2, 44100);
    second.clear();
    // The view is given a plain pointer to a buffer on this test's stack and does not own it. With
    // 44100 frames over 600 pixels, position 22050 lands on 22050 / 44100 * 600 = 300.
    view.setSampleBuffer (&second);
    view.setCurrentPosition (22050);
    EXPECT_EQ (view.getNumFramesShown(), 44100);
    EXPECT_EQ (view.getPositionLineX (600), 300);

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (300, 100), juce::Colours::white);

    // Detaching brings back the -1 of a view without a buffer, and does so before the local buffer
    // goes out of scope.
    view.setSampleBuffer (nullptr);
    EXPECT_EQ (view.getPositionLineX (600), -1);
}

TEST (AudioThumbnailComponent, PositionsFromAnotherThreadAreStoredAndRepaintsCoalesced)
{
    AudioThumbnailComponent view (512, 44100.0f);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    view.setSampleBuffer (&buffer);

    std::thread audio ([&view]
    {
        // The last pass has i = 99999, and 99999 % 1000 = 999 is the position that must remain.
        for (int i = 0; i < 100000; ++i)
            view.setCurrentPosition (i % 1000);
    });
    // Joining first means the last position has been written before the message loop runs and the
    // value is read.
    audio.join();
    pump();

    EXPECT_EQ (view.getCurrentPosition(), 999);
}

TEST (AudioRecorderPanel, RecordAndPlayButtonsFollowTheTransport)
{
    RecorderUnderTest r;

    r.panel.toggleRecording();
    EXPECT_EQ (r.module.getTransportState(), AudioRecorderModule::recording);
    EXPECT_EQ (r.panel.recordButton.getButtonText(), "Stop recording");

    r.panel.toggleRecording();
    EXPECT_EQ (r.module.getTransportState(), AudioRecorderModule::idle);
    EXPECT_EQ (r.panel.recordButton.getButtonText(), "Start recording");

    // Pressing play during a recording only stops it, so it takes a second press to start
    // playback. Record during playback behaves the same way and ends in idle, not in recording.
    r.panel.toggleRecording();
    r.panel.togglePlayback();
    EXPECT_EQ (r.module.getTransportState(), AudioRecorderModule::idle) << "Play while recording stops";
    EXPECT_EQ (r.panel.playButton.getButtonText(), "Start playback");

    r.panel.togglePlayback();
    EXPECT_EQ (r.module.getTransportState(), AudioRecorderModule::playing);
    EXPECT_EQ (r.panel.playButton.getButtonText(), "Stop playback");

    r.panel.toggleRecording();
    EXPECT_EQ (r.module.getTransportState(), AudioRecorderModule::idle) << "Record while playing stops";
}

TEST (AudioRecorderPanel, ATriggeredRecordingShowsOnTheButtonAndTheTakeAfterwards)
{
    RecorderUnderTest r;

    // Toggled on the module, past the panel, so the button text can only follow once
    // refreshFromModule() has read the state.
    r.module.toggleRecording();
    r.panel.refreshFromModule();
    EXPECT_EQ (r.panel.recordButton.getButtonText(), "Stop recording");

    r.recordBlocks (10);
    r.module.toggleRecording();
    r.panel.refreshFromModule();

    EXPECT_EQ (r.panel.recordButton.getButtonText(), "Start recording");
    EXPECT_EQ (r.panel.thumbnailView.getNumFramesShown(), 1000) << "the take's recorded length";
}

TEST (AudioRecorderPanel, SavesTheTakeAsA16BitStereoWavOfItsLength)
{
    RecorderUnderTest r;
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    // Saves and waits for the callback. The callback writes to this lambda's locals by reference,
    // so the message loop has to run here, while they still exist.
    const auto save = [&r] (const juce::File& target)
    {
        bool done = false;
        juce::Result outcome = juce::Result::ok();
        juce::File written;
        r.panel.saveTakeTo (target, [&] (juce::Result result, juce::File file) { done = true; outcome = result; written = file; });
        EXPECT_TRUE (pumpUntil ([&done] { return done; }));
        return std::make_pair (outcome, written);
    };

    // Saved before anything is recorded: an empty take must still give a readable WAV file, with a
    // length of 0.
    const auto [emptyResult, emptyFile] = save (folder.getFile().getChildFile ("empty.wav"));
    ASSERT_TRUE (emptyResult.wasOk()) << emptyResult.getErrorMessage();
    auto emptyReader = readWav (emptyFile);
    ASSERT_NE (emptyReader, nullptr) << "a valid file without frames";
    EXPECT_EQ (emptyReader->lengthInSamples, 0);

    r.panel.toggleRecording();
    r.recordBlocks (10);
    r.panel.toggleRecording();

    const auto [result, file] = save (folder.getFile().getChildFile ("take.wav"));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    auto reader = readWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
}

TEST (AudioRecorderPanel, AFailedSaveIsReportedNotSwallowed)
{
    RecorderUnderTest r;
    juce::StringArray reported;
    r.panel.onSaveFailed = [&reported] (const juce::String& why) { reported.add (why); };

    // A folder cannot be created below a plain file.
    const juce::TemporaryFile blocker;
    // TemporaryFile only chooses a name, so the file has to be created before it can stand in the
    // way of a folder.
    ASSERT_TRUE (blocker.getFile().create().wasOk());

    bool done = false;
    r.panel.saveTakeTo (blocker.getFile().getChildFile ("take.wav"), [&done] (juce::Result result, juce::File)
    {
        EXPECT_TRUE (result.failed());
        done = true;
    });

    ASSERT_TRUE (pumpUntil ([&done] { return done; }));
    // The failure is reported twice over: as a failed result to the callback and as exactly one
    // message to onSaveFailed.
    ASSERT_EQ (reported.size(), 1);
    EXPECT_TRUE (reported[0].isNotEmpty());
}

TEST (AudioRecorderPanel, GainChangesSendNoChangeMessage)
{
    RecorderUnderTest r;
    // Delivers whatever building the panel may have queued, so that the counter starts from
    // silence.
    pump();
    ChangeCounter counter;
    r.panel.addChangeListener (&counter);

    // The synchronous notification applies the gain before process() runs, so an input of 1.0 is
    // metered as 1.0 * 0.5 = 0.5.
    r.panel.gainSlider.setValue (0.5, juce::sendNotificationSync);
    r.left.fill (1.0f);
    r.right.fill (1.0f);
    r.module.process();
    pump();

    EXPECT_FLOAT_EQ (r.module.getLeftLevel(), 0.5f) << "the module meters with the new gain";
    EXPECT_EQ (counter.count, 0);

    // The counterpart to the gain: the monitor switch does send a message, which also shows that
    // the counter is really listening.
    r.panel.monitorButton.setToggleState (true, juce::sendNotificationSync);
    pump();
    EXPECT_EQ (counter.count, 1);
    // The counter is destroyed before the panel, so it must be unregistered while both exist.
    r.panel.removeChangeListener (&counter);
}
