/*
 * Builds MIDI regions from short literal event lists, runs one edit on each, and compares the
 * result as text. A single string thus checks the order, status, first data byte and time of the
 * events. Event times are samples counted from the start of the region's source, not from the
 * start of the timeline. Sanitizing and quantizing run through tables of cases, while the other
 * tests follow one region through splitting, consolidating, tempo changes, recording or publishing
 * to playback.
 */
#include "Support/TemporaryHome.h"

#include "project/MidiRegion.h"
#include "project/Project.h"

#include <gtest/gtest.h>

namespace
{
using Messages = MidiRegion::Messages;

// The low four bits of the status byte hold the channel counted from 0, so channel 1 gives 0x90
// and channel 2 gives 0x91.
juce::MidiMessage on (int channel, int note, double time)  { return juce::MidiMessage (0x90 | (channel - 1), note, 100, time); }
juce::MidiMessage off (int channel, int note, double time) { return juce::MidiMessage (0x80 | (channel - 1), note, 0, time); }

/** The list as "status:note@time" words, in list order. */
juce::String describe (const Messages& list)
{
    juce::StringArray words;

    // Times are cut to whole samples, and velocity is left out, so a difference in either is not
    // seen by these comparisons. A one-byte message has no data byte to print: a clock at 653
    // reads "f8@653".
    for (const auto& m : list)
        words.add (juce::String::toHexString (m.getRawData()[0])
                   + (m.getRawDataSize() >= 2 ? ":" + juce::String (m.getRawData()[1]) : juce::String())
                   + "@" + juce::String ((juce::int64) m.getTimeStamp()));

    return words.joinIntoString (" ");
}

// Events go in by their own time stamps, without the shift for region start and trim that
// addMessage applies. Fractions of a sample are dropped on the way in.
std::unique_ptr<MidiRegion> regionWith (juce::int64 start, juce::int64 length, const Messages& list)
{
    auto region = std::make_unique<MidiRegion> (start, length, 44100.0, nullptr);

    for (const auto& m : list)
        region->addMessageRaw (m, (juce::int64) m.getTimeStamp());

    return region;
}

class MidiRegionTest : public TemporaryHomeTest {};
} // namespace

TEST_F (MidiRegionTest, BlockWindowIncludesItsStartExcludesItsEndAndSkipsWhatTracksDoNotPlay)
{
    auto region = regionWith (0, 10000, { on (1, 60, 600), on (1, 61, 699), on (1, 62, 700),
                                          juce::MidiMessage::pitchWheel (1, 100).withTimeStamp (650),
                                          juce::MidiMessage::programChange (1, 5).withTimeStamp (651),
                                          juce::MidiMessage::controllerEvent (1, 7, 1).withTimeStamp (652),
                                          juce::MidiMessage::midiClock().withTimeStamp (653) });
    // With the source starting at 500, a block at 100 of 100 samples reads source times 600 up to
    // but not including 700. The note at 699 is in and the one at 700 is out.
    region->sourceStartSample = 500;

    EXPECT_EQ (describe (region->getMessages (100, 100)), "90:60@600 90:61@699 b0:7@652 f8@653");
    // Pitch wheel and program change are only left out when a block is read; the region still
    // holds all seven events.
    EXPECT_EQ (region->getMidiMessageSequence().getNumEvents(), 7);
}

TEST_F (MidiRegionTest, RecordedNoteIsStoredPastTheTrimAndGrowsTheRegion)
{
    MidiRegion region (1000, 5000, 44100.0, nullptr);
    region.sourceStartSample = 500;
    // Timeline position 8000 lies 7000 samples into a region starting at 1000, and the trim of 500
    // puts the event at 7500 in the source. The region grows to 7000 so that it reaches the
    // recording position.
    region.addMessage (on (1, 60, 0), 0.0, 8000);

    ASSERT_EQ (region.getMessageList().size(), 1u);
    EXPECT_EQ (region.getMessageList()[0].getTimeStamp(), 7500.0);
    EXPECT_EQ (region.getNumSamples(), 7000);
    EXPECT_EQ (region.getPlayableMessages()->size(), 1u);   // playback sees the recorded note
}

struct SanitizeCase
{
    const char* what;
    Messages input;
    int length;
    const char* expected;
    // The number of note-offs that sanitize inserts, which is also its return value.
    int added;
    int lengthAfter;
};

class Sanitize : public MidiRegionTest, public ::testing::WithParamInterface<SanitizeCase> {};

TEST_P (Sanitize, ClosesRepeatedAndHeldNotes)
{
    const auto& c = GetParam();
    auto region = regionWith (0, c.length, c.input);
    EXPECT_EQ (region->sanitize(), c.added) << c.what;
    EXPECT_EQ (describe (region->getMessageList()), c.expected) << c.what;
    EXPECT_EQ (region->getNumSamples(), c.lengthAfter) << c.what;
}

