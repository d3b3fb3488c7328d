/*
 * Tests what a track does with its regions: adding, copying, pasting, duplicating, merging,
 * splitting and reversing, mostly judged by start positions and by the samples the lane plays. Two
 * kinds of selection run through the tests: the selected flag on a region and the dragger's own
 * list. Copy, duplicate and remove go by the dragger, split goes by the flag, and merge takes
 * regions from either. The last test stands apart and covers the guard that switches a plugin
 * chain for offline work and back.
 */
#include "RegionEditFixture.h"

#include "engine/PluginModule.h"

namespace
{
class TrackRegionEditingTest : public RegionEditFixture
{
protected:
    // Length of one second in samples at the 44.1 kHz used by the lanes here.
    static constexpr juce::int64 second = 44100;

    // Start positions in the order the lane holds its regions. Without an argument it reads the
    // fixture's own audio lane.
    std::vector<juce::int64> starts (Track* lane = nullptr) const
    {
        std::vector<juce::int64> result;

        for (auto& region : (lane != nullptr ? lane : track)->getRegions())
            result.push_back (region->getStartPosition());

        return result;
    }
};

} // namespace

TEST_F (TrackRegionEditingTest, PastedRegionsLandOnTheFirstGapWideEnough)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::int64, juce::int64>> existing;   // start, length
        juce::int64 wanted, length, expected;
    };

    // In the second row the gap from 100 to 1000 holds 500 samples, so the answer is 100. In the
    // third, 100 to 300 is too narrow, and the search goes on to 400, the end of the last region.
    // A negative wish is raised to 0.
    const Case cases[] = {
        { "behind two regions", { { 0, second }, { second, 2 * second } }, 0, second, 3 * second },
        { "into a wide gap", { { 0, 100 }, { 1000, 100 } }, 0, 500, 100 },
        { "past a gap too narrow", { { 0, 100 }, { 300, 100 } }, 0, 500, 400 },
        { "negative start", {}, -50, 10, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Track lane (Track::AUDIO, 44100.0, &navigator.dragger);

        for (auto [start, length] : c.existing)
        {
            const auto buffer = counting ((int) length);
            lane.addRegion (&buffer, 44100.0, start, length);
        }

        EXPECT_EQ (lane.firstFreeStart (c.wanted, c.length), c.expected);
    }
}

// An added region starts where it is asked to (its audio plays from there),
// names an empty lane, and is marked selected without joining the dragger's
// selection: the edits that read the flag take it, those that read the
// dragger leave it.
TEST_F (TrackRegionEditingTest, AnAddedRegionIsMarkedButNotDragged)
{
    struct LogCapture : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } log;

    juce::Logger::setCurrentLogger (&log);
    auto* first = addCounting (1000, 2000);
    // JUCE keeps a plain pointer to the current logger and does not own it, so it is taken back
    // before the local log object is destroyed.
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_EQ (first->getStartPosition(), 1000);
    EXPECT_EQ (track->name, "new");
    EXPECT_EQ (track->currentRegion, first);
    EXPECT_TRUE (first->selected);
    EXPECT_FALSE (navigator.dragger.isSelected (first));

    // Copy, duplicate and delete leave it out.
    track->copySelectedRegions();
    // The region carries the selected mark but is not in the dragger, so the copy finds nothing,
    // and the two calls below leave the lane as it is.
    EXPECT_EQ (Session::getInstance()->getClipboard().size(), 0u);
    track->duplicateSelectedRegions();
    track->removeSelectedRegions();
    EXPECT_EQ (track->getRegions().size(), 1u);

    // A second region takes the mark; the lane keeps its name.
    track->setName ("Drums");
    auto* secondRegion = addCounting (10000, 2000);
    EXPECT_FALSE (first->selected);
    EXPECT_TRUE (secondRegion->selected);
    EXPECT_EQ (track->name, "Drums");

    // Merge takes the marked one with a dragged one.
    selectInDragger (first);
    EXPECT_TRUE (track->mergeSelectedRegions());
    ASSERT_EQ (track->getRegions().size(), 1u);
    EXPECT_EQ (track->getRegions()[0]->getStartPosition(), 896);   // merged: on the block grid
    EXPECT_EQ (track->name, "new");   // the merged region is the lane's only one

    // A MIDI region is placed where asked, and says so in the log.
    auto* lane = navigator.addTrack (Track::MIDI, 44100.0);
    juce::Logger::setCurrentLogger (&log);
    auto* midi = lane->addMidiRegion (44100.0, 1000, 500);
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (midi->getStartPosition(), 1000);
    EXPECT_TRUE (midi->selected);
    EXPECT_TRUE (log.lines.contains ("Adding MidiRegion at 1000 with length 500"));
}

