#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/BounceThread.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;

/** An arrangement with one audio track playing a 441 Hz sine into the
    patch's first audio output, and the engine whose mix the export uses. */
class BounceThreadTest : public TemporaryHomeTest
{
public:
    BounceThreadTest()
    {
        editor.mixerPanel = std::make_shared<MixerPanel>();
        PrefabFactory::getInstance()->trackNavigator = &navigator;
        navigator.patchEditor = &editor;
        Settings::getInstance().newTrackOutputType = 0;
        Project::getInstance()->getUndoManager()->clearUndoHistory();
        Project::getInstance()->bufferSize = 128;

        engine.patchEditor = &editor;
        engine.mixerPanel = editor.mixerPanel;
        engine.arrangement = &navigator;
        engine.sampleRate = rate;

        add = std::make_unique<AddTrackAction> (&editor, &navigator, AddTrackAction::Audio, juce::String(), juce::File());
        EXPECT_TRUE (add->perform());
        track = add->getTrack();

        juce::AudioBuffer<float> sine (1, (int) rate);

        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / rate));

        track->addRegion (&sine, rate, 0, sine.getNumSamples());

        auto* mixer = Mixer::getInstance();
        outputChannel = mixer->outputs.empty() ? nullptr : mixer->outputs.front();

        if (outputChannel != nullptr)
        {
            outputChannel->volume = 1.0;
            outputChannel->pan = 0.5;
            outputChannel->mute = false;
        }

        if (auto* master = mixer->masterChannel)
        {
            master->volume = 1.0;
            master->pan = 0.0;
            master->mute = false;
        }

        folder = home().getChildFile ("exports");
        folder.createDirectory();
    }

    ~BounceThreadTest() override
    {
        add.reset();   // done: the patch keeps what it made
        PrefabFactory::getInstance()->trackNavigator = nullptr;
    }

    OfflineRenderer::Setup setup() { return { &engine, &editor, &navigator, editor.mixerPanel.get() }; }

    juce::Result exportWith (BounceThread::Options options)
    {
        BounceThread thread (setup(), std::move (options), [this] (float p) { lastProgress = p; });
        thread.run();
        return thread.getOutcome();
    }

    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    static juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&audio, 0, (int) reader.lengthInSamples, 0, true, true);
        return audio;
    }

    SynthEditor editor { rate, 128 };
    TrackNavigator navigator;
    AudioEngine engine;
    std::unique_ptr<AddTrackAction> add;
    Track* track = nullptr;
    Mixer::Channel* outputChannel = nullptr;
    juce::File folder;
    float lastProgress = -1.0f;
};
} // namespace

TEST_F (BounceThreadTest, WritesWavOggAndMp3AtTheChosenRateAndDepth)
{
    ASSERT_NE (outputChannel, nullptr);
    BounceThread::Options options;
    options.file = folder.getChildFile ("mix.wav");
    options.seconds = 1.0;
    options.exportOgg = true;
    options.exportMp3 = true;
    options.fileRate = 48000.0;
    options.bitDepth = 24;

    const auto outcome = exportWith (options);
    EXPECT_TRUE (outcome.wasOk()) << outcome.getErrorMessage();
    EXPECT_EQ (lastProgress, 1.0f);
    EXPECT_TRUE (engine.engineRunning.load());
    EXPECT_FALSE (engine.bounce.load());

    auto wav = open (options.file);
    ASSERT_NE (wav, nullptr);
    EXPECT_EQ (wav->sampleRate, 48000.0);
    EXPECT_EQ (wav->bitsPerSample, 24u);
    EXPECT_EQ (wav->numChannels, 2u);
    EXPECT_EQ (wav->lengthInSamples, 48000);

    // The output's pan reaches the file through the exact constant-power gains.
    const auto audio = readAll (*wav);
    const float left = audio.getRMSLevel (0, 4800, 38400), right = audio.getRMSLevel (1, 4800, 38400);
    ASSERT_GT (left, 0.05f);
    EXPECT_NEAR (right / left, (float) std::tan (1.5 * juce::MathConstants<double>::pi / 4.0), 2.0e-3f);

    // Pitch kept across the rate change: 441 Hz is 48000 / 441 frames per period, counted by upward zero crossings.
    int crossings = 0;

    for (int i = 4801; i < 43200; ++i)
        crossings += audio.getSample (0, i - 1) < 0.0f && audio.getSample (0, i) >= 0.0f ? 1 : 0;

    EXPECT_NEAR (crossings, 441 * 0.8, 2);

    auto ogg = open (options.file.withFileExtension ("ogg"));
    ASSERT_NE (ogg, nullptr);
    EXPECT_EQ (ogg->sampleRate, 48000.0);
    EXPECT_NEAR ((double) ogg->lengthInSamples, 48000.0, 2048.0);

    const auto mp3 = options.file.withFileExtension ("mp3");
    ASSERT_TRUE (mp3.existsAsFile());
    EXPECT_GT (mp3.getSize(), 1000);
}

