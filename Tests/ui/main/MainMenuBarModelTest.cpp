/*
 * Checks what the main menus list and what each item number does, against a test host that records
 * the calls and messages it receives. Menus are compared as one line of text, while actions are
 * started by item number and judged by the track list, the project and the host's records. Command
 * items carry their command's number plus a fixed offset, so the tests also check that they never
 * start a plain item with the same number. Two tests open a real window with a menu bar, because
 * popups and their messages need one. The project is a shared singleton and the host holds plain
 * pointers to objects local to a test, so tests put back such values before they end.
 */
#include "MainMenuTestHost.h"
#include "MenuTestSupport.h"
#include "ui/GuiTestSupport.h"

#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/main/ArrangementMenuActions.h"
#include "ui/main/FolderMenus.h"
#include "ui/main/MainMenuIds.h"
#include "ui/widgets/MainTabbedComponent.h"

namespace
{
    /** A menu bar across the top of a real window, shown and in front. */
    struct MenuBarWindow
    {
        // The model is not owned and must outlive this object, since the bar keeps using it until
        // the destructor detaches it.
        explicit MenuBarWindow (juce::MenuBarModel* model) : bar (model)
        {
            content.addAndMakeVisible (bar);
            content.setSize (800, 400);
            bar.setBounds (0, 0, 800, 25);

            window.setUsingNativeTitleBar (true);
            // The window takes its size from the content, so the content is given its 800 by 400
            // beforehand. Non-owned means that the window will not delete this member.
            window.setContentNonOwned (&content, true);
            window.setTopLeftPosition (40, 40);
            window.setVisible (true);
            window.toFront (true);
            // Showing a window and bringing it to the front are completed by messages, so these
            // get 300 ms before a test uses the bar.
            deliverMessages (300);
        }

        ~MenuBarWindow()
        {
            // Both links are cut while bar, window and content all still exist: the bar stops
            // listening to the model, then the window lets go of the content.
            bar.setModel (nullptr);
            window.clearContentComponent();
        }

        juce::Component content;
        juce::MenuBarComponent bar;
        juce::DocumentWindow window { "Menus", juce::Colours::black, 0 };
    };

    /** Delivers messages until the condition holds, for two seconds at most. */
    template <typename Condition>
    bool waitFor (Condition&& condition)
    {
        // 100 rounds of 20 ms make the two seconds. The condition is tested before each delivery,
        // so one that already holds costs no waiting.
        for (int i = 0; i < 100 && ! condition(); ++i)
            deliverMessages (20);
        // The condition is evaluated once more, which counts a change made by the last delivery.
        // It therefore runs several times and must have no side effects.
        return condition();
    }

    // Gives the expected text of a command item. Command 9 appears as firstCommandItem + 9, which
    // keeps "Delete selected" apart from the plain item 9, "Add MIDI Track".
    juce::String commandItem (const char* text, int commandId)
    {
        return juce::String (text) + "=" + juce::String (MainMenuIds::firstCommandItem + commandId);
    }

    // Writes a 16-bit stereo file at 44100 Hz, silent but for one sample. It returns void because
    // the ASSERT macros need that; a failed one leaves only this helper, not the calling test.
    void writeWav (const juce::File& file, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        // An output stream on an existing file appends to it, so an old file has to go first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        // The writer takes over the stream. It is destroyed on return, which completes the header
        // and closes the file, so callers can read the file at once.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
    }

    /** A command target that only records which of the editor's commands ran. */
    class RecordingCommands : public juce::ApplicationCommandTarget
    {
    public:
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            // These are the nine commands that the File menu (4, 3, 2, 15) and the Edit menu (9,
            // 12, 11, 10, 14) offer.
            ids.addArray ({ 2, 3, 4, 9, 10, 11, 12, 14, 15 });
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            // With no flags set the commands count as enabled. The made-up names replace the real
            // ones in the menus, so Save As reads "command 15" while this target is in use.
            info.setInfo ("command " + juce::String (id), {}, "General", 0);
        }

        bool perform (const InvocationInfo& info) override
        {
            // Repeats are kept and the order is preserved, so a command that ran twice shows up as
            // two entries.
            performed.add (info.commandID);
            return true;
        }

