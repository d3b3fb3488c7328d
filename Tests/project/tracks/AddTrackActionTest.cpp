/*
 * Runs the undoable add-track step for its four types and checks arrangement, patch and mixer
 * after perform, undo, redo and destruction. Undo takes the objects the step made out of the patch
 * but keeps them alive in the action, redo puts the same ones back, and clearing the history
 * deletes them only if they are undone at that moment. Further tests cover the choice of channel
 * and output, and input that is refused. They share the fixture's navigator, editor and undo
 * manager, and a single module factory that one test alters and restores.
 */
#include "TrackActionFixture.h"

#include "engine/AudioIn.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "project/TrackUtil.h"

namespace
{
// One track type and the patch it should produce. An empty trackName asks for a numbered default
// such as "Audio 1".
struct TypeCase
{
    const char* name;
    AddTrackAction::Type type;
    juce::String trackName;
    int trackType;
    std::vector<juce::String> moduleKinds;   // in creation order
    size_t numCables;
    bool hasOutput;
};

// Names a module by its dynamic type, so that a mismatch prints readable text. A user module
// matches none of the casts and comes out as plain "Module".
juce::String kindOf (Module* m)
{
    if (dynamic_cast<AudioIn*> (m)) return "AudioIn";
    if (dynamic_cast<TrackIn*> (m)) return "TrackIn";
    if (dynamic_cast<AudioOut*> (m)) return "AudioOut";
    if (dynamic_cast<AuxOut*> (m)) return "AuxOut";
    if (dynamic_cast<MidiGate*> (m)) return "MidiGate";
    if (dynamic_cast<MidiOut*> (m)) return "MidiOut";
    if (dynamic_cast<PluginModule*> (m)) return "PluginModule";
    return "Module";
}

class AddTrackTypes : public TrackActionFixture, public ::testing::WithParamInterface<TypeCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeCase; without it a failing case would be printed as raw bytes.
void PrintTo (const TypeCase& c, std::ostream* os) { *os << c.name; }

/** A user module file with an event input and two audio outputs. */
juce::String userModuleXml (int audioOuts = 2, bool eventIn = true)
{
    juce::String pins;

    if (eventIn)
        pins << "<Pin type=\"1\" direction=\"0\" index=\"1\" name=\"G\"/>";

    // Outputs are numbered from 2 whether or not the event input took index 1, so the default file
    // has outputs 2 and 3.
    for (int i = 0; i < audioOuts; ++i)
        pins << "<Pin type=\"0\" direction=\"1\" index=\"" << (2 + i) << "\" name=\"out\"/>";

    return "<Module name=\"Keys\" isInstrument=\"1\"><Pins>" + pins + "</Pins></Module>";
}
} // namespace

TEST_P (AddTrackTypes, PerformUndoRedoAndDestroyMoveTheSameObjects)
{
    const auto& c = GetParam();
    const auto file = home().getChildFile ("Keys.xml");
    file.replaceWithText (userModuleXml());

    // The file is written for each case, but only the user module type is given it; the others get
    // an empty File.
    auto* action = addTrack (c.type, c.trackName, c.type == AddTrackAction::ModuleInstrument ? file : juce::File());
    ASSERT_NE (action, nullptr);

    auto* track = action->getTrack();
    // Both lists are copied before the undo, so the checks after undo and redo look for the very
    // same pointers.
    const auto modules = action->getCreatedModules();
    const auto cables = action->getCreatedConnections();
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (navigator.getTrack (0), track);
    EXPECT_EQ (track->name, c.trackName.isEmpty() ? juce::String (c.type == AddTrackAction::Audio ? "Audio 1" : "MIDI 1") : c.trackName);
    EXPECT_EQ ((int) track->getType(), c.trackType);
    EXPECT_TRUE (mixerLists (track));

    std::vector<juce::String> kinds;

    for (auto* m : modules)
        kinds.push_back (kindOf (m));

    EXPECT_EQ (kinds, c.moduleKinds);
    EXPECT_EQ (cables.size(), c.numCables);
    EXPECT_EQ (action->getOutputModule() != nullptr, c.hasOutput);

    if (c.hasOutput)
    {
        EXPECT_NE (stripOf (track), nullptr);
    }

    // Relies on each TypeCase listing a TrackIn. This bridge has to point at the new track, since
    // it is what connects the lane to the patch.
    auto* bridge = *std::find_if (modules.begin(), modules.end(), [] (Module* m) { return dynamic_cast<TrackIn*> (m) != nullptr; });
    EXPECT_EQ (static_cast<TrackIn*> (bridge)->getTrack(), track);

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (navigator.getNumTracks(), 0);
    EXPECT_FALSE (mixerLists (track));
    EXPECT_EQ (stripOf (track), nullptr);

    // The modules can still be read here because the undone action keeps them alive. They also
    // have to come out of the undo unselected.
    for (auto* m : modules)
    {
        EXPECT_FALSE (rootHolds (m));
        EXPECT_FALSE (m->selected) << kindOf (m);
    }

    for (auto* cable : cables)
        EXPECT_FALSE (rootHoldsCable (cable));

    // Redo must not build replacements: the track, modules and cables are compared by address with
    // those of the first run.
    ASSERT_TRUE (undoManager().redo());
    EXPECT_EQ (navigator.getTrack (0), track);
    EXPECT_TRUE (mixerLists (track));

    for (auto* m : modules)
        EXPECT_TRUE (rootHolds (m));

    for (auto* cable : cables)
        EXPECT_TRUE (rootHoldsCable (cable));

    if (c.hasOutput)
    {
        EXPECT_NE (stripOf (track), nullptr);
    }

    // Destroyed while undone: the action deletes what it holds (AddressSanitizer watches).
    std::vector<juce::Component::SafePointer<Module>> watched (modules.begin(), modules.end());
    ASSERT_TRUE (undoManager().undo());
    undoManager().clearUndoHistory();

    // A SafePointer becomes null when its component is deleted, so deletion can be checked without
    // touching freed memory.
    for (auto& m : watched)
        EXPECT_EQ (m.getComponent(), nullptr);

    EXPECT_TRUE (editor.root->connections->empty());
}