TEST_F (TrackRegionEditingTest, PastingTheClipboardPutsRegionsOneAfterAnother)
{
    auto* source = navigator.addTrack (Track::AUDIO, 44100.0);

    // The regions start at 0, 5 and 9 seconds and last 1, 2 and 1 seconds, so there are gaps
    // between them that the paste can be seen to drop.
    for (auto [start, length] : { std::pair<juce::int64, juce::int64> { 0, second }, { 5 * second, 2 * second }, { 9 * second, second } })
    {
        const auto buffer = counting ((int) length);
        source->addRegion (&buffer, 44100.0, start, length);
    }

    // Adding deselects the lane's other regions: select them once all are there.
    for (auto& region : source->getRegions())
        selectInDragger (region.get());

    source->copySelectedRegions();
    track->pasteRegions (1000);

    // Each region lands behind the one before it: the first lasts one second and the second two,
    // so the third starts three seconds after the first. The gaps of the source are not kept.
    EXPECT_EQ (starts(), (std::vector<juce::int64> { 1000, 1000 + second, 1000 + 3 * second }));
    EXPECT_EQ (heard (1000, 1010), heard (0, 10, source));

    // Each paste selects the region it made and deselects the others.
    const auto& pasted = track->getRegions();
    EXPECT_FALSE (navigator.dragger.isSelected (pasted[0].get()));
    EXPECT_TRUE (navigator.dragger.isSelected (pasted[2].get()));
    // A paste selects through the dragger and leaves the mark unset, the reverse of what adding a
    // region does.
    EXPECT_FALSE (pasted[2]->selected);
}

TEST_F (TrackRegionEditingTest, CutThenPasteGivesTheRegionsBack)
{
    auto* region = addCounting (0, 1000);
    addCounting (2000, 500);
    // Covers both regions and the silence between them, so the comparison at the end also notices
    // a paste that lands in the wrong place.
    const auto played = heard (0, 2500);
    // Picks the first region alone; the second must stay on the lane through the cut.
    selectInDragger (region);

    Session::getInstance()->clearClipboard();
    track->copySelectedRegions();
    track->removeSelectedRegions();
    ASSERT_EQ (track->getRegions().size(), 1u);
    EXPECT_EQ (track->getSample (0, 10), 0.0f);

    track->pasteRegions (0);
    EXPECT_EQ (heard (0, 2500), played);
}

TEST_F (TrackRegionEditingTest, RegionsOfTheWrongKindAreNotPasted)
{
    auto* midiLane = navigator.addTrack (Track::MIDI, 44100.0);
    auto* midiRegion = midiLane->addMidiRegion (44100.0, 0, 1000);
    auto* audioRegion = addCounting (0, 1000);

    // A region of the wrong kind, or none, gives null, and the counts below show that the lane
    // gained nothing.
    EXPECT_EQ (midiLane->pasteRegion (audioRegion, 0), nullptr);
    EXPECT_EQ (track->pasteRegion (midiRegion, 5000), nullptr);
    EXPECT_EQ (track->pasteRegion (nullptr, 0), nullptr);
    EXPECT_EQ (midiLane->getRegions().size(), 1u);
    EXPECT_EQ (track->getRegions().size(), 1u);
}

TEST_F (TrackRegionEditingTest, PastedMidiTakesTheLaneChannelWhileDuplicatesKeepTheirs)
{
    auto* source = navigator.addTrack (Track::MIDI, 44100.0);
    auto* region = source->addMidiRegion (44100.0, 0, 1000);
    region->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    region->addMessageRaw (juce::MidiMessage::controllerEvent (5, 7, 64), 20);
    // A clock message has no channel: the low bits of its status byte 0xf8 are part of its type.
    // Writing a channel into them would turn it into another message, so the paste must leave it
    // alone.
    region->addMessageRaw (juce::MidiMessage::midiClock(), 30);

    auto* instrumentLane = navigator.addTrack (Track::INSTRUMENT, 44100.0);
    instrumentLane->midiChannel = 3;
    auto* pasted = dynamic_cast<MidiRegion*> (instrumentLane->pasteRegion (region, 0));
    ASSERT_NE (pasted, nullptr);
    const auto& list = pasted->getMessageList();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].getChannel(), 3);
    EXPECT_EQ (list[1].getChannel(), 3);
    EXPECT_EQ (list[1].getControllerValue(), 64);
    EXPECT_EQ (list[2].getRawData()[0], 0xf8);

    selectInDragger (region);
    source->duplicateSelectedRegions();
    ASSERT_EQ (source->getRegions().size(), 2u);
    auto* duplicate = dynamic_cast<MidiRegion*> (source->getRegions()[1].get());
    // The duplicate starts at 1000, where its source ends, and keeps channel 5 because it stays on
    // its lane and is not pasted into another.
    EXPECT_EQ (duplicate->getStartPosition(), 1000);
    EXPECT_EQ (duplicate->getMessageList()[1].getChannel(), 5);
}

