#include "ExportRig.h"
#include "RecordingInstrument.h"

#include "engine/PluginModule.h"
#include "graph/RemoveSelectedAction.h"
#include "project/MidiRegion.h"
#include "ui/midi/PianoRollNotes.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** A plug-in instrument track, made as the menu makes it, whose plug-in
    module hosts a RecordingInstrument: what the export hands the instrument
    is what it records. */
class ExportMidiTest : public ExportRig
{
public:
    ExportMidiTest()
    {
        recorder = addTrackHosting<RecordingInstrument> ("Recorder", track);
        unityOutput (0, 0.0);
    }

    std::vector<RecordingInstrument::Heard> heard (bool (*keep) (const juce::MidiMessage&)) const
    {
        std::vector<RecordingInstrument::Heard> result;

        for (const auto& entry : recorder->heard())
            if (keep (entry.message))
                result.push_back (entry);

        return result;
    }

    static bool isNoteOn (const juce::MidiMessage& m) { return m.isNoteOn(); }
    static bool isAny (const juce::MidiMessage&) { return true; }

    Track* track = nullptr;
    RecordingInstrument* recorder = nullptr;
};
} // namespace

// While the export drives the instrument itself, the track's bridge still
// hands the same notes to the instrument's live queue. Each note must reach
// the instrument once, at its own sample, and the first live block after the
// export must find the queue empty instead of playing every note at once.
TEST_F (ExportMidiTest, EachNoteReachesTheInstrumentOnceAndNoneIsLeftForLivePlayback)
{
    ASSERT_NE (recorder, nullptr);
    ASSERT_EQ (track->midiChannel.load(), 1);

    // A region at 1000 whose heard window ends at 31000; its notes sit off
    // the 128-frame block grid, one lies beyond the region's end.
    auto* region = track->addMidiRegion (rate, 1000, 30000);
    ASSERT_NE (region, nullptr);
    const juce::int64 onTimes[] = { 100, 2999, 13000, 25999 };

    for (size_t i = 0; i < std::size (onTimes); ++i)
    {
        region->addMessageRaw (juce::MidiMessage::noteOn (1, 60 + (int) i, (juce::uint8) 100), onTimes[i]);
        region->addMessageRaw (juce::MidiMessage::noteOff (1, 60 + (int) i), onTimes[i] + 500);
    }

    region->addMessageRaw (juce::MidiMessage::pitchWheel (1, 12000), 4000);
    region->addMessageRaw (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100), 31000);

    BounceThread::Options options;
    options.file = folder.getChildFile ("notes.wav");
    options.seconds = 1.0;
    ASSERT_TRUE (exportWith (options).wasOk());

    // Each note once, where the region places it; the one past its end never.
    const auto ons = heard (isNoteOn);
    ASSERT_EQ (ons.size(), std::size (onTimes));

    for (size_t i = 0; i < ons.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (ons[i].message.getNoteNumber(), 60 + (int) i);
        EXPECT_EQ (ons[i].position, 1000 + onTimes[i]);
    }

    // The pitch bend the live path leaves out reaches the instrument in the export.
    const auto all = heard (isAny);
    EXPECT_TRUE (std::any_of (all.begin(), all.end(), [] (const auto& e) { return e.message.isPitchWheel() && e.position == 5000; }));

    // What the instrument heard is what the file holds: its tone starts at the first note.
    auto wav = open (options.file);
    ASSERT_NE (wav, nullptr);
    const auto audio = readAll (*wav);
    EXPECT_EQ (audio.getMagnitude (0, 0, 1100), 0.0f);
    EXPECT_GT (audio.getMagnitude (0, 1100, 500), 0.1f);

    // Nothing stale waits in the live queue, so the first live block plays nothing.
    {
        const juce::ScopedLock queue (track->instrument->midiQueueLock);
        EXPECT_TRUE (track->instrument->midiQueue.isEmpty());
    }

    const auto heardByExport = recorder->heard().size();
    track->instrument->process();
    EXPECT_EQ (recorder->heard().size(), heardByExport);
}

// A second export of the same arrangement hands the instrument the same
// notes again, once each: nothing of the first run carries over.
TEST_F (ExportMidiTest, ASecondExportHearsTheSameNotesOnceMore)
{
    ASSERT_NE (recorder, nullptr);
    auto* region = track->addMidiRegion (rate, 0, 20000);
    region->addMessageRaw (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 5000);
    region->addMessageRaw (juce::MidiMessage::noteOff (1, 64), 6000);

    BounceThread::Options options;
    options.file = folder.getChildFile ("twice.wav");
    options.seconds = 0.5;
    ASSERT_TRUE (exportWith (options).wasOk());
    ASSERT_TRUE (exportWith (options).wasOk());

    const auto ons = heard (isNoteOn);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].position, 5000);
    EXPECT_EQ (ons[1].position, 5000);
}