        juce::Array<int> performed;
    };

    /** Puts a command manager that knows only the recording target in the
        host's place for its lifetime. */
    struct RecordingCommandManager
    {
        // The host's own manager is saved in the initialiser list, before the body replaces it.
        // Menus have to be built after this point to use the recording one.
        explicit RecordingCommandManager (MainMenuTestHost& hostToUse) : host (hostToUse), previous (host.commands)
        {
            manager.registerAllCommandsForTarget (&recorder);
            manager.setFirstCommandTarget (&recorder);
            host.commands = &manager;
        }

        // The host outlives this object, so it must get its own manager back before the local one
        // is destroyed.
        ~RecordingCommandManager()
        {
            manager.setFirstCommandTarget (nullptr);
            host.commands = previous;
        }

        MainMenuTestHost& host;
        juce::ApplicationCommandManager* previous;
        RecordingCommands recorder;
        juce::ApplicationCommandManager manager;
    };
}

// The first check for the folders has to come before any menu is built, because building the menus
// is what creates them.
TEST_F (MainMenuFixture, TheBarNamesItsSevenMenusAndFindsTheLastTwoByName)
{
    EXPECT_EQ (model->getMenuBarNames().joinIntoString ("|"), "File|View|Plugins|Edit|Region|Macros|Tests");

    // Opening the menus makes their folders.
    for (const auto* name : { "macros", "test", "modules" })
        EXPECT_FALSE (home().getChildFile (".Wirebank").getChildFile (name).isDirectory()) << name;

    // The wrong name passed for position 4 shows that Region is found by its position alone.
    EXPECT_EQ (describeMenu (model->getMenuForIndex (4, "anything")), describeMenu (model->getRegionMenu()));
    // A menu with nothing to offer says so with a disabled item: the bar is never handed an empty one.
    EXPECT_EQ (describeMenu (model->getMenuForIndex (5, "Macros")), "(empty)=4(off)");
    EXPECT_EQ (describeMenu (model->getMenuForIndex (2, "Plugins")), "(empty)=4(off)");
    EXPECT_EQ (describeMenu (model->getMenuForIndex (6, "Tests")), "Run All Tests=6999|---");
    // A position and name that belong to no menu also give the disabled placeholder.
    EXPECT_EQ (describeMenu (model->getMenuForIndex (7, "Other")), "(empty)=4(off)");
    // The returned menu is dropped. The call is made because Edit is the menu that lists the
    // module files, whose folder is checked next.
    model->getMenuForIndex (3, "Edit");

    for (const auto* name : { "macros", "test", "modules" })
        EXPECT_TRUE (home().getChildFile (".Wirebank").getChildFile (name).isDirectory()) << name;
}

TEST_F (MainMenuFixture, EachMenuListsItsItemsWithTheirNumbersStatesAndCommands)
{
    // In these texts "=" precedes the item number, braces hold a submenu, "---" is a separator,
    // "(off)" marks a disabled item and "[x]" a ticked one. "Save As..." is command 15, while
    // "Import Stems" is the plain item 15.
    const juce::String file = commandItem ("New", 4) + "|" + commandItem ("Load", 3) + "|Open Recent{}(off)|Export Audio...=13|"
                            + commandItem ("Save", 2) + "|" + commandItem ("Save As...", 15)
                            + "|Settings=5|Claude API Key...=14|Import Audio=6|Import MIDI=12|Import Stems=15|Play=7|Samples{}(off)|Exit=999";

    const juce::String view = "Manage plugins=200|---|Tracks=201|Console=202|Quickstart=205|---|Show Mixer=210|Show Tools=211|"
                              "Show Log=206|Show Level Meter=203|Show Spektrum=204|JavaScript Editor=207|---|Reset Dock Layout=212";

    const juce::String edit = "Undo=111|Redo=112|---|" + commandItem ("Delete selected", 9) + "|" + commandItem ("Reset UI position", 12)
                            + "|Add Audio Track=8|Add MIDI Track=9|Add Instrument Track=10|Add Module Track{}(off)|Add MIDI Clip=11|Align{"
                            + commandItem ("Align horizontally", 11) + "|" + commandItem ("Align vertically", 10) + "|"
                            + commandItem ("Align to grid", 14) + "}|---|Snap to Grid=80[x]";

    const juce::String region = "Delete Track=60|---|Cut=71|Copy=72|Paste at marker=73|Duplicate=43|Split at marker=44|Consolidate=49|"
                                "Bounce in Place=70|Delete=45|---|Auto Arrange...=90|---|"
                                "Audio{Detect BPM=42|Reverse=46|Normalize=47|Fade In / Out=48}|"
                                "MIDI{Open Piano Roll=74|Open Message Editor=75|Quantize=41}";

    // The Edit menu shows this setting as a tick, so it is fixed before the text with "80[x]" is
    // compared.
    Project::getInstance()->snapToGrid = true;
    EXPECT_EQ (describeMenu (model->getFileMenu()), file);
    EXPECT_EQ (describeMenu (model->getViewMenu()), view);
    EXPECT_EQ (describeMenu (model->getEditMenu()), edit);
    EXPECT_EQ (describeMenu (model->getRegionMenu()), region);

    // Command items show their keys; without a target for them they are disabled.
    const auto fileMenu = model->getFileMenu();
    EXPECT_TRUE (findMenuItem (fileMenu, "Save As...")->shortcutKeyDescription.containsIgnoreCase ("S"));
    EXPECT_TRUE (findMenuItem (fileMenu, "Save As...")->isEnabled);
    commands.setFirstCommandTarget (nullptr);
    EXPECT_FALSE (findMenuItem (model->getFileMenu(), "Save As...")->isEnabled);
}