// The user module's four cables are one from gate to bridge, one to its event input and one for
// each of its two audio outputs. The plugin name matches nothing installed, yet the track and its
// PluginModule are still made. The case names become test name suffixes, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Types, AddTrackTypes, ::testing::Values (
    TypeCase { "audio", AddTrackAction::Audio, {}, 0, { "AudioIn", "AudioIn", "TrackIn", "AudioOut" }, 4, true },
    TypeCase { "midi", AddTrackAction::Midi, {}, 1, { "MidiGate", "TrackIn", "MidiOut" }, 2, false },
    TypeCase { "plugin", AddTrackAction::PluginInstrument, "NoSuchSynth", 2, { "MidiGate", "TrackIn", "PluginModule", "AudioOut" }, 4, true },
    TypeCase { "usermodule", AddTrackAction::ModuleInstrument, "Keys", 2, { "MidiGate", "TrackIn", "Module", "AudioOut" }, 4, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The counterpart to destruction while undone: here the track and modules are in use by the
// arrangement and the patch, so an action that deleted them would leave both with dangling
// pointers.
TEST_F (TrackActionFixture, DestroyedWhileDoneTheActionDeletesNothing)
{
    auto* action = addTrack (AddTrackAction::Midi);
    ASSERT_NE (action, nullptr);
    juce::Component::SafePointer<Module> first (action->getCreatedModules().front());

    undoManager().clearUndoHistory();
    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_NE (first.getComponent(), nullptr);
}

TEST_F (TrackActionFixture, NextFreeMidiChannelSkipsTakenChannelsAndAudioTracks)
{
    EXPECT_EQ (TrackUtil::getNextFreeMidiChannel (&navigator), 1);

    // MIDI tracks hold 1, 2 and 4. The audio track set to 3 below does not count, so 3 is the
    // lowest free channel.
    for (int channel : { 1, 2, 4 })
        navigator.addTrack (Track::MIDI, 44100.0)->midiChannel = channel;

    navigator.addTrack (Track::AUDIO, 44100.0)->midiChannel = 3;
    EXPECT_EQ (TrackUtil::getNextFreeMidiChannel (&navigator), 3);

    // Instrument tracks do count. With 3 to 16 filled as well no channel is free, and the answer
    // falls back to 1, as it does without a navigator.
    for (int channel = 3; channel <= 16; ++channel)
        navigator.addTrack (Track::INSTRUMENT, 44100.0)->midiChannel = channel;

    EXPECT_EQ (TrackUtil::getNextFreeMidiChannel (&navigator), 1);
    EXPECT_EQ (TrackUtil::getNextFreeMidiChannel (nullptr), 1);
}

TEST_F (TrackActionFixture, MidiAndInstrumentTracksTakeTheNextFreeChannel)
{
    // The order matters: the MIDI track must already be in the arrangement, holding channel 1,
    // when the instrument track looks for a free one.
    auto* midi = addTrack (AddTrackAction::Midi);
    auto* instrument = addTrack (AddTrackAction::PluginInstrument, "NoSuchSynth");
    ASSERT_NE (midi, nullptr);
    ASSERT_NE (instrument, nullptr);

    EXPECT_EQ (midi->getTrack()->midiChannel.load(), 1);
    // The casts rely on the creation order: the gate comes first, and the third module is the
    // MidiOut of a MIDI track or the PluginModule of an instrument track. Gate, output and track
    // have to agree on the channel.
    EXPECT_EQ (static_cast<MidiGate*> (midi->getCreatedModules()[0])->getChannel(), 1);
    EXPECT_EQ (static_cast<MidiOut*> (midi->getCreatedModules()[2])->getMidiChannel(), 1);
    EXPECT_EQ (instrument->getTrack()->midiChannel.load(), 2);
    EXPECT_EQ (static_cast<MidiGate*> (instrument->getCreatedModules()[0])->getChannel(), 2);
    EXPECT_EQ (instrument->getTrack()->instrument, instrument->getCreatedModules()[2]);
    EXPECT_EQ (instrument->getTrack()->name, "NoSuchSynth");
}

TEST_F (TrackActionFixture, TheFirstAudioTrackUsesAFreeAudioOutAndTheNextAnAux)
{
    auto* first = addTrack (AddTrackAction::Audio);
    auto* second = addTrack (AddTrackAction::Audio);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The first track takes the main output, so the second has to make do with an AuxOut.
    EXPECT_NE (dynamic_cast<AudioOut*> (first->getOutputModule()), nullptr);
    EXPECT_NE (dynamic_cast<AuxOut*> (second->getOutputModule()), nullptr);
    EXPECT_EQ (second->getTrack()->name, "Audio 2");

    // Rows: every new track's modules sit below everything else.
    EXPECT_EQ (first->getCreatedModules()[0]->getY(), 40);
    // Modules 0 and 1 are the two AudioIns, so the second track has to start below the lower edge
    // of the first track's second input.
    EXPECT_GT (second->getCreatedModules()[0]->getY(), first->getCreatedModules()[1]->getBottom());
}

TEST_F (TrackActionFixture, AReusedOutputStaysButItsStripForgetsTheUndoneTrack)
{
    undoManager().beginNewTransaction();
    // Puts an unconnected output into the patch by hand, so it belongs to the patch and not to the
    // action added next.
    auto* output = new AudioOut();
    output->configurePins();
    editor.root->modules->push_back (output);
    editor.addAndMakeVisible (output);
    editor.configureAudioModule (output, &editor);

    auto* action = addTrack (AddTrackAction::Audio);
    ASSERT_NE (action, nullptr);
    EXPECT_EQ (action->getOutputModule(), output);
    // Three modules instead of the usual four, because the output was found and not created. The
    // action must leave it out of its list, or it would delete it along with its own modules.
    EXPECT_EQ (action->getCreatedModules().size(), 3u);
    EXPECT_NE (stripOf (action->getTrack()), nullptr);

    ASSERT_TRUE (undoManager().undo());
    EXPECT_TRUE (rootHolds (output));
    EXPECT_TRUE (output->pins[0]->connections.empty());

    // The strip outlives the track here because its output stays. It has to drop its track pointer
    // now, before clearing the history deletes the track.
    for (auto* strip : editor.mixerPanel->getChannels())
        EXPECT_EQ (strip->getTrack(), nullptr);

    undoManager().clearUndoHistory();   // deletes the track
    EXPECT_TRUE (rootHolds (output));
}

// Without its bridge an audio lane could neither play nor record: the step
// fails and makes no lane, the patch's own output stays free, and the inputs
// made before the refusal stay in the patch (the discarded action keeps none).
TEST_F (TrackActionFixture, AnAudioTrackWhoseBridgeTheCatalogueRefusesIsNotMade)
{
    auto* output = new AudioOut();
    output->configurePins();
    editor.root->modules->push_back (output);
    editor.addAndMakeVisible (output);
    editor.configureAudioModule (output, &editor);

    // The factory is a single shared instance, so this affects all code that makes modules until
    // the pointer is put back at the end of the test.
    PrefabFactory::getInstance()->trackNavigator = nullptr;   // no Track In without an arrangement

    // Tries both ways in, the undoable action and the direct helper. Each makes its two inputs
    // before the bridge is refused, which gives the four counted below.
    EXPECT_EQ (addTrack (AddTrackAction::Audio), nullptr);
    EXPECT_EQ (TrackUtil::createAudioTrack (&editor, &navigator, editor.root.get()), nullptr);

    EXPECT_EQ (navigator.getNumTracks(), 0);
    // A failed step must leave no entry behind, or the user could undo something that never
    // happened.
    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_TRUE (rootHolds (output));
    EXPECT_TRUE (output->pins[0]->connections.empty());
    EXPECT_TRUE (editor.root->connections->empty());

    for (auto* strip : editor.mixerPanel->getChannels())
        EXPECT_EQ (strip->getTrack(), nullptr);

    std::vector<juce::Component::SafePointer<Module>> inputs;

    for (auto* module : *editor.root->modules)
        if (dynamic_cast<AudioIn*> (module) != nullptr)
            inputs.emplace_back (module);

    EXPECT_EQ (inputs.size(), 4u);   // two per attempt

    for (auto& input : inputs)
        EXPECT_NE (input.getComponent(), nullptr);

    // Restored so that later users of the shared factory can make a TrackIn again.
    PrefabFactory::getInstance()->trackNavigator = &navigator;
}

TEST_F (TrackActionFixture, UserModuleFilesThatCannotServeMakeNoTrack)
{
    struct Case { const char* name; std::function<juce::File (const juce::File&)> make; };
    // Each entry builds its own bad file in the test's home folder. The last is well-formed XML,
    // 5000 elements deep, so it has to be refused for its nesting and not for its syntax.
    const Case cases[] = {
        { "missing", [] (const juce::File& dir) { return dir.getChildFile ("gone.xml"); } },
        { "a folder", [] (const juce::File& dir) { auto f = dir.getChildFile ("folder"); f.createDirectory(); return f; } },
        { "not xml", [] (const juce::File& dir) { auto f = dir.getChildFile ("text.xml"); f.replaceWithText ("just words"); return f; } },
        { "cut off", [] (const juce::File& dir) { auto f = dir.getChildFile ("cut.xml"); f.replaceWithText ("<Module name=\"x\"><Pins>"); return f; } },
        { "too deep", [] (const juce::File& dir)
          {
              auto f = dir.getChildFile ("deep.xml");
              f.replaceWithText (juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000));
              return f;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file is rejected before anything is built, so unlike a refused bridge this leaves no
        // modules in the patch.
        EXPECT_EQ (addTrack (AddTrackAction::ModuleInstrument, "x", c.make (home())), nullptr);
        EXPECT_EQ (navigator.getNumTracks(), 0);
        EXPECT_TRUE (editor.root->modules->empty());
        EXPECT_FALSE (undoManager().canUndo());
    }
}

TEST_F (TrackActionFixture, AUserModuleWithoutPinsStillMakesTheTrack)
{
    const auto file = home().getChildFile ("bare.xml");
    // One audio output and no event input. The track is still made, with two cables fewer than for
    // the default file: one for the missing event input and one for the missing second output.
    file.replaceWithText (userModuleXml (1, false));
    auto* action = addTrack (AddTrackAction::ModuleInstrument, "bare", file);
    ASSERT_NE (action, nullptr);
    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_NE (action->getOutputModule(), nullptr);
    EXPECT_EQ (action->getCreatedConnections().size(), 2u);   // gate to bridge, one audio output
}

TEST_F (TrackActionFixture, AHugeModuleIndexInAUserFileNeverOverflowsTheCatalogue)
{
    const auto file = home().getChildFile ("huge.xml");
    // The inner index is the largest 64-bit signed value, so counting one past it would overflow.
    file.replaceWithText ("<Module name=\"Keys\" isInstrument=\"1\"><Pins/><Modules>"
                          "<Module name=\"inner\" index=\"9223372036854775807\"/></Modules></Module>");
    // The result is not checked, because either outcome will do; what matters is the state the
    // factory is left in.
    addTrack (AddTrackAction::ModuleInstrument, "Keys", file);

    auto* factory = PrefabFactory::getInstance();
    // The next index drawn has to stay positive and below the maximum, which shows that the file's
    // value neither wrapped the counter nor used it up.
    const auto drawn = factory->drawIndex();
    EXPECT_GT (drawn, 0);
    EXPECT_LT (drawn, std::numeric_limits<juce::int64>::max());
}