TEST_F (BounceThreadTest, TheMarkerRangeAndSixteenBitsAreHonoured)
{
    navigator.setLoop (true, 11025, 33075);
    BounceThread::Options options;
    options.file = folder.getChildFile ("range.wav");
    options.seconds = 5.0;
    options.useMarkerRange = true;

    ASSERT_TRUE (exportWith (options).wasOk());
    auto wav = open (options.file);
    ASSERT_NE (wav, nullptr);
    EXPECT_EQ (wav->bitsPerSample, 16u);
    EXPECT_EQ (wav->sampleRate, rate);
    EXPECT_EQ (wav->lengthInSamples, 22050);

    options.useMarkerRange = false;
    ASSERT_TRUE (exportWith (options).wasOk());
    EXPECT_EQ (open (options.file)->lengthInSamples, 5 * 44100);
    EXPECT_EQ (navigator.getSamplePosition(), 0);
}

TEST_F (BounceThreadTest, FailuresAreReportedWithTheirFile)
{
    struct Case
    {
        const char* name;
        std::function<void (BounceThread::Options&)> set;
        juce::String expected;
        bool wavWritten;
    };

    const auto blocker = folder.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    const auto slowEncoder = folder.getChildFile ("slow-lame");
    slowEncoder.replaceWithText ("#!/bin/sh\nexec sleep 30\n", false, false, "\n");
    slowEncoder.setExecutePermission (true);

    const Case cases[] = {
        { "unwritable folder", [&] (auto& o) { o.file = blocker.getChildFile ("mix.wav"); }, "WAV-Export", false },
        { "missing encoder", [&] (auto& o) { o.exportMp3 = true; o.encoder = "/nonexistent/lame"; }, "apt install lame", true },
        { "encoder timed out", [&] (auto& o) { o.exportMp3 = true; o.encoder = slowEncoder.getFullPathName(); o.encoderTimeoutMs = 300; },
          "wurde beendet", true },
        { "too long for memory", [&] (auto& o) { o.seconds = 1.0e9; }, "too long", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BounceThread::Options options;
        options.file = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".wav");
        options.seconds = 0.2;
        c.set (options);

        const auto started = juce::Time::getMillisecondCounter();
        const auto outcome = exportWith (options);
        EXPECT_TRUE (outcome.failed());
        EXPECT_TRUE (outcome.getErrorMessage().contains (c.expected)) << outcome.getErrorMessage();
        EXPECT_EQ (options.file.existsAsFile(), c.wavWritten);
        EXPECT_FALSE (options.file.withFileExtension ("mp3").existsAsFile());
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);
        EXPECT_TRUE (engine.engineRunning.load());
    }
}

TEST_F (BounceThreadTest, AStoppedExportSaysSoAndWritesNoFile)
{
    BounceThread::Options options;
    options.file = folder.getChildFile ("stopped.wav");
    options.seconds = 300.0;
    std::atomic<float> progress { 0.0f };
    BounceThread thread (setup(), options, [&progress] (float p) { progress = p; });
    thread.startThread();

    while (progress.load() < 0.001f && thread.isThreadRunning())
        juce::Thread::sleep (5);

    thread.signalThreadShouldExit();
    ASSERT_TRUE (thread.waitForThreadToExit (20000));
    EXPECT_TRUE (thread.getOutcome().failed());
    EXPECT_TRUE (thread.getOutcome().getErrorMessage().contains ("stopped"));
    EXPECT_FALSE (options.file.existsAsFile());
}

TEST (BounceRateConversion, KeepsLengthInTimeAndPitch)
{
    juce::AudioBuffer<float> tone (1, 44100);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));

    const auto converted = BounceThread::convertRate (tone, 44100.0, 48000.0);
    EXPECT_EQ (converted.getNumSamples(), 48000);

    // One period of 1 kHz at 48 kHz is 48 frames: the signal repeats after them.
    for (int i = 1000; i < 1100; ++i)
        EXPECT_NEAR (converted.getSample (0, i), converted.getSample (0, i + 48), 2.0e-3f);
}