TEST_F (TrackRegionEditingTest, MergedAudioPlaysWhereItWasHeard)
{
    auto* a = addCounting (1000, 1000, 1.0e-4f);
    auto* b = addCounting (1500, 1500, 1.0e-5f);
    // Adding b took the mark from a, so both are set here after the second add.
    a->selected = true;
    b->selected = true;

    // The expected sound is worked out from the counting formula and not read from the lane. From
    // 1500 to 1999 both regions sound and their samples are added up.
    std::vector<float> expected;

    for (juce::int64 pos = 0; pos < 3200; ++pos)
    {
        float sum = 0.0f;

        if (pos >= 1000 && pos < 2000) sum += 1.0e-4f * (float) (pos - 1000 + 1);
        if (pos >= 1500 && pos < 3000) sum += 1.0e-5f * (float) (pos - 1500 + 1);

        expected.push_back (sum);
    }

    ASSERT_TRUE (track->mergeSelectedRegions());
    ASSERT_EQ (track->getRegions().size(), 1u);
    auto* merged = dynamic_cast<AudioRegion*> (track->getRegions()[0].get());
    EXPECT_EQ (merged->getStartPosition(), 896);
    // The merged region begins on the block grid at 7 * 128 = 896, ahead of the first sound at
    // 1000, and ends at 3000. The 104 extra samples at its front are silent, which keeps the audio
    // in place.
    EXPECT_EQ (merged->getNumSamples(), 3000 - 896);
    EXPECT_TRUE (merged->consolidated);
    EXPECT_TRUE (merged->audioEdited);
    EXPECT_EQ (track->name, "new");

    const auto played = heard (0, 3200);

    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_NEAR (played[i], expected[i], 1.0e-6f) << "at " << i;
}

TEST_F (TrackRegionEditingTest, MergeNeedsTwoRegionsOfTheLaneKind)
{
    auto* only = addCounting (0, 1000);
    only->selected = true;
    // One region is not enough: the merge answers false and the region stays.
    EXPECT_FALSE (track->mergeSelectedRegions());
    EXPECT_EQ (track->getRegions().size(), 1u);

    auto* midiLane = navigator.addTrack (Track::MIDI, 44100.0);
    auto* first = midiLane->addMidiRegion (44100.0, 0, 1000);
    auto* later = midiLane->addMidiRegion (44100.0, 2000, 1000);
    first->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100);
    later->addMessageRaw (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 50);
    later->addMessageRaw (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1500);   // beyond the region's end: not heard
    // Both marks are set by hand, as the second add had moved the mark to the later region.
    first->selected = later->selected = true;

    ASSERT_TRUE (midiLane->mergeSelectedRegions());
    ASSERT_EQ (midiLane->getRegions().size(), 1u);
    auto* merged = dynamic_cast<MidiRegion*> (midiLane->getRegions()[0].get());
    // Two of the three notes survive. The one at 1500 lay outside its region of 1000 samples, so
    // the merge leaves it out.
    ASSERT_EQ (merged->getMessageList().size(), 2u);
    EXPECT_EQ (merged->getMessageList()[0].getTimeStamp(), 100.0);
    // Times are counted from the start of the merged region, which is 0: the later region's start
    // of 2000 plus 50 within it.
    EXPECT_EQ (merged->getMessageList()[1].getTimeStamp(), 2050.0);
    EXPECT_EQ (merged->getNumSamples(), 3000);
}

