/*
 * Loads WAV files written on the spot through SmartSample and checks frame count, channels,
 * conversion flag and pitch, then the text of each load failure, then playback from a buffer in
 * memory. The files live in a ScopedFolder that is deleted when the test ends. The failure cases
 * go through messageOf, which turns the thrown std::runtime_error into a string to compare. To
 * reach the read failure, a test registers FailingFormat with the AudioManager's format manager,
 * and nothing here takes it out again.
 */
#include "modules/sound/SoundTestSupport.h"
#include "project/AudioManager.h"
#include "project/SmartSample.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// createTempFile only picks an unused name, so the constructor has to make the folder. The member
// is initialised before the constructor body runs, although it is declared below it.
struct ScopedFolder
{
    ScopedFolder() { folder.createDirectory(); }
    ~ScopedFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("smartsample");
};

// A load that succeeds gives "no error", so a missing failure shows up as a text mismatch.
// Exceptions of other types pass through and fail the test.
std::string messageOf (const juce::File& file)
{
    try
    {
        SmartSample sample;
        sample.loadFromFile (file, 44100.0);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "no error";
}

// A format whose reader announces frames but fails to deliver them.
class FailingFormat : public juce::AudioFormat
{
public:
    FailingFormat() : juce::AudioFormat ("Failing", ".failing") {}
    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool) override
    {
        struct Reader : public juce::AudioFormatReader
        {
            explicit Reader (juce::InputStream* s) : juce::AudioFormatReader (s, "Failing")
            {
                // The header must look valid, with frames above zero, or the load would stop at
                // the format check and never reach readSamples.
                sampleRate = 44100.0;
                numChannels = 1;
                lengthInSamples = 100;
                bitsPerSample = 16;
            }
            bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
        };
        // The JUCE reader base class deletes the stream it is given, so nothing is freed here.
        return new Reader (stream);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
}

TEST (SmartSample, LoadsAtTheSameAndAtAnotherRate)
{
    ScopedFolder temp;
    struct Case { double fileRate; int fileFrames; int channels; double requested; int expectedFrames; bool converted; };
    // The expected count follows fileFrames * requested / fileRate: 1000 frames from 22050 to
    // 44100 Hz give 2000. From 44100 to 48000 Hz the table pins 48001, one more than the exact
    // quotient.
    const Case cases[] = {
        { 48000.0, 48000, 2, 44100.0, 44100, true },
        { 48000.0, 48000, 2, 48000.0, 48000, false },
        { 44100.0, 44100, 1, 48000.0, 48001, true },
        { 44100.0, 44100, 1, 44100.5, 44100, false },  // within 1 Hz: kept as it is
        { 22050.0, 1000, 2, 44100.0, 2000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " -> " + juce::String (c.requested));
        const auto file = temp.folder.getChildFile ("tone.wav");
        ASSERT_TRUE (soundtest::writeSineWav (file, c.fileRate, c.channels, c.fileFrames, 441.0));

        SmartSample sample;
        sample.loadFromFile (file, c.requested);
        EXPECT_EQ (sample.getLength(), c.expectedFrames);
        EXPECT_EQ (sample.getAudio().getNumSamples(), c.expectedFrames);
        EXPECT_EQ (sample.getAudio().getNumChannels(), c.channels);
        EXPECT_EQ (sample.wasConverted(), c.converted);
        EXPECT_EQ (sample.getFileSampleRate(), c.fileRate);
        EXPECT_EQ (sample.getFilePath(), file.getFullPathName());

        // The tone keeps its pitch in the converted audio.
        std::vector<float> channel (sample.getAudio().getReadPointer (0), sample.getAudio().getReadPointer (0) + c.expectedFrames);
        // The frequency is measured at the requested rate. Samples of the 48000 Hz file left
        // unconverted but read at 44100 Hz would give about 405 Hz, far outside the tolerance of
        // 2.
        EXPECT_NEAR (soundtest::frequencyOf (channel, c.requested), 441.0, 2.0);
    }
}

TEST (SmartSample, ReportsEachFailureWithItsText)
{
    ScopedFolder temp;
    const auto missing = temp.folder.getChildFile ("missing.wav");
    EXPECT_EQ (messageOf (missing), "Could not create reader for file: " + missing.getFullPathName().toStdString());

    const auto garbage = temp.folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio");
    EXPECT_EQ (messageOf (garbage), "Could not create reader for file: " + garbage.getFullPathName().toStdString());

    const auto empty = temp.folder.getChildFile ("empty.wav");
    // A WAV file with no frames still gets a reader, so it fails later than the garbage file, with
    // a text that holds only the file name.
    ASSERT_TRUE (soundtest::writeSineWav (empty, 44100.0, 2, 0, 0.0));
    EXPECT_EQ (messageOf (empty), "Invalid sample format: empty.wav");

    auto* formats = AudioManager::getInstance()->getFormatManager();
    // The format manager takes ownership of the format; false means it does not become the default
    // one.
    formats->registerFormat (new FailingFormat(), false);
    const auto failing = temp.folder.getChildFile ("broken.failing");
    failing.replaceWithText ("x");
    EXPECT_EQ (messageOf (failing), "Failed to read from file: " + failing.getFullPathName().toStdString());
}

TEST (SmartSample, MemorySourcePadsWithSilenceAndNeverLoops)
{
    juce::AudioBuffer<float> source (1, 100);
    for (int i = 0; i < 100; ++i)
        source.setSample (0, i, 1.0f);

    SmartSample::MemoryAudioSource memory (&source, 44100.0);
    memory.prepareToPlay (8192, 44100.0);

    juce::AudioBuffer<float> destination (1, 8192);
    destination.clear();
    // The value 9 marks samples that were never written, so the zeros checked below prove that the
    // source wrote silence itself.
    for (int i = 0; i < 8192; ++i)
        destination.setSample (0, i, 9.0f);

    memory.getNextAudioBlock (juce::AudioSourceChannelInfo (&destination, 0, 8192));
    EXPECT_FLOAT_EQ (destination.getSample (0, 99), 1.0f);
    EXPECT_FLOAT_EQ (destination.getSample (0, 100), 0.0f);
    EXPECT_FLOAT_EQ (destination.getSample (0, 8191), 0.0f);

    for (int i = 0; i < 8192; ++i)
        destination.setSample (0, i, 9.0f);
    memory.getNextAudioBlock (juce::AudioSourceChannelInfo (&destination, 0, 8192));
    EXPECT_FLOAT_EQ (destination.getSample (0, 0), 0.0f);
    // The position stops at the 100 source frames, although two blocks of 8192 were asked for.
    EXPECT_EQ (memory.getReadPosition(), 100);
}
