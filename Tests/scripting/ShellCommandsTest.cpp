/*
 * Sends typed shell lines to commands working on a real patch editor, arrangement and engine, then
 * checks the reply text, the state left behind and the undo history. A test passes a line to
 * call(), which splits it and runs the function registered in the parser; ShellCommands then acts
 * on the same editor, navigator and engine the test reads afterwards. Export and plug-in scan end
 * in callbacks that record into the fixture. The undo tests count steps, so an extra edit before
 * the first undo would shift what they expect.
 */
#include "../project/tracks/TrackActionFixture.h"

#include "engine/AudioEngine.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/AddModuleAction.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "project/MidiRegion.h"
#include "scripting/ChatGPTInterface.h"
#include "scripting/ShellCommands.h"
#include "ui/main/ShellCommandTable.h"

namespace
{
/** The nine commands on a real patch editor, arrangement, mixer panel and
    engine, with the export and the plug-in scan recorded instead of started. */
class ShellCommandsTest : public TrackActionFixture
{
public:
    ShellCommandsTest()
    {
        engine.engineRunning = true;
        ShellHost host;
        host.patchEditor = &editor;
        host.navigator = &navigator;
        host.engine = &engine;
        // Captures this, so exportOutcome is read when the export starts and a test can change it
        // between two calls. The attempt is recorded before the outcome is returned, so a failed
        // start counts too.
        host.startExport = [this] (const juce::File& file, double seconds)
        {
            exports.push_back ({ file, seconds });
            return exportOutcome;
        };
        host.openPluginScan = [this] { ++scans; };
        commands = std::make_unique<ShellCommands> (host);
        commands->registerCommands (parser);
    }

    // The body runs before any member or the base fixture is destroyed. Actions dropped here may
    // hold modules that an undo took out of the patch, and these have to go while editor,
    // navigator and engine still exist.
    ~ShellCommandsTest() override
    {
        undoManager().clearUndoHistory();
    }

    /** Runs a line as the shell splits it. */
    std::string call (const std::string& line)
    {
        // Extraction skips runs of blanks, so no empty argument arises. "set x 88200 1100" gives
        // the name set and the arguments x, 88200 and 1100. The line needs at least one word, as
        // front() below is undefined on an empty list.
        std::istringstream words (line);
        CommandParser::Arguments args;
        for (std::string word; words >> word;)
            args.push_back (word);

        const auto name = args.front();
        args.erase (args.begin());
        return parser.commands.at (name) (args);
    }

    // Leaves the new track current, with two overlapping regions: the first covers samples 1024 to
    // 45123, the second 2048 to 3047. Sample 2500 lies in both, 1100 only in the first and 1000 in
    // neither.
    Track* midiTrackWithRegions()
    {
        auto* track = navigator.addTrack (Track::MIDI, 44100.0);
        auto* first = track->addMidiRegion (44100.0, 1024, 44100);
        // Message times are given with the region's start included, and list messages prints them
        // without it: 45124 comes out as 44100. The note-off is earlier but added last, so the
        // listing also shows that the order of adding is kept.
        first->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0, 1024 + 44100);
        first->addMessage (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0.0, 1024 + 22050);
        track->addMidiRegion (44100.0, 2048, 1000);
        return track;
    }

    /** No cable and no pin link of the root reaches a module that is not in the root. */
    void expectNoLooseCables (const char* when)
    {
        // All pins are gathered before any link is checked, because a pin may link to a module
        // further down the list. Links are only compared as addresses, so one left over from a
        // deleted pin is reported without being read.
        std::set<const Pin*> pinsInPatch;
        for (auto* module : *editor.root->modules)
            for (auto* pin : module->pins)
                pinsInPatch.insert (pin);

        // The cable list and the links inside the pins record the same connection separately, so a
        // cable removed from just one of them shows up only when both are walked.
        for (auto* cable : *editor.root->connections)
        {
            EXPECT_TRUE (rootHolds (cable->sourceModule)) << when;
            EXPECT_TRUE (rootHolds (cable->targetModule)) << when;
        }

        for (auto* module : *editor.root->modules)
            for (auto* pin : module->pins)
                for (auto* linked : pin->connections)
                    EXPECT_TRUE (pinsInPatch.count (linked) == 1) << when << ": a pin of " << module->getName() << " links a pin outside the patch";
    }