TEST_F (TrackRegionEditingTest, SplitNeedsASelectedRegionStrictlyInsideIt)
{
    struct Case { const char* name; juce::int64 play; bool select; size_t regionsAfter; };
    // In the first row the play position equals the region's start, so there would be nothing on
    // the left of the cut and the region stays whole.
    const Case cases[] = {
        { "at the region's start", 1024, true, 1 },
        { "unselected", 1500, false, 1 },
        { "inside", 1500, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Track lane (Track::AUDIO, 44100.0, &navigator.dragger);
        const auto buffer = counting (1000);
        auto* region = lane.addRegion (&buffer, 44100.0, 1024, 1000);
        region->selected = c.select;
        lane.playPosition = c.play;
        lane.splitRegion();
        EXPECT_EQ (lane.getRegions().size(), c.regionsAfter);
        // The split left an action in the project's history that refers to this lane, so it is
        // dropped before the lane goes out of scope.
        undoManager().clearUndoHistory();
    }
}

TEST_F (TrackRegionEditingTest, ReversingTwiceRestoresTheSamples)
{
    auto* region = addCounting (0, 1000);
    region->selected = true;
    const auto forward = heard (0, 1000);

    track->reverseSelectedAudioRegions();
    // The first sample heard is now the one that was last, 1000 * 1.0e-4 = 0.1.
    EXPECT_EQ (track->getSample (0, 0), forward.back());
    EXPECT_TRUE (region->audioEdited);

    track->reverseSelectedAudioRegions();
    EXPECT_EQ (heard (0, 1000), forward);
}

TEST_F (TrackRegionEditingTest, CopiesOfTheWholeOrATrimmedPartStayApartFromTheirSourceWhenReversed)
{
    auto* region = addCounting (0, 1000);
    const auto source = heard (0, 1000);

    // A copy of the whole region, and one of its part 200..700.
    auto* whole = dynamic_cast<AudioRegion*> (track->pasteRegion (region, 2000));
    // Trims the source by hand to its samples 200 to 699, so that the paste below copies a part,
    // and then sets it back to full length.
    region->trimOffset = 200;
    region->length = 500;
    auto* part = dynamic_cast<AudioRegion*> (track->pasteRegion (region, 4000));
    region->trimOffset = 0;
    region->length = 1000;
    ASSERT_TRUE (whole != nullptr && part != nullptr);
    // The copy of the trimmed region is as long as the part that was heard, 500 samples, not the
    // source's 1000.
    ASSERT_EQ (part->getAudioLength(), 500);
    EXPECT_EQ (heard (2000, 3000), source);
    EXPECT_EQ (heard (4000, 4500), std::vector<float> (source.begin() + 200, source.begin() + 700));

    const auto selectOnly = [this] (std::initializer_list<Region*> chosen)
    {
        // A paste leaves its region selected in the dragger, so that list is cleared before the
        // marks are set to exactly the chosen regions.
        navigator.dragger.deselectAll();

        for (auto& r : track->getRegions())
            r->selected = std::find (chosen.begin(), chosen.end(), r.get()) != chosen.end();
    };

    // Reversing the copies leaves the source as it was, and the source's reversal the copies.
    selectOnly ({ whole, part });
    track->reverseSelectedAudioRegions();
    EXPECT_EQ (heard (0, 1000), source);
    EXPECT_EQ (heard (2000, 3000), std::vector<float> (source.rbegin(), source.rend()));
    // Entry 300 of the reversed source is sample 699 and entry 799 is sample 200, so this is the
    // trimmed part backwards and nothing from outside it.
    EXPECT_EQ (heard (4000, 4500), std::vector<float> (source.rbegin() + 300, source.rbegin() + 800));

    selectOnly ({ region });
    track->reverseSelectedAudioRegions();
    EXPECT_EQ (heard (0, 1000), std::vector<float> (source.rbegin(), source.rend()));
    EXPECT_EQ (heard (2000, 3000), std::vector<float> (source.rbegin(), source.rend())) << "the copy changed with its source";
}

TEST_F (TrackRegionEditingTest, DuplicatesFollowTheirSource)
{
    auto* region = addCounting (0, 1000);
    addCounting (1000, 500);
    selectInDragger (region);
    track->duplicateSelectedRegions();

    // The duplicate would follow its source at 1000, but the second region fills 1000 to 1499, so
    // it goes to the next free place, 1500.
    EXPECT_EQ (starts(), (std::vector<juce::int64> { 0, 1000, 1500 }));
    EXPECT_EQ (heard (1500, 2500), heard (0, 1000));
}

TEST_F (TrackRegionEditingTest, ChainGuardRestoresEverySlotHoweverTheScopeIsLeft)
{
    PluginModule effect (44100.0, 128);
    juce::AudioProcessorGraph probe, bare;   // any processor takes the switch
    // A slot pairs a module with a processor, and either may be null. The same module sits in the
    // first and third slots, so its flag is already raised when the guard comes to it again, and
    // it must still end up lowered.
    std::vector<Track::ChainSlot> slots { { &effect, &probe }, { nullptr, &bare }, { &effect, nullptr } };

    try
    {
        Track::ChainGuard guard (slots);
        EXPECT_TRUE (probe.isNonRealtime());
        EXPECT_TRUE (bare.isNonRealtime());
        EXPECT_TRUE (effect.externallyDriven.load());
        // Leaves the scope by an exception, so the guard's destructor runs while the stack
        // unwinds, before the handler is entered.
        throw std::runtime_error ("bounce failed");
    }
    catch (const std::runtime_error&) {}

    // Each switch was off before the guard, so off is the state it has to bring back.
    EXPECT_FALSE (probe.isNonRealtime());
    EXPECT_FALSE (bare.isNonRealtime());
    EXPECT_FALSE (effect.externallyDriven.load());
}
