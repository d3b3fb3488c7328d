/*
 * Checks that deleting a track removes what serves only that track, that undo restores the same
 * objects, and that clearing the history destroys them. Each test builds lanes with addTrack,
 * deletes through deleteTrack or the editor's keys, and compares the root module, cables, strips
 * and arrangement before and after. Ownership moves with the undo state: while a deletion is in
 * force the action holds the track and modules, and after an undo they are back in the project.
 */
#include "TrackActionFixture.h"

#include "engine/TrackIn.h"
#include "project/TrackDeleteAction.h"
#include "ui/widgets/PropertyView.h"

namespace
{
class TrackDeleteTest : public TrackActionFixture
{
public:
    // A null track leaves the choice to the action, which takes the first selected lane. As with
    // addTrack, a failed perform deletes the action, so nullptr is returned.
    TrackDeleteAction* deleteTrack (Track* track)
    {
        auto* action = new TrackDeleteAction (&navigator, &editor, track);
        undoManager().beginNewTransaction();
        return undoManager().perform (action) ? action : nullptr;
    }
};

// One kind of track with what its deletion should take out. For instruments, trackName also names
// the plug-in or module.
struct DeleteCase
{
    const char* name;
    AddTrackAction::Type type;
    juce::String trackName;
    size_t removedModules;
    // Whether the action should report an output module among what it removed.
    bool outputGoes;
};

class DeleteTypes : public TrackDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

// gtest finds this by argument-dependent lookup, so it has to share a namespace with DeleteCase.
// It makes failures show the case name instead of raw bytes.
void PrintTo (const DeleteCase& c, std::ostream* os) { *os << c.name; }
} // namespace

TEST_P (DeleteTypes, TakesOutWhatServesOnlyTheLaneAndPutsTheSameObjectsBack)
{
    const auto& c = GetParam();
    const auto file = home().getChildFile ("Keys.xml");
    // Every case passes this file, but only the usermodule case adds a ModuleInstrument.
    file.replaceWithText ("<Module name=\"Keys\" isInstrument=\"1\"><Pins><Pin type=\"1\" direction=\"0\" index=\"1\"/>"
                          "<Pin type=\"0\" direction=\"1\" index=\"2\"/><Pin type=\"0\" direction=\"1\" index=\"3\"/></Pins></Module>");
    auto* added = addTrack (c.type, c.trackName, file);
    ASSERT_NE (added, nullptr);
    auto* track = added->getTrack();
    // Copies of the pointer lists, taken before the deletion, so that the undo can be checked for
    // the same objects and not just equal counts.
    const auto before = *editor.root->modules;
    const auto cablesBefore = *editor.root->connections;

    auto* action = deleteTrack (track);
    ASSERT_NE (action, nullptr);
    EXPECT_EQ (navigator.getNumTracks(), 0);
    EXPECT_FALSE (mixerLists (track));
    EXPECT_EQ (action->getRemovedModules().size(), c.removedModules);
    EXPECT_EQ (action->getOutputModule() != nullptr, c.outputGoes);

    for (auto* m : action->getRemovedModules())
    {
        EXPECT_FALSE (rootHolds (m));
        EXPECT_FALSE (m->selected);
    }

    // A cable left with one end on a removed module would point at an object the history may later
    // delete.
    for (auto* cable : *editor.root->connections)
        for (auto* m : action->getRemovedModules())
            EXPECT_TRUE (cable->sourceModule != m && cable->targetModule != m);

    for (auto* strip : editor.mixerPanel->getChannels())
        EXPECT_NE (strip->getTrack(), track);

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (navigator.getTrack (0), track);
    EXPECT_TRUE (mixerLists (track));

    for (auto* m : before)
        EXPECT_TRUE (rootHolds (m));

    for (auto* cable : cablesBefore)
        EXPECT_TRUE (rootHoldsCable (cable));

    // A MIDI lane is left out, and so is the user module case, whose deletion reports no output.
    if (c.outputGoes && c.type != AddTrackAction::Midi)
    {
        EXPECT_NE (stripOf (track), nullptr);
    }

    ASSERT_TRUE (undoManager().redo());
    EXPECT_EQ (navigator.getNumTracks(), 0);

    // Destroyed while the deletion is in force: the track and its modules are deleted.
    std::vector<juce::Component::SafePointer<Module>> removed (action->getRemovedModules().begin(), action->getRemovedModules().end());
    // A SafePointer turns null when its component is deleted. It has to be taken before the
    // history is cleared, since the raw pointers dangle afterwards.
    juce::Component::SafePointer<Track> watchedTrack (track);
    undoManager().clearUndoHistory();

    for (auto& m : removed)
        EXPECT_EQ (m.getComponent(), nullptr);

    EXPECT_EQ (watchedTrack.getComponent(), nullptr);

    // The strips that remain must not keep the address of the deleted track.
    for (auto* strip : editor.mixerPanel->getChannels())
        EXPECT_EQ (strip->getTrack(), nullptr);
}