    // Returns the match with index nth in patch order, or null when there are too few. The
    // countdown sits behind the cast, so other module types don't use it up: with nth 1, the first
    // match lowers it to 0 and the second is returned.
    template <typename ModuleType>
    ModuleType* findModule (int nth = 0) const
    {
        for (auto* module : *editor.root->modules)
            if (auto* typed = dynamic_cast<ModuleType*> (module); typed != nullptr && nth-- == 0)
                return typed;

        return nullptr;
    }

    // Looks in one direction only: whether holder's pin lists other's pin, not the reverse.
    // Swapping the ends can change the answer. Pin numbers are not range-checked.
    static bool keeps (Module* holder, int holderPin, Module* other, int otherPin)
    {
        const auto& links = holder->pins[(size_t) holderPin]->connections;
        return std::find (links.begin(), links.end(), other->pins[(size_t) otherPin]) != links.end();
    }

    AudioEngine engine;
    CommandParser parser;
    std::unique_ptr<ShellCommands> commands;
    std::vector<std::pair<juce::File, double>> exports;
    juce::Result exportOutcome = juce::Result::ok();
    int scans = 0;
};
} // namespace

TEST_F (ShellCommandsTest, HelpListsTheElevenCommandsOfTheTableInByteOrder)
{
    // A parser of its own, because the fixture's holds just what ShellCommands registers. The
    // host's export and scan callbacks stay unset, which is enough here, as help is the one
    // command run.
    CommandParser table;
    ShellCommandTable filler;
    ShellHost host;
    host.patchEditor = &editor;
    host.navigator = &navigator;
    host.engine = &engine;
    filler.fill (table, host, {});

    ASSERT_NE (filler.getAssistant(), nullptr);
    EXPECT_TRUE (filler.getAssistant()->apiKey.isEmpty());
    EXPECT_EQ (filler.getAssistant()->model, "claude-sonnet-4-6");

    EXPECT_EQ (table.commands.at ("help") ({ "ignored" }),
               "Available commands:\n"
               "- add: Add tracks and regions\n.Available options are midi, audio and midiregion.\n"
               "Adding a midi region requires 2 arguments samplepos and position in samples.\n"
               "- chatgpt: Frage an Claude senden (alias)\n"
               "- claude: Frage an Claude senden\n"
               "- export: Export track as audio.\n"
               "- get: Gets a value.\n"
               "- help: Show help.\n"
               "- list: List regions of current track.\n"
               "- run: Start the audio engine.\n"
               "- scan: Start plugin scan.\n"
               "- set: set [sample in region][samplepos]\n"
               "- stop: Stop the audio engine.\n");
    EXPECT_EQ (table.deferredCommands.size(), 2u);
}