// The piano roll stays usable while an export runs: every edit replaces the
// region's list on this (the message) thread while the export thread
// collects the region's notes; another lane is switched on and off meanwhile.
// The export reads what the region and the lanes last published, so the
// edits neither race with it (run it under ThreadSanitizer to see) nor change
// the notes it hands the instrument.
TEST_F (ExportMidiTest, PianoRollEditsAndLaneSwitchesDuringAnExportLeaveWhatItRendersAlone)
{
    ASSERT_NE (recorder, nullptr);
    auto* region = track->addMidiRegion (rate, 0, 88200);
    constexpr int numNotes = 8;

    for (int i = 0; i < numNotes; ++i)
    {
        region->addMessageRaw (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 10000 * i + 100);
        region->addMessageRaw (juce::MidiMessage::noteOff (1, 60 + i), 10000 * i + 600);
    }

    PianoRollNotes notes (region, rate);
    notes.snapEnabled = false;
    auto* switched = navigator.addTrack (Track::MIDI, rate);
    ASSERT_NE (switched, nullptr);

    BounceThread::Options options;
    options.file = folder.getChildFile ("edited.wav");
    options.seconds = 2.0;
    BounceThread thread (setup(), options, {});
    ASSERT_TRUE (thread.startThread());

    // Edits from before the export starts until after it has ended: one of
    // them lands while the export collects the notes.
    int edits = 0;

    for (; thread.isThreadRunning() || edits < 20; ++edits)
    {
        const auto added = notes.addNotePair (100, 85000.0 + (double) (edits % 100), 1000.0, 100, 1);
        ASSERT_NE (added, 0u);
        notes.deleteNotePair (added);
        switched->setEnabled (edits % 2 != 0);
    }

    ASSERT_TRUE (thread.waitForThreadToExit (-1));
    ASSERT_TRUE (thread.getOutcome().wasOk()) << thread.getOutcome().getErrorMessage();

    // The notes that were there throughout, once each at their own sample.
    std::vector<RecordingInstrument::Heard> ons;

    for (const auto& entry : heard (isNoteOn))
        if (entry.message.getNoteNumber() < 100)
            ons.push_back (entry);

    ASSERT_EQ (ons.size(), (size_t) numNotes);

    for (int i = 0; i < numNotes; ++i)
    {
        EXPECT_EQ (ons[(size_t) i].message.getNoteNumber(), 60 + i);
        EXPECT_EQ (ons[(size_t) i].position, 10000 * i + 100);
    }
}

// While an export runs the user may switch a lane off, bind it to another
// instrument, and delete a plug-in module from the patch (freed once its
// removal leaves the undo history). The export plays what the tracks
// published when it began, and drives an instrument only while the patch
// holds it: one taken out may be freed at any moment after. The export
// stops twice on its way (in its progress report, between blocks) so that
// the edits land at known points.
TEST_F (ExportMidiTest, SwitchingRebindingAndDeletingInstrumentsDuringAnExportLeaveWhatItRendersAlone)
{
    ASSERT_NE (recorder, nullptr);
    Track* doomed = nullptr;
    auto* doomedRecorder = addTrackHosting<RecordingInstrument> ("Doomed", doomed);
    ASSERT_NE (doomedRecorder, nullptr);

    constexpr int numNotes = 11;   // one every 8000 frames of the 2 s export

    for (auto* lane : { track, doomed })
    {
        auto* region = lane->addMidiRegion (rate, 0, 88200);

        for (int i = 0; i < numNotes; ++i)
        {
            region->addMessageRaw (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 8000 * i + 100);
            region->addMessageRaw (juce::MidiMessage::noteOff (1, 60 + i), 8000 * i + 600);
        }
    }

    BounceThread::Options options;
    options.file = folder.getChildFile ("switched.wav");
    options.seconds = 2.0;

    // The export waits at 30 % and at 60 % until the test lets it go on.
    juce::WaitableEvent stopped, goOn;
    std::atomic<int> stops { 0 };
    const auto stopAt = [&] (float progress)
    {
        if (const int k = stops.load(); k < 2 && progress >= 0.3f * (float) (k + 1))
        {
            stops = k + 1;
            stopped.signal();
            goOn.wait (-1);
        }
    };

    BounceThread thread (setup(), options, stopAt);
    // A failed assertion leaves the test with the export let go for good.
    const struct Release
    {
        std::atomic<int>& stops;
        juce::WaitableEvent& goOn;
        ~Release() { stops = 2; goOn.signal(); }
    } releaseOnFailure { stops, goOn };
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (stopped.wait (60000));

    // First stop: the lane switched off and bound to a module outside the
    // patch; the other lane's plug-in module deleted from the patch, its
    // removal still undoable (so the module is still there).
    PluginModule* instrument = track->instrument;
    PluginModule stranger (rate, 128);
    track->setEnabled (false);
    track->setInstrument (&stranger);
    for (auto* module : *editor.root->modules)
        module->setSelected (module == doomed->instrument);

    auto removal = std::make_unique<RemoveSelectedAction> (&editor);
    ASSERT_TRUE (removal->perform());
    const auto heardBeforeRemoval = doomedRecorder->heard().size();
    EXPECT_GT (heardBeforeRemoval, 0u);
    goOn.signal();
    ASSERT_TRUE (stopped.wait (60000));

    // Second stop: nothing reached the module since it left the patch. Its
    // removal now leaves the history, which frees the module; the lane is
    // switched on and bound as it was.
    EXPECT_EQ (doomedRecorder->heard().size(), heardBeforeRemoval) << "driven after it left the patch";
    removal.reset();
    track->setEnabled (true);
    track->setInstrument (instrument);
    goOn.signal();

    ASSERT_TRUE (thread.waitForThreadToExit (60000));
    ASSERT_TRUE (thread.getOutcome().wasOk()) << thread.getOutcome().getErrorMessage();

    // The lane played as it stood when the export began: every note once, at its sample.
    const auto ons = heard (isNoteOn);
    ASSERT_EQ (ons.size(), (size_t) numNotes);

    for (int i = 0; i < numNotes; ++i)
    {
        EXPECT_EQ (ons[(size_t) i].message.getNoteNumber(), 60 + i);
        EXPECT_EQ (ons[(size_t) i].position, 8000 * i + 100);
    }
}
