#include "ExportRig.h"

#include "Support/CapturedLog.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = ExportRig::rate;

/** One audio track playing a second of a 441 Hz sine (amplitude 0.5) from
    0 into the patch's first audio output, panned half right (0.5). */
class BounceThreadTest : public ExportRig
{
public:
    BounceThreadTest()
    {
        track = addTrack (AddTrackAction::Audio);
        juce::AudioBuffer<float> sine (1, (int) rate);

        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / rate));

        track->addRegion (&sine, rate, 0, sine.getNumSamples());
        outputChannel = unityOutput (0, 0.5);
    }

    Track* track = nullptr;
    Mixer::Channel* outputChannel = nullptr;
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

namespace
{
/** sox, started with an argument list: its standard output, or nothing
    with the failure recorded when it cannot run or fails. */
juce::String runSox (const juce::StringArray& arguments)
{
    juce::ChildProcess sox;
    juce::StringArray command { "sox" };
    command.addArray (arguments);

    if (! sox.start (command))
    {
        ADD_FAILURE() << "sox did not start (the Debian package sox, with libsox-fmt-mp3 for MP3)";
        return {};
    }

    const auto output = sox.readAllProcessOutput();
    EXPECT_TRUE (sox.waitForProcessToFinish (20000 * wirebank::test::timeScale));
    EXPECT_EQ (sox.getExitCode(), 0u) << command.joinIntoString (" ") << ": " << output;
    return output.trim();
}

/** What sox reads of the file: its frames decoded to two float channels. */
juce::AudioBuffer<float> decodeWithSox (const juce::File& file)
{
    const auto raw = file.getSiblingFile (file.getFileName() + ".f32");
    runSox ({ file.getFullPathName(), "-t", "raw", "-e", "floating-point", "-b", "32", "-L", "-c", "2", raw.getFullPathName() });

    juce::MemoryBlock bytes;
    raw.loadFileAsData (bytes);
    const auto frames = (int) (bytes.getSize() / (2 * sizeof (float)));
    juce::AudioBuffer<float> audio (2, frames);
    const auto* interleaved = static_cast<const float*> (bytes.getData());

    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, interleaved[2 * i + channel]);

    return audio;
}

/** The first frame whose left sample passes the threshold; -1 when none does. */
int onsetOf (const juce::AudioBuffer<float>& audio, float threshold)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > threshold)
            return i;

    return -1;
}
} // namespace