TEST_F (MainMenuFixture, ACommandItemRunsOnlyItsCommandNeverThePlainItemOfTheSameNumber)
{
    RecordingCommandManager commandsOnly (host);
    auto& recorder = commandsOnly.recorder;
    // With the view closed, adding a track would make the host record "openTrackView", so a plain
    // item 9 or 10 started by mistake would leave a trace in the calls.
    host.viewOpen = false;

    juce::Array<int> chosen;

    // The search goes into submenus as well, since three of the commands sit inside Align. File
    // gives four and Edit five, which makes the nine expected below.
    for (const auto& menu : { model->getFileMenu(), model->getEditMenu() })
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID >= MainMenuIds::firstCommandItem)
                chosen.add (it.getItem().itemID - MainMenuIds::firstCommandItem);

    for (const auto id : chosen)
        choose (MainMenuIds::firstCommandItem + id);

    // Comparing the whole lists proves that each command ran exactly once and in the order chosen.
    EXPECT_EQ (recorder.performed, chosen);
    EXPECT_EQ (chosen.size(), 9);
    // 9 "Add MIDI Track", 10, 11, 12 "Import MIDI", 14 "Claude API Key..." and 15 "Import Stems" did not run.
    EXPECT_EQ (host.calls.joinIntoString ("|"), "");
    EXPECT_EQ (navigator.getNumTracks(), 0);
}

TEST_F (MainMenuFixture, ShowItemsAreTickedExactlyWhileTheirPanelIsDocked)
{
    // Builds the View menu anew on each call, so the ticks reflect the dock as it is at that
    // moment.
    auto ticked = [this]
    {
        juce::StringArray names;
        const auto menu = model->getViewMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                names.add (it.getItem().text);
        return names.joinIntoString ("|");
    };

    EXPECT_EQ (ticked(), "");   // no dock manager

    docking::DockManager dock;
    host.dock = &dock;
    // A dock manager without panels ticks nothing either.
    EXPECT_EQ (ticked(), "");

    dock.createPanel ("mixer", "Mixer", std::make_unique<juce::Component>(), docking::centre);
    dock.createPanel ("log", "Log", std::make_unique<juce::Component>(), docking::centre);
    EXPECT_EQ (ticked(), "Show Mixer|Show Log");

    dock.createPanel ("spectrum", "Spektrum", std::make_unique<juce::Component>(), docking::centre);
    dock.closePanel (dock.findPanel ("mixer"));
    EXPECT_EQ (ticked(), "Show Log|Show Spektrum");
    // The dock manager is local to the test and the host is not, so the pointer is taken back
    // before it dangles.
    host.dock = nullptr;
}

TEST_F (MainMenuFixture, WindowItemsCallTheWindowAndExitAsksForTheApplicationsQuit)
{
    // Pairs each item number with the single host call it must cause. The calls are cleared per
    // item and compared whole, so an extra call fails too.
    const std::pair<int, const char*> cases[] = {
        { 5, "openSettings" }, { 6, "importAudio" }, { 12, "importMidi" }, { 13, "showBounceDialog" },
        { 14, "showClaudeApiKeyDialog" }, { 90, "showAutoArrangeDialog" }, { 201, "openTrackView" },
        { 203, "showOrCreateLevelMeterPanel" }, { 204, "showOrCreateSpectrumPanel" }, { 205, "openQuickstart" },
        { 206, "showOrCreateLogPanel" }, { 207, "showOrCreateJavaScriptPanel" }, { 212, "resetDockLayout" },
        { 999, "requestQuit" },
    };

    for (const auto& [id, call] : cases)
    {
        host.calls.clear();
        choose (id);
        EXPECT_EQ (host.calls.joinIntoString ("|"), call) << id;
    }

    // Exit never shuts down by itself, with or without unsaved changes: the
    // quit request asks when needed and the shutdown runs once, later.
    for (const bool dirty : { false, true })
    {
        Project::getInstance()->dirty = dirty;
        host.calls.clear();
        choose (MainMenuIds::exitApplication);
        EXPECT_EQ (host.calls.joinIntoString ("|"), "requestQuit");
        EXPECT_EQ (Project::getInstance()->dirty, dirty);
    }

    Project::getInstance()->dirty = false;
    // The messages were not cleared in the loops, so this covers the whole test: resetting the
    // layout is the only one of these items that tells the user anything.
    EXPECT_EQ (host.messages.joinIntoString ("|"), juce::String ("Reset Dock Layout: ") + MainMenuBarModel::resetDockLayoutText);

    // Numbers that carry no action do nothing.
    host.calls.clear();
    // Several of these lie at the edges of ranges: 99 is just below the first plug-in (100), 1999
    // below the first recent project (2000), 4999 below the first macro (5000), and 7000 just
    // above Run All Tests (6999). 9000 would be the first module, but none is listed.
    for (const auto id : { 1, 50, 99, 208, 998, 1999, 2099, 4999, 7000, 9000, 12345 })
        choose (id);
    EXPECT_EQ (host.calls.joinIntoString ("|"), "");
}