// A tenth of a second is 4410 samples at 44100 Hz, so after a last event at 200 the held notes end
// at 4610 and the region grows from 1000 to match. A region of 90000 already reaches further, so
// its own end is used. The repeated note at 300 closes the earlier one at 299, which keeps each
// note-off before the next note-on.
INSTANTIATE_TEST_SUITE_P (Cases, Sanitize, ::testing::Values (
    SanitizeCase { "held note ends a tenth of a second after the last event", { on (1, 60, 100), on (2, 62, 200) }, 1000,
                   "90:60@100 91:62@200 80:60@4610 81:62@4610", 2, 4610 },
    SanitizeCase { "held note ends at the region's length when that is later", { on (1, 60, 100) }, 90000,
                   "90:60@100 80:60@90000", 1, 90000 },
    SanitizeCase { "a repeated note-on closes the earlier one a sample before", { on (1, 60, 100), on (1, 60, 300), off (1, 60, 400) }, 90000,
                   "90:60@100 80:60@299 90:60@300 80:60@400", 1, 90000 },
    SanitizeCase { "an empty take grows to a tenth of a second", {}, 100, "", 0, 4410 }));

TEST_F (MidiRegionTest, SplitThroughASoundingNoteClosesItLeftAndStartsItRight)
{
    auto region = regionWith (1000, 4000, { on (1, 60, 100), off (1, 60, 3000), on (1, 62, 200), off (1, 62, 500),
                                            juce::MidiMessage::controllerEvent (1, 7, 5).withTimeStamp (2500) });
    region->name = "clip";

    // The region starts at 1000, so the cut is at 2000 in its own time. Note 60 runs from 100 to
    // 3000 and is divided: the left part ends at 2000, the right part starts at 0 and ends at 3000
    // - 2000 = 1000. The controller at 2500 moves to 500 in the right half.
    auto [left, right] = region->splitAt (3000, nullptr);
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);

    EXPECT_EQ (describe (left->getMessageList()), "90:60@100 80:60@2000 90:62@200 80:62@500");
    EXPECT_EQ (describe (right->getMessageList()), "90:60@0 80:60@1000 b0:7@500");
    EXPECT_EQ (left->name, "clip_L");
    EXPECT_EQ (right->name, "clip_R");
    EXPECT_EQ (left->getNumSamples(), 2000);
    EXPECT_EQ (right->getStartPosition(), 3000);
    EXPECT_EQ (right->getNumSamples(), 2000);

    // These are the region's start, its end and a point beyond it. A cut there would leave one
    // half empty, so neither half is made.
    for (auto position : { (juce::int64) 1000, (juce::int64) 5000, (juce::int64) 7000 })
    {
        auto halves = region->splitAt (position, nullptr);
        EXPECT_EQ (halves.first, nullptr) << position;
        EXPECT_EQ (halves.second, nullptr) << position;
    }
}

struct QuantizeCase
{
    const char* what;
    Messages input;
    // Distance between grid lines in samples.
    int grid;
    const char* expected;
};

class Quantize : public MidiRegionTest, public ::testing::WithParamInterface<QuantizeCase> {};

TEST_P (Quantize, MovesNoteStartsKeepingLengths)
{
    const auto& c = GetParam();
    auto region = regionWith (0, 100000, c.input);
    region->quantize (c.grid);
    EXPECT_EQ (describe (region->getMessageList()), c.expected) << c.what;
}

// A note-off moves by the same amount as its note-on: 90 goes to 100 and 250 to 260, while 149
// goes to 100 and 160 to 111. Other events snap too, 160 to 200, and are listed ahead of the notes
// even when later in time. In the two-channel case the first note-on takes the first note-off of
// that pitch, whatever its channel, so both notes last 20 samples.
INSTANTIATE_TEST_SUITE_P (Cases, Quantize, ::testing::Values (
    QuantizeCase { "notes snap to the nearest line and keep their length", { on (1, 60, 90), off (1, 60, 250), on (1, 62, 149), off (1, 62, 160) }, 100,
                   "90:60@100 80:60@260 90:62@100 80:62@111" },
    QuantizeCase { "a last note-on without note-off is dropped; others come first", { on (1, 60, 10), juce::MidiMessage::controllerEvent (1, 1, 2).withTimeStamp (160), on (1, 64, 20), off (1, 64, 30) }, 100,
                   "b0:1@200 90:64@0 80:64@10" },
    QuantizeCase { "same pitch on two channels pairs in arrival order", { on (1, 60, 0), on (2, 60, 10), off (2, 60, 20), off (1, 60, 30) }, 100,
                   "90:60@0 81:60@20 91:60@0 80:60@20" },
    QuantizeCase { "a grid below one sample leaves times as they are", { on (1, 60, 33), off (1, 60, 77) }, 0,
                   "90:60@33 80:60@77" }));

