#include "TrackActionFixture.h"

#include "engine/AudioIn.h"
#include "engine/TrackIn.h"
#include "project/TrackUtil.h"

namespace
{
template <typename Kind>
std::vector<Kind*> modulesOf (SynthEditor& editor)
{
    std::vector<Kind*> found;

    for (auto* module : *editor.root->modules)
        if (auto* kind = dynamic_cast<Kind*> (module))
            found.push_back (kind);

    return found;
}

/** The module whose pin the given input pin of target reads from. */
Module* sourceOf (SynthEditor& editor, Module* target, int pin)
{
    for (auto* cable : *editor.root->connections)
        if (cable->targetModule == target && cable->targetPin == target->pins[(size_t) pin])
            return cable->sourceModule;

    return nullptr;
}
} // namespace

TEST_F (TrackActionFixture, ANewArrangementGetsTwoAudioLanesThatCannotBeUndone)
{
    navigator.ensureDefaultAudioTracks();

    ASSERT_EQ (navigator.getNumTracks(), 2);
    EXPECT_EQ (navigator.getTrack (0)->name, "Audio 2");
    EXPECT_EQ (navigator.getTrack (1)->name, "Audio 3");
    EXPECT_FALSE (undoManager().canUndo());

    // Each lane plays through a bridge fed by its own pair of inputs; the
    // first takes the patch's free output, the second an aux output of its own.
    const auto bridges = modulesOf<TrackIn> (editor);
    ASSERT_EQ (bridges.size(), 2u);
    EXPECT_EQ (modulesOf<AudioIn> (editor).size(), 4u);

    for (size_t i = 0; i < bridges.size(); ++i)
    {
        EXPECT_NE (dynamic_cast<AudioIn*> (sourceOf (editor, bridges[i], 0)), nullptr) << i;
        EXPECT_NE (dynamic_cast<AudioIn*> (sourceOf (editor, bridges[i], 1)), nullptr) << i;
        EXPECT_NE (sourceOf (editor, bridges[i], 0), sourceOf (editor, bridges[i], 1)) << i;
    }

    const auto outputs = modulesOf<AudioOut> (editor);
    const auto auxes = modulesOf<AuxOut> (editor);
    ASSERT_EQ (outputs.size(), 1u);
    ASSERT_EQ (auxes.size(), 1u);
    EXPECT_EQ (sourceOf (editor, outputs[0], 0), bridges[0]);
    EXPECT_EQ (sourceOf (editor, auxes[0], 0), bridges[1]);
    EXPECT_NE (stripOf (navigator.getTrack (0)), nullptr);
    EXPECT_NE (stripOf (navigator.getTrack (1)), nullptr);

    // A second call finds two lanes and adds none.
    navigator.ensureDefaultAudioTracks();
    EXPECT_EQ (navigator.getNumTracks(), 2);
}

TEST_F (TrackActionFixture, WithoutAPatchEditorNoDefaultLanesAreMadeAndTheHistoryStays)
{
    navigator.patchEditor = nullptr;
    navigator.addTrack (Track::MIDI, 44100.0);
    undoManager().beginNewTransaction();
    undoManager().perform (new AddTrackAction (&editor, &navigator, AddTrackAction::Midi, {}, {}));
    ASSERT_TRUE (undoManager().canUndo());

    navigator.ensureDefaultAudioTracks();
    EXPECT_EQ (navigator.getNumTracks(), 2);
    EXPECT_TRUE (undoManager().canUndo());
    navigator.patchEditor = &editor;
}

// The editor's New (and every open) empties the arrangement with the patch,
// so no lane is left playing through modules that are gone.
TEST_F (TrackActionFixture, CleaningUpThePatchTakesTheLanesWithIt)
{
    editor.navigator = &navigator;
    navigator.ensureDefaultAudioTracks();
    ASSERT_EQ (navigator.getNumTracks(), 2);

    editor.setRunning (false);
    editor.cleanUp();
    editor.newFile();
    editor.setRunning (true);

    EXPECT_EQ (navigator.getNumTracks(), 0);
    EXPECT_TRUE (navigator.getTrackControls().empty());
    EXPECT_TRUE (Mixer::getInstance()->tracks.empty());
    editor.navigator = nullptr;
}

TEST_F (TrackActionFixture, TheInstrumentBrowserAddsOneUndoableInstrumentLane)
{
    editor.navigator = &navigator;

    editor.addVirtualInstrumentTrack ({});
    EXPECT_EQ (navigator.getNumTracks(), 0);   // no plug-in named: nothing

    editor.addVirtualInstrumentTrack ("Surge");
    ASSERT_EQ (navigator.getNumTracks(), 1);
    EXPECT_EQ (navigator.getTrack (0)->getType(), Track::INSTRUMENT);
    EXPECT_EQ (navigator.getTrack (0)->pluginName, "Surge");

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (navigator.getNumTracks(), 0);

    // Without an arrangement there is nothing to add to.
    editor.navigator = nullptr;
    editor.addVirtualInstrumentTrack ("Surge");
    EXPECT_EQ (navigator.getNumTracks(), 0);
}