// Goes through three states, from no view, to a view without tracks, to a track without regions.
// The checks come at the end, so an effect in any of the rounds is noticed.
TEST_F (MainMenuFixture, ItemsThatNeedTheViewATrackOrARegionDoNothingWithoutThem)
{
    host.viewOpen = false;
    for (const auto id : { 7, 11, 41, 42, 43, 44, 45, 46, 47, 48, 49, 60, 70, 71, 72, 73, 74, 75 })
        choose (id);

    host.viewOpen = true;   // a view, but no track
    // Play (7) and Bounce in Place (70) are tried only without a view and are left out from here
    // on.
    for (const auto id : { 11, 41, 42, 43, 44, 45, 46, 47, 48, 49, 60, 71, 72, 73, 74, 75 })
        choose (id);

    navigator.addTrack (Track::MIDI, 44100.0);   // a track, but no region
    // Only items that need a region remain. Add MIDI Clip (11) would now succeed on the MIDI
    // track, and Delete Track (60) would remove it.
    for (const auto id : { 41, 42, 73, 74, 75 })
        choose (id);

    EXPECT_EQ (host.calls.joinIntoString ("|"), "");
    EXPECT_EQ (host.messages.size(), 0);
    EXPECT_FALSE (navigator.isPlaying());
    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_TRUE (navigator.getTrack (0)->getRegions().empty());
    // The track added directly through the navigator records no undo action, so any action counted
    // here would come from a menu item.
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (MainMenuFixture, AddedTracksOpenTheViewAndAreOneUndoStepEach)
{
    host.viewOpen = false;
    choose (MainMenuIds::addAudioTrack);
    choose (MainMenuIds::addMidiTrack);
    host.instrumentChoice = {};   // the plug-in browser cancelled
    choose (MainMenuIds::addInstrumentTrack);

    // The view is opened before the instrument is asked for, even when that choice is then
    // cancelled. The third item adds no track, which leaves two.
    EXPECT_EQ (host.calls.joinIntoString ("|"), "openTrackView|openTrackView|openTrackView|chooseInstrumentPlugin");
    ASSERT_EQ (navigator.getNumTracks(), 2);
    EXPECT_EQ (navigator.getTrack (0)->type.load(), (int) Track::AUDIO);
    EXPECT_EQ (navigator.getTrack (1)->type.load(), (int) Track::MIDI);

    // One undo removes the MIDI track alone, so the two additions are separate steps.
    choose (MainMenuIds::undo);
    EXPECT_EQ (navigator.getNumTracks(), 1);
    choose (MainMenuIds::redo);
    EXPECT_EQ (navigator.getNumTracks(), 2);

    // Delete Track takes the selected (last added) track, undoably.
    choose (MainMenuIds::deleteTrack);
    ASSERT_EQ (navigator.getNumTracks(), 1);
    EXPECT_EQ (navigator.getTrack (0)->type.load(), (int) Track::AUDIO);
    choose (MainMenuIds::undo);
    EXPECT_EQ (navigator.getNumTracks(), 2);
}

TEST_F (MainMenuFixture, ModuleTrackItemsAddTheInstrumentNamedAfterItsFile)
{
    EXPECT_FALSE (findMenuItem (model->getEditMenu(), "Add Module Track")->isEnabled);

    // The file is called "Warm Keys" and the module inside it "Keys". The different names let the
    // checks below show that both menu and track use the file's name.
    const auto file = FolderMenus::getUserSubfolder ("modules").getChildFile ("Warm Keys.wrk");
    ASSERT_TRUE (file.replaceWithText ("<Module name=\"Keys\" isInstrument=\"1\"><Pins>"
                                       "<Pin type=\"1\" direction=\"0\" index=\"1\" name=\"G\"/>"
                                       "<Pin type=\"0\" direction=\"1\" index=\"2\" name=\"out\"/>"
                                       "<Pin type=\"0\" direction=\"1\" index=\"3\" name=\"out\"/></Pins></Module>"));

    const auto edit = model->getEditMenu();
    const auto* submenu = findMenuItem (edit, "Add Module Track");
    ASSERT_NE (submenu, nullptr);
    EXPECT_TRUE (submenu->isEnabled);
    EXPECT_EQ (describeMenu (*submenu->subMenu), "Warm Keys=9000");

    // 9000 stands for the first module file listed, so 9001 would need a second one.
    choose (9000);
    ASSERT_EQ (navigator.getNumTracks(), 1);
    EXPECT_EQ (navigator.getTrack (0)->name, "Warm Keys");
    choose (MainMenuIds::undo);
    EXPECT_EQ (navigator.getNumTracks(), 0);

    choose (9001);   // beyond the list
    EXPECT_EQ (navigator.getNumTracks(), 0);
}

TEST_F (MainMenuFixture, AMidiClipIsOneBarAtThePlayPositionAndQuantizeUsesASixteenth)
{
    Project::getInstance()->tempo = 120.0f;
    Project::getInstance()->sampleRate = 48000.0;
    auto* track = navigator.addTrack (Track::MIDI, 48000.0);
    // The start of the clip is compared below with what the navigator reports, not with 4096, so
    // the check holds even if the navigator adjusts the position.
    navigator.setSamplePosition (4096);

    choose (MainMenuIds::addMidiClip);
    ASSERT_EQ (track->getRegions().size(), 1u);
    auto* clip = dynamic_cast<MidiRegion*> (track->getRegions().front().get());
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getStartPosition(), navigator.getSamplePosition());
    // At 120 bpm a beat lasts half a second, 24000 samples at 48000 Hz, and a bar of four beats
    // 96000.
    EXPECT_EQ (clip->getNumSamples(), 96000);

    // Each row holds rate, tempo, sixteenth and bar. At 44100 Hz and 120 bpm a beat is 22050
    // samples; a quarter of it, 5512.5, is cut to 5512. The bar is still 88200 and not 16 times
    // 5512, which is 88192, so it is not built from the cut value. A tempo of zero gives zero
    // lengths.
    const std::tuple<double, double, int, juce::int64> lengths[] = {
        { 44100.0, 120.0, 5512, 88200 }, { 48000.0, 120.0, 6000, 96000 }, { 44100.0, 90.0, 7350, 117600 }, { 44100.0, 0.0, 0, 0 },
    };

    for (const auto& [rate, tempo, sixteenth, bar] : lengths)
    {
        EXPECT_EQ (ArrangementMenuActions::sixteenthLength (rate, tempo), sixteenth) << rate << " " << tempo;
        EXPECT_EQ (ArrangementMenuActions::barLength (rate, tempo), bar) << rate << " " << tempo;
    }

    // The project is shared, so the rate used here is put back for the tests that follow.
    Project::getInstance()->sampleRate = 44100.0;
}