TEST_F (MidiRegionTest, ConsolidateRepeatsALoopAndCutsATrim)
{
    auto looped = regionWith (0, 1000, { on (1, 60, 100), off (1, 60, 200) });
    looped->loop = true;
    // Two repeats follow the first pass, each shifted by the region's length of 1000.
    looped->loopCount = 2;
    looped->consolidate();
    EXPECT_EQ (looped->getNumSamples(), 3000);
    EXPECT_EQ (describe (looped->getMessageList()), "90:60@100 80:60@200 90:60@1100 80:60@1200 90:60@2100 80:60@2200");
    EXPECT_FALSE (looped->loop);
    EXPECT_TRUE (looped->consolidated);

    // The trim of 300 and length of 600 keep source times 300 to 900. Note 60 began earlier and
    // now starts at 0, note 62 ended at 250 and disappears, and note 64 would end at 600, so it is
    // closed at 599, the last sample inside the region.
    auto trimmed = regionWith (0, 600, { on (1, 60, 100), off (1, 60, 400), on (1, 62, 50), off (1, 62, 250), on (1, 64, 500), off (1, 64, 900) });
    trimmed->sourceStartSample = 300;
    trimmed->consolidate();
    EXPECT_EQ (trimmed->sourceStartSample, 0);
    EXPECT_EQ (describe (trimmed->getMessageList()), "90:60@0 80:60@100 90:64@200 80:64@599");
}

TEST_F (MidiRegionTest, HalvingTheTempoDoublesTimesLengthAndStart)
{
    Project::getInstance()->bufferSize = 128;
    auto region = regionWith (1000, 4000, { on (1, 60, 100), off (1, 60, 1001) });
    region->tempo = 120.0;
    // Times scale by old tempo over new, here 120 / 60 = 2, so 1001 becomes 2002. The start
    // doubles to 2000 and then drops to 15 * 128 = 1920.
    region->followTempo (60.0f);

    EXPECT_EQ (describe (region->getMessageList()), "90:60@200 80:60@2002");
    EXPECT_EQ (region->getNumSamples(), 8000);
    EXPECT_EQ (region->getStartPosition(), 1920);   // 2000 lowered to the buffer size
    EXPECT_EQ (region->tempo, 60.0);

    region->followTempo (60.0005f);   // within 0.001: ignored
    // A tempo of zero has no usable ratio and must change nothing; the length check after it
    // covers both ignored calls.
    region->followTempo (0.0f);
    EXPECT_EQ (region->getNumSamples(), 8000);
}

TEST_F (MidiRegionTest, EditsArePublishedForPlaybackAsNewImmutableLists)
{
    auto region = regionWith (0, 1000, { on (1, 60, 10) });
    const auto before = region->getPlayableMessages();
    region->addMessageRaw (on (1, 61, 20), 20);
    const auto after = region->getPlayableMessages();

    // Compares the two pointers, not the contents: an edit has to publish another list instead of
    // changing the one already handed out.
    EXPECT_NE (before, after);
    EXPECT_EQ (before->size(), 1u);   // what a reader held stays whole
    EXPECT_EQ (after->size(), 2u);
}

TEST_F (MidiRegionTest, ThumbnailBuiltAtOnceHoldsWhatAddingEachEventGives)
{
    // The events are out of time order, and three of them fall on sample 100 once fractions are
    // dropped. Building at once must therefore cut times the same way and keep the arrival order
    // of equal times.
    const Messages list { on (1, 60, 900), off (1, 60, 100.7), juce::MidiMessage::midiClock().withTimeStamp (100.2),
                          on (2, 61, 100), juce::MidiMessage (0xF0, 0x7E, 0x01, 0xF7, 5.0),
                          juce::MidiMessage::controllerEvent (3, 7, 99).withTimeStamp (0.0), off (2, 61, 5000) };
    MidiThumbnail oneByOne (44100.0), atOnce (44100.0);

    for (const auto& m : list)
        oneByOne.addMessage ((int) m.getTimeStamp(), m);

    atOnce.setMessages (list);

    const auto expected = oneByOne.copyEvents(), actual = atOnce.copyEvents();
    // The sizes must match before memcmp runs, because it reads the expected number of bytes from
    // both buffers.
    ASSERT_EQ (actual.data.size(), expected.data.size());
    EXPECT_EQ (std::memcmp (actual.data.begin(), expected.data.begin(), (size_t) expected.data.size()), 0);
    EXPECT_EQ (atOnce.getLastPosition(), 5000);
}