// An audio lane counts 4: two inputs, its bridge and its output. The case names become test name
// suffixes, where gtest accepts only letters, digits and underscores, so they have no hyphens.
INSTANTIATE_TEST_SUITE_P (Types, DeleteTypes, ::testing::Values (
    DeleteCase { "audio", AddTrackAction::Audio, {}, 4, true },
    DeleteCase { "midi", AddTrackAction::Midi, {}, 3, true },
    DeleteCase { "plugin", AddTrackAction::PluginInstrument, "NoSuchSynth", 4, true },
    DeleteCase { "usermodule", AddTrackAction::ModuleInstrument, "Keys", 2, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (TrackDeleteTest, AnOutputServingAnotherLaneStaysAndForgetsTheDeletedTrack)
{
    auto* first = addTrack (AddTrackAction::Audio);
    ASSERT_NE (first, nullptr);
    auto* output = first->getOutputModule();

    // A second lane's bridge wired into the same output.
    auto* second = addTrack (AddTrackAction::Midi);
    ASSERT_NE (second, nullptr);
    // In a MIDI lane's list of created modules, index 1 is the bridge.
    auto* otherBridge = second->getCreatedModules()[1];
    first->wireConnection (otherBridge, 2, output, 0);

    auto* action = deleteTrack (first->getTrack());
    ASSERT_NE (action, nullptr);
    EXPECT_TRUE (rootHolds (output));
    // Three instead of the four in the audio case above, because the shared output stays.
    EXPECT_EQ (action->getRemovedModules().size(), 3u);

    for (auto* strip : editor.mixerPanel->getChannels())
        EXPECT_EQ (strip->getTrack(), nullptr);

    undoManager().clearUndoHistory();   // deletes the first track
    EXPECT_TRUE (rootHolds (output));
    EXPECT_EQ (output->pins[0]->connections.size(), 1u);   // only the other lane's cable is left
}

TEST_F (TrackDeleteTest, NoTrackGivenTakesTheFirstSelectedLaneAndNoneMeansNothing)
{
    auto* first = addTrack (AddTrackAction::Midi);
    auto* second = addTrack (AddTrackAction::Midi);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Clears any selection left by adding the lanes, so the next deletion has neither a track nor
    // a selected lane to work on.
    for (int i = 0; i < navigator.getNumTracks(); ++i)
        navigator.getTrack (i)->selected = false;

    EXPECT_EQ (deleteTrack (nullptr), nullptr);
    EXPECT_EQ (navigator.getNumTracks(), 2);

    second->getTrack()->selected = true;
    ASSERT_NE (deleteTrack (nullptr), nullptr);
    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_EQ (navigator.getTrack (0), first->getTrack());

    // A track that was never added to the arrangement is refused.
    Track stranger (Track::AUDIO, 44100.0);
    EXPECT_EQ (deleteTrack (&stranger), nullptr);
}

TEST_F (TrackDeleteTest, UndoPutsTheLaneBackAtItsFormerIndex)
{
    addTrack (AddTrackAction::Midi);
    auto* middle = addTrack (AddTrackAction::Midi);
    addTrack (AddTrackAction::Midi);

    ASSERT_NE (deleteTrack (middle->getTrack()), nullptr);
    ASSERT_TRUE (undoManager().undo());
    // A lane appended at the end would be at index 2 and leave the third lane here.
    EXPECT_EQ (navigator.getTrack (1), middle->getTrack());
}

TEST_F (TrackActionFixture, DeletingThePatchIsOneStepWhoseUndoSavesTheSameProject)
{
    ASSERT_NE (addTrack (AddTrackAction::Audio), nullptr);
    ASSERT_NE (addTrack (AddTrackAction::Midi), nullptr);

    const auto folder = home().getChildFile ("Songs");
    ASSERT_TRUE (folder.createDirectory());
    auto target = folder.getChildFile ("before.wrk");
    // Captures target by reference, so assigning a new path below redirects the second save.
    editor.chooseFile = [&target] (const juce::String&, const juce::File&, const juce::String&, bool) { return target; };
    Project::getInstance()->untitled = true;
    ASSERT_TRUE (editor.saveFile().wasOk());
    const auto before = target.loadFileAsString();

    // Lists each track as name:strip, with a dash for a track without a strip, so that bindings
    // can be compared as one string.
    const auto stripNames = [this]
    {
        juce::StringArray names;
        for (auto* track : navigator.getTracks())
            names.add (track->name + ":" + (stripOf (track) != nullptr ? stripOf (track)->getName() : juce::String ("-")));
        return names.joinIntoString (",");
    };
    const auto stripsBefore = stripNames();
    ASSERT_TRUE (stripsBefore.contains ("Audio 1:")) << stripsBefore;
    // Without a strip at the start, the comparison at the end would pass without proving anything.
    ASSERT_FALSE (stripsBefore.contains ("Audio 1:-")) << "the audio track plays through a strip";

    // Ctrl+A, then Backspace: every module and cable goes in one step.
    ASSERT_TRUE (editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'), &editor));
    ASSERT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), &editor));
    ASSERT_TRUE (editor.root->modules->empty());
    ASSERT_EQ (navigator.getNumTracks(), 2) << "the tracks stay";

    // A single undo has to bring back the whole patch. If the deletion were several steps, the
    // saved files would differ.
    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (navigator.getNumTracks(), 2) << "the undo took back the patch, not a track";

    target = folder.getChildFile ("after.wrk");
    // Set again so that the second save also asks chooseFile for its path.
    Project::getInstance()->untitled = true;
    ASSERT_TRUE (editor.saveFile().wasOk());
    EXPECT_EQ (target.loadFileAsString(), before);

    // Checked apart from the file, since it concerns the live link between track and strip.
    EXPECT_EQ (stripNames(), stripsBefore) << "a track lost its strip";
}

TEST_F (TrackDeleteTest, ATrackThatLeavesTheArrangementIsNoLongerShownInTheProperties)
{
    // The panel's "Show Plugin" button and the menu actions reach the track
    // it shows: a deleted lane, or the lanes of a replaced patch, must not stay.
    PropertyView view;
    // The project keeps the address of this local panel, so it is reset at the end before view
    // goes out of scope.
    Project::getInstance()->propertyView = &view;

    // The first way goes through an undoable action, the second empties the arrangement directly.
    // The panel must let go of the track in both.
    const struct { const char* path; std::function<void (Track*)> remove; } cases[] {
        { "Delete Track", [this] (Track* track) { ASSERT_NE (deleteTrack (track), nullptr); } },
        { "a patch replaced (New, Open, an example)", [this] (Track*) { navigator.clearTracks(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto* added = addTrack (AddTrackAction::Midi, "Lane", {});
        ASSERT_NE (added, nullptr);
        auto* track = added->getTrack();
        // The panel has to show the track first, or finding it empty after the removal would mean
        // nothing.
        ASSERT_EQ (view.getCurrentTrack(), track) << "a new lane is shown";

        c.remove (track);
        EXPECT_EQ (view.getCurrentTrack(), nullptr);
    }

    Project::getInstance()->propertyView = nullptr;
}