TEST_F (MainMenuFixture, SnapToGridTogglesAndTellsTheProjectsListeners)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    auto* project = Project::getInstance();
    project->snapToGrid = true;
    project->addChangeListener (&counter);

    choose (MainMenuIds::snapToGrid);
    // Change messages are delivered later by the message loop. This delivers a waiting one at
    // once, which makes the count exact.
    project->dispatchPendingMessages();
    EXPECT_FALSE (project->snapToGrid);
    EXPECT_EQ (findMenuItem (model->getEditMenu(), "Snap to Grid")->isTicked, false);
    EXPECT_EQ (counter.count, 1);

    choose (MainMenuIds::snapToGrid);
    EXPECT_TRUE (project->snapToGrid);
    // The counter is a local object and must be unregistered before it goes out of scope.
    project->removeChangeListener (&counter);
}

TEST_F (MainMenuFixture, ImportStemsMakesOneTrackPerWaveFileInPathOrderAsOneUndoStep)
{
    const auto stems = home().getChildFile ("stems");
    stems.createDirectory();
    // "b" is written first and the lengths differ, so the checks can tell sorted order from order
    // of creation and see which file went to which track.
    writeWav (stems.getChildFile ("b.wav"), 1000);
    writeWav (stems.getChildFile ("a.wav"), 2000);
    // A file that is not audio must be passed over, which the count of two tracks confirms.
    ASSERT_TRUE (stems.getChildFile ("notes.txt").replaceWithText ("x"));

    host.folderChoice = juce::File();   // cancelled
    choose (MainMenuIds::importStems);
    EXPECT_EQ (navigator.getNumTracks(), 0);

    host.folderChoice = stems;
    choose (MainMenuIds::importStems);

    EXPECT_TRUE (host.calls.contains (juce::String ("chooseFolder: ") + ArrangementMenuActions::stemsChooserTitle));
    ASSERT_EQ (navigator.getNumTracks(), 2);
    EXPECT_EQ (navigator.getTrack (0)->name, "a");
    EXPECT_EQ (navigator.getTrack (1)->name, "b");
    ASSERT_EQ (navigator.getTrack (0)->getRegions().size(), 1u);
    EXPECT_EQ (navigator.getTrack (0)->getRegions().front()->getNumSamples(), 2000);
    // The project lists an imported file under its name without the extension, with the full path
    // as the value.
    EXPECT_EQ (Project::getInstance()->audioFiles["a"], stems.getChildFile ("a.wav").getFullPathName());

    // A single undo removes both tracks, so the whole import is one step.
    choose (MainMenuIds::undo);
    EXPECT_EQ (navigator.getNumTracks(), 0);
    Project::getInstance()->audioFiles.clear();
}

