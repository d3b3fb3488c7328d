/*
 * Builds small audio regions from known samples, applies one operation to each, and checks which
 * source samples end up where. Buffers made by the fixture carry their channel and index in each
 * value, so one exact comparison shows both the origin and the position of a sample. Regions get
 * their format manager from the Session singleton, and the last test also drives a Track and
 * switches grid snapping in the Project singleton.
 */
#include "Support/TemporaryHome.h"
#include "modules/sound/SoundTestSupport.h"

#include "project/AudioRegion.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"

#include <gtest/gtest.h>

namespace
{
class AudioRegionTest : public TemporaryHomeTest
{
protected:
    juce::AudioFormatManager& formats() { return *Session::getInstance()->getFormatManager(); }

    // A sample's value is its channel times 100000 plus its index, so channel 1 at index 999 holds
    // 100999. Channels stay distinguishable up to 100000 frames, and values this small are exact
    // in a float, which allows comparison with EXPECT_EQ.
    static juce::AudioBuffer<float> countingBuffer (int channels, int length)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, (float) (c * 100000 + i));

        return buffer;
    }
};
} // namespace

TEST_F (AudioRegionTest, ACopyOfAMonoRegionHasTwoEqualChannelsAndIsMarkedEdited)
{
    auto mono = countingBuffer (1, 1000);
    AudioRegion source (&mono, formats(), 44100.0, 1000);
    // Sets a one-channel buffer directly, so the copy below starts from mono audio whatever the
    // constructor made of its input.
    source.setAudio (std::make_shared<const juce::AudioBuffer<float>> (mono));
    source.gain = 2.0f;

    // Takes 50 frames from frame 100, that is 100 to 149. Channel 1 must end with 149 and not
    // 100149, which shows that it repeats channel 0.
    AudioRegion copy (&source, formats(), 44100.0, 100, 50);
    const auto& audio = *copy.getAudio();
    ASSERT_EQ (audio.getNumChannels(), 2);
    ASSERT_EQ (audio.getNumSamples(), 50);
    EXPECT_EQ (audio.getSample (0, 0), 100.0f);
    EXPECT_EQ (audio.getSample (1, 49), 149.0f);
    EXPECT_TRUE (copy.audioEdited);
    EXPECT_EQ (copy.getGain(), 2.0f);
}

TEST_F (AudioRegionTest, ConsolidateRepeatsALoopOrCutsToTheVisiblePart)
{
    auto stereo = countingBuffer (2, 1000);
    AudioRegion looped (&stereo, formats(), 44100.0, 1000);
    looped.loop = true;
    // The count is of repeats after the first pass, so 1000 frames become 3 * 1000. Frame 2999 is
    // then frame 999 of the third pass.
    looped.loopCount = 2;
    looped.consolidate();
    EXPECT_EQ (looped.getAudioLength(), 3000);
    EXPECT_EQ (looped.getAudio()->getSample (1, 2999), 100999.0f);
    EXPECT_FALSE (looped.loop);
    EXPECT_EQ (looped.getNumSamples(), 3000);

    AudioRegion trimmed (&stereo, formats(), 44100.0, 1000);
    // The visible part is frames 300 to 799. Consolidating must make frame 300 the new first frame
    // and reset the trim, or the offset would apply twice.
    trimmed.trimOffset = 300;
    trimmed.length = 500;
    trimmed.consolidate();
    EXPECT_EQ (trimmed.trimOffset, 0);
    EXPECT_EQ (trimmed.getAudioLength(), 500);
    EXPECT_EQ (trimmed.getAudio()->getSample (0, 0), 300.0f);
    EXPECT_TRUE (trimmed.audioEdited);
}