TEST_F (ShellCommandsTest, RepliesWithoutACurrentTrack)
{
    // These replies also fix the order of the checks: "add midiregion 5" is refused for its
    // argument count before a track is looked for, while "add midiregion 0 100" gets as far as the
    // missing track. Names are case-sensitive, as "add Audio" shows.
    const struct { const char* line; const char* reply; } cases[] {
        { "add", "Error: No arguments provided." },
        { "add Audio", "Error: Unknown argument." },
        { "add instrument", "Error: Missing instrument name." },
        { "add midiregion 5", "Error: Missing arguments for MIDI region." },
        { "add midiregion 0 100", "Error: No track selected." },
        { "list", "Error: No arguments provided." },
        { "list tracks", "Error: Unknown argument." },
        { "list regions", "Error: No track selected." },
        { "list messages", "Error: No track selected." },
        { "set region 1", "Error: Missing arguments." },
        { "set track pan 0.5", "Error: Track pan cannot be set from the shell." },
        { "set track mute 1", "Error: Track mute cannot be set from the shell." },
        { "set track colour 1", "Error: Unknown argument." },
        { "set track volume 1e99", "Error: Invalid value." },
        { "set x 100 0", "Error: No track selected." },
        { "get", "Error: No arguments provided." },
        { "get track", "Error: Unknown argument." },
        { "get currentregion", "Error: No track selected." },
        { "get region 5", "Error: No track selected." },
        { "scan", "Plugin scan started." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (call (c.line), c.reply) << c.line;

    EXPECT_EQ (scans, 1);
    EXPECT_EQ (navigator.getNumTracks(), 0);
}

TEST_F (ShellCommandsTest, ListsGetsAndMovesTheRegionsOfTheCurrentTrack)
{
    auto* track = midiTrackWithRegions();
    ASSERT_EQ (navigator.getCurrentTrack(), track);

    EXPECT_EQ (call ("list regions"), "Region 1024 - 44100\nRegion 2048 - 1000\n");
    EXPECT_EQ (call ("get region"), "Error: Missing region index.");
    EXPECT_EQ (call ("get region 2500"), "Region 1024 - 44100");   // the first of two that overlap
    EXPECT_EQ (call ("get region 99999"), "Error: Region not found.");

    // One sample before the first region, then its very first sample: the start belongs to the
    // region.
    track->playPosition = 1023;
    EXPECT_EQ (call ("list messages"), "Error: No region found.");
    EXPECT_EQ (call ("get currentregion"), "Error: Current region not found.");

    track->playPosition = 1024;
    EXPECT_EQ (call ("get currentregion"), "Region 1024 - 44100");
    EXPECT_EQ (call ("list messages"), "Message at 44100 - Note on C3 Velocity 100 Channel 1\n"
                                       "Message at 22050 - Note off C3 Velocity 0 Channel 1\n");

    // Moved to 88200 snapped down to the project's 128-sample buffer.
    EXPECT_EQ (call ("set x 88200 1000"), "Error: Region not found.");
    EXPECT_EQ (call ("set x 88200 1100"), "Region updated.");
    EXPECT_EQ (track->getRegions()[0]->getStartPosition(), 88192);
    // A negative target is held at 0. Sample 2100 was in both regions before the move above and
    // now finds the second, because the first has left for 88192.
    EXPECT_EQ (call ("set region -5 2100"), "Region updated.");
    EXPECT_EQ (track->getRegions()[1]->getStartPosition(), 0);

    // Position comes first, then length, and here the position is not snapped: 4410 is no multiple
    // of 128 and would have become 4352.
    EXPECT_EQ (call ("add midiregion 4410 441"), "MIDI region added.");
    ASSERT_EQ (track->getRegions().size(), 3u);
    EXPECT_EQ (track->getRegions()[2]->getStartPosition(), 4410);
    EXPECT_EQ (track->getRegions()[2]->getNumSamples(), 441);
    EXPECT_EQ (call ("add midiregion x y"), "MIDI region added.");   // words that are no numbers read as 0

    // A track without regions lists nothing.
    navigator.addTrack (Track::MIDI, 44100.0);
    EXPECT_EQ (call ("list regions"), "");
}

TEST_F (ShellCommandsTest, IntegersReadAsAtoiReadsThemWithoutOverflow)
{
    // Leading blanks and a sign are accepted, and reading ends at the first character that is no
    // digit, so 3.9 gives 3 and x5 gives 0. The two long numbers exceed even 64 bits and must come
    // out as the int limits; atoi itself leaves such input undefined.
    const struct { const char* word; int value; } cases[] {
        { "42", 42 }, { "  -17x", -17 }, { "+8", 8 }, { "x5", 0 }, { "", 0 }, { "3.9", 3 },
        { "99999999999999999999", std::numeric_limits<int>::max() }, { "-99999999999999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShellCommands::readInteger (c.word), c.value) << c.word;
}

TEST_F (ShellCommandsTest, StopAndRunSwitchTheEngineWithoutTouchingTheTransport)
{
    EXPECT_EQ (call ("stop"), "Engine stopped.");
    EXPECT_FALSE (engine.engineRunning.load());
    EXPECT_EQ (call ("run"), "Engine started.");
    EXPECT_TRUE (engine.engineRunning.load());
    EXPECT_FALSE (navigator.isPlaying());

    // No track has been added, yet the mixer panel already has a first channel, and that one takes
    // the volume.
    EXPECT_EQ (call ("set track volume 0.25"), "Volume set.");
    EXPECT_DOUBLE_EQ (editor.mixerPanel->getChannels().front()->getVolume(), 0.25);
}

TEST_F (ShellCommandsTest, ExportStartsOnlyWithAUsableLengthAndPathAndRepliesOnceStarted)
{
    ASSERT_EQ (call ("add midi"), "MIDI track added.");
    auto* bridge = findModule<TrackIn>();
    ASSERT_NE (bridge, nullptr);

    const auto target = home().getChildFile ("out.wav").getFullPathName().toStdString();
    // Covers a missing, zero, negative or unreadable length, a relative path, and a directory
    // given as the file. 1e39 is above the float maximum of about 3.4e38; 1e30 is below it and
    // fails on the frame count instead.
    const struct { std::string line; std::string reply; } refused[] {
        { "export " + target, "Error: No arguments provided." },
        { "export " + target + " 0", "Error: Invalid length." },
        { "export " + target + " -3", "Error: Invalid length." },
        { "export " + target + " x", "Error: Invalid length." },
        { "export " + target + " 1e39", "Error: Invalid length." },           // not a float
        { "export " + target + " 1e30", "Error: Invalid length." },           // more frames than an export holds
        { "export " + target + " 10e0006000000000", "Error: Invalid length." },   // past any reader's exponent
        { "export out.wav 10", "Error: The output path must be absolute." },
        { "export " + home().getFullPathName().toStdString() + " 10", "Error: Cannot write " + home().getFullPathName().toStdString() + "." },
    };

    for (const auto& c : refused)
    {
        EXPECT_EQ (call (c.line), c.reply) << c.line;
        EXPECT_TRUE (engine.engineRunning.load()) << c.line;
        EXPECT_FALSE (engine.bounce.load()) << c.line;
        EXPECT_FALSE (bridge->bounceMode.load()) << c.line;
    }

    EXPECT_TRUE (exports.empty());

    // A start that fails leaves the flags as they were.
    exportOutcome = juce::Result::fail ("busy disk");
    EXPECT_EQ (call ("export " + target + " 10"), "Error: Export could not start: busy disk");
    EXPECT_TRUE (engine.engineRunning.load());
    EXPECT_FALSE (engine.bounce.load());
    EXPECT_FALSE (bridge->bounceMode.load());

    exportOutcome = juce::Result::ok();
    EXPECT_EQ (call ("export " + target + " 2.5"), "Export finished.");
    // Two entries: the failed start and this one. The refused lines never reached the callback.
    ASSERT_EQ (exports.size(), 2u);
    EXPECT_EQ (exports.back().first.getFullPathName().toStdString(), target);
    EXPECT_DOUBLE_EQ (exports.back().second, 2.5);
    // A started export changes three flags: the engine stops running, and bounce goes on in both
    // the engine and the bridge. The reply is already there, so it does not wait for rendering to
    // end.
    EXPECT_FALSE (engine.engineRunning.load());
    EXPECT_TRUE (engine.bounce.load());
    EXPECT_TRUE (bridge->bounceMode.load());

    // A second export while one renders would stop the first.
    EXPECT_EQ (call ("export " + target + " 2.5"), "Error: An export is already running.");
    EXPECT_EQ (exports.size(), 2u);
    EXPECT_TRUE (engine.bounce.load());
}

TEST_F (ShellCommandsTest, AddMidiBuildsTheTrackPatchAndEachUndoStepTakesItsCablesWithIt)
{
    ASSERT_EQ (call ("add midi"), "MIDI track added.");

    auto* gate = findModule<MidiGate>();
    auto* bridge = findModule<TrackIn>();
    auto* midiOut = findModule<MidiOut>();
    ASSERT_TRUE (gate != nullptr && bridge != nullptr && midiOut != nullptr);
    EXPECT_EQ (gate->getPosition(), juce::Point<int> (20, 40));
    EXPECT_EQ (bridge->getPosition(), juce::Point<int> (180, 40));
    EXPECT_EQ (midiOut->getPosition(), juce::Point<int> (340, 40));

    auto* track = navigator.getTrack (0);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->name, "MIDI 2");
    EXPECT_EQ (track->getType(), Track::MIDI);
    EXPECT_EQ (track->midiChannel.load(), 1);
    EXPECT_EQ (bridge->getTrack(), track);
    EXPECT_EQ (gate->getChannel(), 1);   // the gate keeps its default

    EXPECT_TRUE (keeps (gate, 1, bridge, 4));
    EXPECT_TRUE (keeps (bridge, 5, midiOut, 0));
    EXPECT_EQ (editor.root->connections->size(), 2u);
    expectNoLooseCables ("after add");

    // Three undo steps, the newest module first, each with its cable.
    ASSERT_TRUE (undoManager().undo());
    // An undone module is out of the root but not deleted. It is held for redo, which is why these
    // pointers can be compared again after the redos below.
    EXPECT_FALSE (rootHolds (midiOut));
    EXPECT_TRUE (bridge->pins[5]->connections.empty());
    EXPECT_EQ (editor.root->connections->size(), 1u);
    expectNoLooseCables ("after undo 1");

    ASSERT_TRUE (undoManager().undo());
    EXPECT_FALSE (rootHolds (bridge));
    EXPECT_TRUE (gate->pins[1]->connections.empty());
    EXPECT_TRUE (editor.root->connections->empty());
    expectNoLooseCables ("after undo 2");

    ASSERT_TRUE (undoManager().undo());
    EXPECT_TRUE (editor.root->modules->empty());
    // The three module steps are the command's whole history; creating the track adds no fourth.
    EXPECT_FALSE (undoManager().canUndo());

    // Redo brings back the same modules with their cables.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (undoManager().redo());
        expectNoLooseCables ("after a redo");
    }

    EXPECT_TRUE (rootHolds (gate) && rootHolds (bridge) && rootHolds (midiOut));
    EXPECT_TRUE (keeps (gate, 1, bridge, 4));
    EXPECT_TRUE (keeps (bridge, 5, midiOut, 0));
    EXPECT_EQ (editor.root->connections->size(), 2u);

    // Undo in the middle, then a new edit: the held modules go with the history.
    ASSERT_TRUE (undoManager().undo());
    ASSERT_TRUE (undoManager().undo());
    ASSERT_EQ (call ("add midiregion 0 100"), "MIDI region added.");
    undoManager().clearUndoHistory();
    expectNoLooseCables ("after dropping the history");

    // The deleted bridge left the track's listeners (AddressSanitizer sees a stale one).
    ASSERT_EQ (navigator.getNumTracks(), 1);
    navigator.getTrack (0)->dispatchMidiMessages (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_TRUE (rootHolds (gate));
}

TEST_F (ShellCommandsTest, AddMidiTwiceTakesTheNextChannelAndRowBelowTheLowestModule)
{
    // An obstacle for the new row, placed without the undo manager. Its top is set to 300 less its
    // height, so its bottom is at 300 however tall it is, and the next row starts at 300 + 30 =
    // 330.
    AddModuleAction placed (&editor, { 500, 0 }, 61);
    ASSERT_TRUE (placed.perform());
    placed.getModule()->setTopLeftPosition (500, 300 - placed.getModule()->getHeight());
    undoManager().clearUndoHistory();

    ASSERT_EQ (call ("add midi"), "MIDI track added.");
    // Index 1, because the module placed by hand is itself a MidiGate and takes index 0.
    EXPECT_EQ (findModule<MidiGate> (1)->getPosition(), juce::Point<int> (20, 330));

    int lowest = 0;
    for (auto* module : *editor.root->modules)
        lowest = juce::jmax (lowest, module->getBottom());

    ASSERT_EQ (call ("add midi"), "MIDI track added.");
    EXPECT_EQ (findModule<MidiGate> (2)->getPosition(), juce::Point<int> (20, lowest + 30));

    ASSERT_EQ (navigator.getNumTracks(), 2);
    EXPECT_EQ (navigator.getTrack (0)->name, "MIDI 2");
    EXPECT_EQ (navigator.getTrack (1)->name, "MIDI 3");
    EXPECT_EQ (navigator.getTrack (0)->midiChannel.load(), 1);
    EXPECT_EQ (navigator.getTrack (1)->midiChannel.load(), 2);
    EXPECT_EQ (findModule<MidiOut> (1)->getMidiChannel(), 2);
}

TEST_F (ShellCommandsTest, AddInstrumentWiresGatePluginAndOutputOneUndoStepPerModule)
{
    ASSERT_EQ (call ("add instrument Keys extra"), "Instrument track added.");

    auto* gate = findModule<MidiGate>();
    auto* bridge = findModule<TrackIn>();
    auto* plugin = findModule<PluginModule>();
    auto* output = findModule<AudioOut>();
    ASSERT_TRUE (gate != nullptr && bridge != nullptr && plugin != nullptr && output != nullptr);
    EXPECT_EQ (gate->getPosition(), juce::Point<int> (100, 100));
    EXPECT_EQ (bridge->getPosition(), juce::Point<int> (260, 100));
    EXPECT_EQ (plugin->getPosition(), juce::Point<int> (420, 100));
    EXPECT_EQ (output->getPosition(), juce::Point<int> (580, 100));
    EXPECT_EQ (gate->getChannel(), 1);

    auto* track = navigator.getTrack (0);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->name, "Keys");
    EXPECT_EQ (track->pluginName, "Keys");
    EXPECT_EQ (track->getType(), Track::INSTRUMENT);
    EXPECT_EQ (track->instrument, plugin);
    EXPECT_EQ (stripOf (track) != nullptr, true);

    EXPECT_TRUE (keeps (gate, 1, bridge, 4));
    EXPECT_TRUE (keeps (bridge, 5, plugin, 4));
    // These links are held at the receiving end, the reverse of the two above, so output is the
    // holder: its pins 0 and 1 list the plug-in's pins 2 and 3.
    EXPECT_TRUE (keeps (output, 0, plugin, 2));
    EXPECT_TRUE (keeps (output, 1, plugin, 3));
    EXPECT_EQ (editor.root->connections->size(), 4u);

    // One module goes per undo, leaving 3, 2, 1 and then 0.
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE (undoManager().undo()) << step;
        expectNoLooseCables ("undoing the instrument track");
        EXPECT_EQ ((int) editor.root->modules->size(), 4 - step);
    }

    EXPECT_TRUE (editor.root->connections->empty());
}

TEST_F (ShellCommandsTest, AddAudioIsOneUndoStep)
{
    ASSERT_EQ (call ("add audio more words"), "Audio track added.");
    ASSERT_EQ (navigator.getNumTracks(), 1);
    EXPECT_EQ (navigator.getTrack (0)->getType(), Track::AUDIO);
    EXPECT_FALSE (editor.root->modules->empty());

    // One undo takes away both the track and its modules, where add midi needs three for its
    // modules.
    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (navigator.getNumTracks(), 0);
    EXPECT_TRUE (editor.root->modules->empty());
    EXPECT_FALSE (undoManager().canUndo());
}