TEST_F (MainMenuFixture, DetectBpmTellsWhatItFoundOrWhyItCouldNot)
{
    auto* midiTrack = navigator.addTrack (Track::MIDI, 44100.0);
    // The new region is the one the menu item then works on, which gives the first message, the
    // error about a region that is not audio.
    midiTrack->addMidiRegion (44100.0, 0, 44100);
    choose (MainMenuIds::detectBpm);

    auto* audioTrack = navigator.addTrack (Track::AUDIO, 44100.0);
    juce::AudioBuffer<float> audio (2, 44100);
    // The audio is silent, as its content plays no part: the tempo comes from the host's
    // detectedTempo.
    audio.clear();
    audioTrack->addRegion (&audio, 44100.0, 0, 44100);

    host.detectedTempo = 128.0;
    choose (MainMenuIds::detectBpm);
    // An empty value stands for a failed detection. The result before it, 128.0, is shown as "128"
    // without decimals.
    host.detectedTempo.reset();
    choose (MainMenuIds::detectBpm);

    EXPECT_EQ (host.messages.joinIntoString ("|"),
               "Error: Selected region is not an audio region.|BPM Result: The region has 128 bpm|"
               "BPM Result: The tempo of the region could not be detected.");
}

TEST_F (MainMenuFixture, ConsoleAddsATabEachTimeWhileThereIsAShell)
{
    MainTabbedComponent tabs;
    // The tabs are found through the shared project, which does not own them here, so the pointer
    // is cleared again at the end of the test.
    Project::getInstance()->toolsTabs = &tabs;

    choose (MainMenuIds::console);
    choose (MainMenuIds::console);
    EXPECT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames().joinIntoString ("|"), "Console|Console");
    // The newest tab becomes the current one, here the second at index 1.
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);

    host.consoleAvailable = false;
    choose (MainMenuIds::console);
    EXPECT_EQ (tabs.getNumTabs(), 2);

    Project::getInstance()->toolsTabs = nullptr;
}

TEST_F (MainMenuFixture, MacrosAndTestsRunTheirScriptsAndRunAllTestsSumsUp)
{
    JavaScriptEditorComponent scripts;
    const auto macros = FolderMenus::getUserSubfolder ("macros");
    const auto tests = FolderMenus::getUserSubfolder ("test");
    ASSERT_TRUE (macros.getChildFile ("hello.js").replaceWithText ("print ('hello from a macro');"));
    // A test script passes by running to its end and fails by throwing, so these two files give
    // one of each.
    ASSERT_TRUE (tests.getChildFile ("1 pass.js").replaceWithText ("var x = 1 + 1;"));
    ASSERT_TRUE (tests.getChildFile ("2 fail.js").replaceWithText ("throw new Error ('broken');"));

    // The menus themselves are not needed. Building them after the files are written makes the
    // scripts available under their numbers, 5000 being the first macro.
    model->getMacrosMenu();
    model->getTestsMenu();

    choose (5000);   // no script editor yet: nothing
    choose (MainMenuIds::runAllTests);

    host.scripts = &scripts;
    choose (5000);
    choose (5001);   // beyond the list

    // Removes what the macro printed, since the output is checked from its very first line.
    scripts.clearOutput();
    choose (MainMenuIds::runAllTests);

    juce::String output;
    juce::Colour summaryColour;
    for (const auto& run : scripts.getOutputRuns())
    {
        output << run.text;
        // Overwritten by each run, so the colour of the last one, the summary, remains. One failed
        // script is enough to turn it tomato.
        summaryColour = run.colour;
    }

    EXPECT_TRUE (output.startsWith ("==== Running 2 test file(s) ====\n")) << output;
    EXPECT_TRUE (output.endsWith ("==== Test summary: 1 passed, 1 failed ====\n")) << output;
    EXPECT_EQ (summaryColour, juce::Colours::tomato);
    host.scripts = nullptr;
}