TEST_F (AudioRegionTest, GainIsClampedAndAnEqualValueSendsNothing)
{
    auto stereo = countingBuffer (2, 10);
    AudioRegion region (&stereo, formats(), 44100.0, 10);
    int published = 0;
    region.onPlaybackChanged = [&] (Region&) { ++published; };

    region.setGain (9.0f);
    EXPECT_EQ (region.getGain(), 4.0f);
    // The stored gain is already 4 after clamping 9, so this call must not notify: the count of
    // one covers both calls.
    region.setGain (4.0f);
    EXPECT_EQ (published, 1);
    region.setGain (-1.0f);
    EXPECT_EQ (region.getGain(), 0.0f);
}

TEST_F (AudioRegionTest, ResizeStateRoundTripsStartTrimAndLength)
{
    auto stereo = countingBuffer (2, 44100);
    AudioRegion region (&stereo, formats(), 44100.0, 44100);
    region.setSampleOffset (1000, false, false, false);

    region.applyResizeState ({ 5000, 700, 20000 });
    const auto state = region.captureResizeState();
    EXPECT_EQ (state.start, 5000);
    EXPECT_EQ (state.trim, 700);
    EXPECT_EQ (state.length, 20000);

    // A negative trim must come back as 0, since it would point before the first sample.
    region.applyResizeState ({ 5000, -3, -7 });
    EXPECT_EQ (region.trimOffset, 0);
}

TEST_F (AudioRegionTest, AFileIsLoadedAtTheRegionsRateAndAnUnreadableOneMakesNoRegion)
{
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wirebank-region-22k.wav");
    ASSERT_TRUE (soundtest::writeSineWav (wav, 22050.0, 1, 22050, 440.0));

    // One second at 22050 Hz has to become about 44100 frames at the region's rate; the tolerance
    // of 2 leaves room for rounding in the conversion.
    AudioRegion region (wav, "clip-1", formats(), 44100.0);
    EXPECT_NEAR (region.getAudioLength(), 44100, 2);
    EXPECT_EQ (region.name, "wirebank-region-22k");
    EXPECT_EQ (region.clipReference, "clip-1");

    const auto broken = wav.getSiblingFile ("wirebank-not-audio.wav");
    ASSERT_TRUE (broken.replaceWithText ("this is no audio"));
    EXPECT_THROW (AudioRegion (broken, "x", formats(), 44100.0), std::runtime_error);

    // The constructor reports an unreadable file by throwing, while the track returns null and
    // keeps its list unchanged.
    Track track (Track::AUDIO, 44100.0);
    EXPECT_EQ (track.addRegion (broken, "x", 0), nullptr);
    EXPECT_TRUE (track.getRegions().empty());
    EXPECT_NE (track.addRegion (wav, "clip-1", 1000), nullptr);
    EXPECT_EQ (track.getRegions().size(), 1u);

    wav.deleteFile();
    broken.deleteFile();
}

TEST_F (AudioRegionTest, ARegionMovedOntoAnotherOfItsTrackIsPlacedAfterItWhenNearerItsEnd)
{
    // Snapping is off so that the start checked below comes from the overlap rule alone and not
    // from a grid line.
    Project::getInstance()->snapToGrid = false;
    Track track (Track::AUDIO, 44100.0);
    track.setSize (2000, 85);
    auto first = countingBuffer (2, 44100);
    auto second = countingBuffer (2, 22050);
    track.addRegion (&first, 44100.0, 0, 44100);
    auto* moved = track.addRegion (&second, 44100.0, 88200, 22050);

    // 30000 samples at zoom 30 lies inside the first region, nearer its end.
    moved->setTopLeftPosition (juce::roundToInt (30000.0 / 44100.0 * 30.0), 0);
    EXPECT_EQ (moved->getStartPosition(), 44100);
    EXPECT_EQ (track.getSample (0, 44100), 0.0f);   // the copy of channel 0 starts at 0
    // An empty lane would also read 0 at 44100, so this second sample is what shows that the moved
    // region plays from there.
    EXPECT_EQ (track.getSample (0, 44101), 1.0f);
    Project::getInstance()->snapToGrid = true;
}