// The three files of one export as an outside reader sees them: sox's own
// readers report each format, rate, channel count and length, and what it
// decodes is the arrangement at the exact pan gains, in tune, silent after
// the region ends.
TEST_F (BounceThreadTest, SoxReadsBackEachFormatWithItsLengthAndContent)
{
    ASSERT_NE (outputChannel, nullptr);
    BounceThread::Options options;
    options.file = folder.getChildFile ("sox.wav");
    options.seconds = 1.5;
    options.exportOgg = true;
    options.exportMp3 = true;
    options.fileRate = 48000.0;
    options.bitDepth = 24;
    ASSERT_TRUE (exportWith (options).wasOk());

    // Each stage's exact constant-power gains, cos/sin of (pan + 1) * pi / 4:
    // the track centred, the output at 0.5, the master centred.
    const auto pi = juce::MathConstants<double>::pi;
    const auto centred = std::cos (0.25 * pi);
    const auto leftAmplitude = (float) (0.5 * centred * std::cos (0.375 * pi) * centred);
    const auto rightAmplitude = (float) (0.5 * centred * std::sin (0.375 * pi) * centred);
    const int frames = 72000, regionEnd = 48000;

    const struct
    {
        const char* extension;
        const char* encoding;
        const char* bits;
        int extraFrames;        // encoder delay and frame padding that sox keeps
        float tolerance;        // of the level, relative (lame's output runs about 5 % low)
    } cases[] = {
        { "wav", "Signed Integer PCM", "24", 0, 1.0e-3f },
        { "ogg", "Vorbis", "0", 0, 0.02f },
        { "mp3", "MPEG audio (layer I, II or III)", "0", 4 * 1152, 0.08f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extension);
        const auto file = options.file.withFileExtension (c.extension);
        ASSERT_TRUE (file.existsAsFile());

        EXPECT_EQ (runSox ({ "--i", "-r", file.getFullPathName() }), "48000");
        EXPECT_EQ (runSox ({ "--i", "-c", file.getFullPathName() }), "2");
        EXPECT_EQ (runSox ({ "--i", "-b", file.getFullPathName() }), c.bits);
        EXPECT_EQ (runSox ({ "--i", "-e", file.getFullPathName() }), c.encoding);

        const auto reported = runSox ({ "--i", "-s", file.getFullPathName() }).getLargeIntValue();
        EXPECT_GE (reported, frames);
        EXPECT_LE (reported, frames + c.extraFrames);

        // MP3 headers give an estimate; the decoded length is what counts.
        const auto audio = decodeWithSox (file);
        EXPECT_GE (audio.getNumSamples(), frames);
        EXPECT_LE (audio.getNumSamples(), frames + c.extraFrames);
        const int onset = onsetOf (audio, 0.5f * leftAmplitude);
        ASSERT_GE (onset, 0);
        EXPECT_LE (onset, 60 + c.extraFrames);   // the sine needs a few frames to pass half its peak

        // 294 whole periods of the tone (32000 frames): its level per channel,
        // the balance of the pan, and 441 Hz (upward zero crossings).
        const int from = onset + 4800, count = 32000;
        ASSERT_LE (from + count, audio.getNumSamples());
        const auto sqrtHalf = std::sqrt (0.5f);
        const auto left = audio.getRMSLevel (0, from, count), right = audio.getRMSLevel (1, from, count);
        EXPECT_NEAR (left, leftAmplitude * sqrtHalf, leftAmplitude * c.tolerance);
        EXPECT_NEAR (right, rightAmplitude * sqrtHalf, rightAmplitude * c.tolerance);
        EXPECT_NEAR (right / left, rightAmplitude / leftAmplitude, 0.01f * rightAmplitude / leftAmplitude);

        int crossings = 0;

        for (int i = from + 1; i < from + count; ++i)
            crossings += audio.getSample (1, i - 1) < 0.0f && audio.getSample (1, i) >= 0.0f ? 1 : 0;

        EXPECT_NEAR (crossings, 294, 2);

        // After the region: silence (a lossy codec's ringing dies within 0.1 s).
        const int after = onset + regionEnd + 4800;
        ASSERT_LT (after + 9600, audio.getNumSamples());
        EXPECT_LT (audio.getMagnitude (after, 9600), 1.0e-3f);
    }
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
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u * wirebank::test::timeScale);
        EXPECT_TRUE (engine.engineRunning.load());
    }
}

// The Ogg file of an export into a folder that cannot exist: the log names
// the step that failed and the file's full path.
TEST_F (BounceThreadTest, AnOggFileThatCannotBeOpenedIsLoggedWithItsPath)
{
    const auto blocker = folder.getChildFile ("no-folder-here");
    blocker.replaceWithText ("x");
    BounceThread::Options options;
    options.file = blocker.getChildFile ("mix.wav");
    options.seconds = 0.2;
    options.exportOgg = true;

    CapturedLog log;
    const auto outcome = exportWith (options);
    const auto expected = "OGG-Export: konnte Output-Stream nicht oeffnen: " + options.file.withFileExtension ("ogg").getFullPathName();

    EXPECT_TRUE (outcome.failed());
    EXPECT_EQ (log.countStartingWith (expected), 1) << log.getText();
    EXPECT_TRUE (outcome.getErrorMessage().contains (expected)) << outcome.getErrorMessage();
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
    ASSERT_TRUE (thread.waitForThreadToExit (20000 * wirebank::test::timeScale));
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