TEST_F (MainMenuFixture, RecentProjectsAndExamplePatchesAreOfferedFromTheirLists)
{
    // A patch's number is 1000 plus its position in this full list. The text file at position 0 is
    // not offered but still counts, so the patches get 1001 and 1002.
    host.examples = { { "readme_txt", "text" }, { "_2osc_gate_wrk", "<Module/>" }, { "step1_wrk", "<Module/>" } };

    auto* project = Project::getInstance();
    ASSERT_TRUE (project->addRecentFile (home().getChildFile ("one.wrk").getFullPathName()));
    ASSERT_TRUE (project->addRecentFile (home().getChildFile ("two.wrk").getFullPathName()));

    const auto file = model->getFileMenu();
    EXPECT_EQ (describeMenu (*findMenuItem (file, "Samples")->subMenu), "_2osc_gate_wrk=1001|step1_wrk=1002");

    const auto* recent = findMenuItem (file, "Open Recent");
    ASSERT_NE (recent, nullptr);
    EXPECT_TRUE (recent->isEnabled);
    // Recent projects are numbered from 2000 in the order they were added, so 2002 asks for a
    // third entry that does not exist.
    EXPECT_EQ (describeMenu (*recent->subMenu),
               home().getChildFile ("one.wrk").getFullPathName() + "=2000|" + home().getChildFile ("two.wrk").getFullPathName() + "=2001");

    // A position past the recent list does nothing.
    choose (2002);
    EXPECT_EQ (host.calls.joinIntoString ("|"), "");

    project->recentFiles.clear();
}

TEST_F (MainMenuFixture, TheRealMenuBarRunsAChosenCommandItemOnceAndNoPlainItemOfItsNumber)
{
    RecordingCommandManager commandsOnly (host);
    auto& recorder = commandsOnly.recorder;
    host.viewOpen = false;

    {
        // Notes the number the real bar reports and then passes it on to the base class, so the
        // normal handling still takes place.
        struct RecordingModel : MainMenuBarModel
        {
            using MainMenuBarModel::MainMenuBarModel;
            void menuItemSelected (int id, int index) override { chosen.add (id); MainMenuBarModel::menuItemSelected (id, index); }
            juce::Array<int> chosen;
        } barModel (host);
        // Declared after the model so that it is destroyed first, which detaches the bar while the
        // model still exists.
        MenuBarWindow menus (&barModel);
        auto& bar = menus.bar;
        menus.content.grabKeyboardFocus();

        // File: "command 4", "command 3", the disabled "Open Recent",
        // "Export Audio...", "command 2", then "command 15" (Save As).
        bar.showMenu (0);
        // The popup appears as a modal component, which is how the test gets hold of it to send it
        // keys.
        ASSERT_TRUE (waitFor ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        auto* popup = juce::Component::getCurrentlyModalComponent();

        // The first press selects the first item and disabled items are skipped. Five presses
        // therefore go through commands 4 and 3, Export Audio, command 2 and end on command 15.
        for (int i = 0; i < 5; ++i)
            popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        popup->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (waitFor ([&] { return ! barModel.chosen.isEmpty(); }));
        // Allows time for a second run or a stray plain action to arrive, as the checks below
        // would otherwise be too early to see it.
        deliverMessages (100);

        EXPECT_EQ (barModel.chosen, juce::Array<int> { MainMenuIds::firstCommandItem + 15 });
        EXPECT_EQ (recorder.performed, juce::Array<int> { 15 });
        EXPECT_EQ (host.calls.joinIntoString ("|"), "");   // not "chooseFolder" of Import Stems (15)
    }

}

TEST_F (MainMenuFixture, APluginScanShowsItsPluginsInThePluginsMenuWithoutARestart)
{
    // Building the menu before the file exists shows that the later result is not a list kept from
    // the first time.
    ASSERT_EQ (describeMenu (model->getMenuForIndex (2, "Plugins")), "(empty)=4(off)");

    // What a scan leaves behind: one description file per plug-in.
    juce::PluginDescription description;
    description.name = "Gain";
    description.manufacturerName = "Acme";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/p/Gain.vst3";
    const auto folder = home().getChildFile (".Wirebank/plugins");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (description.createXml()->writeTo (folder.getChildFile ("Gain")));

    // Plug-ins are grouped in a submenu per manufacturer and numbered from 100. The same number
    // leads back to the name through findName.
    EXPECT_EQ (describeMenu (model->getMenuForIndex (2, "Plugins")), "Acme{Gain=100}");
    ASSERT_NE (model->getPluginMenu().findName (100), nullptr);
    EXPECT_EQ (*model->getPluginMenu().findName (100), "Gain");
}

TEST_F (MainMenuFixture, TheRealMenuBarOpensMenusOnClickAfterAnEmptyMenu)
{
    MenuBarWindow menus (model.get());
    auto& bar = menus.bar;

    // A press of the left button on a title of the bar.
    const auto clickTitle = [this, &bar] (int index)
    {
        int x = 0;
        // Adds up the widths of the titles before the wanted one to find its left edge. The point
        // lies 10 pixels further right and about halfway down the 25 pixel bar.
        for (int i = 0; i < index; ++i)
            x += bar.getLookAndFeel().getMenuBarItemWidth (bar, i, model->getMenuBarNames()[i]);

        const juce::Point<float> point ((float) x + 10.0f, 12.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), point,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &bar, &bar, now, point, now, 1, false);
        // The event is handed straight to the bar, so the test does not depend on where the real
        // mouse pointer is.
        bar.mouseDown (press);
    };

    // An open menu is one more modal component.
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counting from a starting value keeps the check right even if another modal component is
    // already present.
    const auto modalBefore = modal.getNumModalComponents();
    const auto popupOpen = [&] { return modal.getNumModalComponents() > modalBefore; };

    // Macros holds no script: its menu opens with its placeholder and is closed again.
    clickTitle (5);
    ASSERT_TRUE (waitFor (popupOpen)) << "the empty Macros menu did not open";
    // Returns true only if a menu was active, so this also confirms that what opened was a popup
    // menu.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (waitFor ([&] { return ! popupOpen(); }));
    deliverMessages (200);   // the bar hears of the closed menu by a message

    // A click on File still opens File.
    clickTitle (0);
    EXPECT_TRUE (waitFor (popupOpen)) << "the bar ignored the click after the empty menu";
    juce::PopupMenu::dismissAllActiveMenus();

    // Lets the dismissed menu finish closing before the window and its bar are destroyed.
    deliverMessages (100);
}

TEST_F (MainMenuFixture, ShowItemsHideAShownPanelAndShowItAgain)
{
    docking::DockManager dock;
    host.dock = &dock;

    const auto ticked = [this] (const juce::String& text) { return findMenuItem (model->getViewMenu(), text)->isTicked; };

    // closable decides how a panel is taken away: a closable one leaves the dock manager
    // altogether, another is only hidden. created is the host call expected when a closed panel is
    // asked for again.
    struct Case { int item; const char* id; const char* text; bool closable; const char* created; };
    const Case cases[] {
        { MainMenuIds::showLog, "log", "Show Log", true, "showOrCreateLogPanel" },
        { MainMenuIds::showLevelMeter, "level", "Show Level Meter", true, "showOrCreateLevelMeterPanel" },
        { MainMenuIds::showSpectrum, "spectrum", "Show Spektrum", true, "showOrCreateSpectrumPanel" },
        { MainMenuIds::showMixer, "mixer", "Show Mixer", false, "" },
        { MainMenuIds::showTools, "tools", "Show Tools", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        host.calls.clear();
        auto* panel = dock.createPanel (c.id, c.id, std::make_unique<juce::Component>(), docking::centre);
        ASSERT_NE (panel, nullptr);
        panel->setClosable (c.closable);
        ASSERT_TRUE (ticked (c.text));

        // A ticked item takes its panel away.
        choose (c.item);
        EXPECT_FALSE (ticked (c.text));
        // For the log panel findPanel must now return null, while the mixer must still be found
        // although its item is no longer ticked.
        EXPECT_EQ (dock.findPanel (c.id) != nullptr, ! c.closable) << "a panel that cannot be closed is only hidden";
        EXPECT_EQ (host.calls.joinIntoString ("|"), "");

        // An unticked one brings it back.
        choose (c.item);

        if (c.closable)
        {
            // The closed panel no longer exists, so the item asks the host to create one. The test
            // host only records that request.
            EXPECT_EQ (host.calls.joinIntoString ("|"), c.created);
            dock.closePanel (dock.findPanel (c.id));
        }
        else
        {
            EXPECT_TRUE (ticked (c.text));
            // A hidden panel is put back by the dock manager without any host call, so it must
            // belong to a tab node again.
            EXPECT_NE (dock.findTabNodeOf (dock.findPanel (c.id)), nullptr);
        }
    }

    host.dock = nullptr;
}
