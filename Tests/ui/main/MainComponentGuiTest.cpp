/*
 * Drives the whole main component through its calls, toolbar, menu, keys and message loop, and
 * checks the panels, tabs, status line, devices and project that result. The fixture holds a
 * device manager and the component, which tests build, destroy and build again to imitate
 * restarts. Much of the component's work is posted or timed, so tests deliver messages between an
 * action and the check on it. The project and the mixer are singletons that outlive the component,
 * so the fixture resets the state that would leak from one test into the next.
 */
#include "ui/main/MainComponent.h"

#include "app/AudioSettingsDialog.h"
#include "app/QuickstartComponent.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "engine/AudioDeviceOpener.h"
#include "engine/AudioIn.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/TrackIn.h"
#include "engine/Mixer.h"
#include "project/AddTrackAction.h"
#include "project/AudioManager.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/AudioDeviceSettings.h"
#include "ui/main/StatusBarComponent.h"
#include "ui/main/ToolbarComboBox.h"
#include "ui/patch/ControlSurfacePanel.h"
#include "modules/control/Knob.h"
#include "graph/PrefabFactory.h"
#include "ui/main/TransportToolbarButton.h"
#include "ui/patch/SpectrumAnalyzerHolder.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/ExtendedFileBrowser.h"
#include "ui/widgets/MainTabbedComponent.h"
#include "ui/widgets/PropertyView.h"

#include "Support/FlakyDeviceType.h"
#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"
#include "ui/GuiTestSupport.h"

#include "scripting/CommandParser.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
    /** The main component on a device manager with no device, in a temporary home. */
    class MainWindowTest : public TemporaryHomeTest
    {
    public:
        MainWindowTest()
        {
            // Set before any component is built: with the setting on, the quick start would add
            // its own tab as soon as messages are delivered.
            QuickstartComponent::setShowOnStartup (false);

            // A project an earlier test opened lies in that test's home, which is gone.
            if (auto* project = Project::getInstance())
            {
                project->untitled = true;
                project->file = juce::File();
            }
        }

        // The window goes first because it shows the component without owning it. The undo history
        // belongs to the project singleton, so it is emptied here; an action left in it, such as a
        // CountingAction, would refer to a local of a finished test.
        ~MainWindowTest() override
        {
            window = nullptr;
            studio = nullptr;
            Mixer::getInstance()->clearChannels();

            if (auto* project = Project::getInstance())
                project->getUndoManager()->clearUndoHistory();
        }

        // The new component is constructed before the assignment deletes an earlier one. A test
        // that imitates a restart therefore calls destroy() first, so that the old component has
        // written its files and let go of the singletons before the new one reads them.
        MainComponent& build()
        {
            studio = std::make_unique<MainComponent> (devices);
            return *studio;
        }

        /** Puts the component into a window on the screen, for focus and key tests. */
        MainComponent& buildOnScreen()
        {
            build();
            window = std::make_unique<juce::DocumentWindow> ("Wirebank test", juce::Colours::black, 0);
            window->setContentNonOwned (studio.get(), true);
            window->setVisible (true);
            // The wait below counts 20 ms a round, so at a time scale of 1 it gives up after 150
            // rounds. It does not fail by itself; a window without focus shows up in the calling
            // test's checks.
            window->toFront (true);

            // The window's own focus arrives from the X server a little later.
            for (int waited = 0; waited < 3000 * wirebank::test::timeScale && ! window->getPeer()->isFocused(); waited += 20)
                deliverMessages (20);

            deliverMessages (100);
            return *studio;
        }

        void destroy() { window = nullptr; studio = nullptr; }

        docking::DockManager& dock() { return *studio->getDockManager(); }

        // Lists every panel in the tab group that holds the given one, in the group's order, so a
        // single comparison covers both grouping and order. The list is empty when no group is
        // found.
        juce::StringArray idsInTabNodeOf (const char* id)
        {
            juce::StringArray ids;
            if (auto* node = dock().findTabNodeOf (dock().findPanel (id)))
                for (auto* panel : node->getPanels())
                    ids.add (panel->getId());
            return ids;
        }

        static juce::File layoutFile() { return docking::DockLayoutStore::getDefaultFile(); }

        juce::AudioDeviceManager devices;
        std::unique_ptr<MainComponent> studio;
        std::unique_ptr<juce::DocumentWindow> window;
    };

    int countOf (const juce::StringArray& names, const juce::String& name)
    {
        int count = 0;
        for (auto& n : names)
            count += n == name ? 1 : 0;
        return count;
    }

    /** The root's column widths as proportions of the first (the split scales them to its width). */
    std::vector<double> proportionsOf (const std::vector<int>& sizes)
    {
        std::vector<double> result;
        // Two decimals absorb the odd pixel lost in scaling: 720 / 220 = 3.2727 becomes 3.27, and
        // 260 / 220 = 1.1818 becomes 1.18. The first size is the divisor and must not be 0; an
        // empty list gives an empty result, as front() is read only inside the loop.
        for (auto size : sizes)
            result.push_back (std::round (100.0 * size / sizes.front()) / 100.0);
        return result;
    }

    const std::vector<double> builtInColumns { 1.0, 3.27, 1.18 };  // 220 : 720 : 260

    // Takes the place of the note router and keeps the messages in order of arrival, so a test can
    // tell by index which note came first.
    struct RecordingRouter : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { messages.push_back (message); }
        std::vector<juce::MidiMessage> messages;
    };

    // The counter shows whether the action is applied at the moment: 1 after perform or redo, 0
    // after undo. It is held by reference, so the int must live for as long as the action can
    // still be run.
    struct CountingAction : juce::UndoableAction
    {
        explicit CountingAction (int& c) : counter (c) {}
        bool perform() override { ++counter; return true; }
        bool undo() override { --counter; return true; }
        int& counter;
    };
}

TEST_F (MainWindowTest, BuildsToolbarPanelsAndTheBuiltInArrangementWithoutADevice)
{
    auto& main = build();

    auto& toolbar = main.getToolbar();
    ASSERT_EQ (toolbar.getNumItems(), 18);
    // Ids run one ahead of positions. Tests that fetch a button by position rely on this: position
    // 0 is the item with id 1, position 5 the item with id 6.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (toolbar.getItemId (i), i + 1);

    ASSERT_NE (main.getPlayButton(), nullptr);
    EXPECT_EQ (main.getPlayButton()->getItemId(), 11);
    EXPECT_EQ (main.getRecordButton()->getItemId(), 14);
    EXPECT_NE (main.getLayerComboBox(), nullptr);
    EXPECT_EQ (main.getLockButton().getName(), "Lock");
    EXPECT_EQ (main.getMenuBar()->getBounds(), juce::Rectangle<int> (0, 0, 1280, 25));
    EXPECT_EQ (main.getMenuBarNames(), juce::StringArray ({ "File", "View", "Plugins", "Edit", "Region", "Macros", "Tests" }));

    EXPECT_EQ (dock().getNumPanels(), 8);
    EXPECT_EQ (proportionsOf (dock().getRoot().getSizes()), builtInColumns);
    EXPECT_EQ (idsInTabNodeOf ("properties"), juce::StringArray ("properties"));
    EXPECT_EQ (idsInTabNodeOf ("editor"), juce::StringArray ("editor"));
    EXPECT_EQ (idsInTabNodeOf ("mixer"), juce::StringArray ("mixer"));
    EXPECT_EQ (idsInTabNodeOf ("tools"), juce::StringArray ({ "tools", "log", "level", "spectrum" }));
    EXPECT_EQ (idsInTabNodeOf ("javascript"), juce::StringArray ("javascript"));

    // These four cannot be closed, the next four can. The layout test further down depends on the
    // same split: a saved layout that leaves out the fixed panels gets them back, while the
    // closable ones stay away.
    for (auto* id : { "properties", "editor", "mixer", "tools" })
        EXPECT_FALSE (dock().findPanel (id)->isClosable()) << id;
    for (auto* id : { "javascript", "log", "level", "spectrum" })
        EXPECT_TRUE (dock().findPanel (id)->isClosable()) << id;

    EXPECT_TRUE (main.getMainTabs()->getTabNames().contains ("Navigator"));
    // The engine's pointers are atomic because the audio callback reads them while the message
    // thread opens and closes panels. Null means that the panel is closed.
    EXPECT_NE (main.getEngine().inputMeter.load(), nullptr);
    EXPECT_NE (main.getEngine().spectrumAnalyzer.load(), nullptr);
    ASSERT_NE (main.getScriptEditor(), nullptr);
    // The project keeps plain pointers into the window, which have to be cleared when the panel
    // goes; PanelsComeBackOnRequestAndTheirHoldersFollowThem checks that.
    EXPECT_EQ (Project::getInstance()->scriptEditor, main.getScriptEditor());
    EXPECT_EQ (Project::getInstance()->toolsTabs, main.getToolsTabs());
    EXPECT_TRUE (home().getChildFile (".Wirebank").isDirectory());
    EXPECT_FALSE (main.getDeviceSettings().isRestorePending());

    saveSnapshot (main, "main-component-no-device");
}

TEST_F (MainWindowTest, WritesTheStatusLineFromItsTimer)
{
    auto& main = build();
    auto& status = *main.getStatusBar();
    // The placeholder shows that nothing has written the line yet, so the memory figure below can
    // only come from the timer.
    EXPECT_EQ (status.ramStatusLabel.getText(), "RAM: --");

    deliverMessages (300);   // several 40 ms ticks

    EXPECT_TRUE (status.ramStatusLabel.getText().endsWith (" MB")) << status.ramStatusLabel.getText();
    EXPECT_EQ (status.rateStatusLabel.getText(), "No audio device");   // no device was ever opened
    EXPECT_EQ (status.tempoStatusLabel.getText(), "Tempo: 120.0");
    EXPECT_EQ (status.cpuStatusLabel.getText(), "CPU: 0 %");
    EXPECT_EQ (status.getBounds(), juce::Rectangle<int> (0, 778, 1280, 22));

    main.getEngine().cpuFigure = 37;
    for (int i = 0; i < 20; ++i)   // a full history of the new figure, whatever the ticks before
        main.updateStatus();

    EXPECT_EQ (status.cpuStatusLabel.getText(), "CPU: 37 %");
    EXPECT_EQ (main.getCpuLabel().getText(), "37%");

    main.getTrackNavigator()->setRecording (true);
    // Called by hand after each change of the recording state, so that the button's state can be
    // checked without waiting for a tick.
    main.updateStatus();
    EXPECT_EQ (main.getRecordButton()->activeState, 2);
    EXPECT_TRUE (main.getRecordButton()->isTimerRunning());
    main.getTrackNavigator()->setRecording (false);
    main.updateStatus();
    EXPECT_EQ (main.getRecordButton()->activeState, 0);
    EXPECT_FALSE (main.getRecordButton()->isTimerRunning());
}

// A start whose device never opens (the main window opens it as here): the
// status line and the settings window say that no device is open instead of
// the engine's default rate; once the device opens, the status shows its rate.
TEST_F (MainWindowTest, SaysSoWhenNoAudioDeviceCouldBeOpenedAtStart)
{
    auto& jack = wirebank::test::FlakyDeviceType::addTo (devices, 0, -1);
    // An empty result means here that no device was opened. The last argument keeps the pauses
    // between the tries short.
    ASSERT_EQ (AudioDeviceOpener::open (devices, 2, 2, AudioDeviceOpener::defaultTries, 1), "");
    EXPECT_GE (jack.creations, AudioDeviceOpener::defaultTries) << "it tried again before giving up";

    auto& main = build();
    deliverMessages (300);
    EXPECT_EQ (main.getStatusBar()->rateStatusLabel.getText(), "No audio device");

    auto* settingsWindow = main.getDeviceSettings().openWindow (nullptr);
    ASSERT_NE (settingsWindow, nullptr);
    auto* dialog = dynamic_cast<AudioSettingsDialog*> (settingsWindow->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (AudioSettingsDialog::statusText (devices), "No device");
    saveSnapshot (*dialog, "audio-settings-no-device");

    // The device becomes available and is chosen in the settings.
    jack.failingCreations = 0;
    // Starts from the manager's current setup and changes only the names, so rate and block size
    // stay as they were.
    auto setup = devices.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = "Silent";
    // Here an empty string means success: JUCE returns an error text, the reverse of the opener's
    // result above.
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), "");
    settingsWindow->exitModalState (0);
    deliverMessages (300);

    // The two escaped bytes are the UTF-8 form of the middle dot. They need fromUTF8, because
    // JUCE's plain string constructor expects ASCII.
    EXPECT_EQ (AudioSettingsDialog::statusText (devices), juce::String::fromUTF8 ("Silent \xc2\xb7 48.0 kHz"));
    EXPECT_EQ (main.getStatusBar()->rateStatusLabel.getText(), "48.0 kHz / 256");
    destroy();
    devices.closeAudioDevice();
}

TEST_F (MainWindowTest, OpensTheQuickStartAfterConstructionOnlyWhenItsSettingSaysSo)
{
    // The enabled setting runs first, so the second pass also shows that switching it off keeps
    // the tab away from a rebuilt component.
    for (bool show : { true, false })
    {
        QuickstartComponent::setShowOnStartup (show);
        auto& main = build();
        // The opening is posted by the constructor, so the tab must not exist until messages are
        // delivered.
        EXPECT_FALSE (main.getMainTabs()->getTabNames().contains ("Quickstart")) << "not during construction";

        deliverMessages (100);
        EXPECT_EQ (main.getMainTabs()->getTabNames().contains ("Quickstart"), show);

        if (show)
        {
            auto* screen = main.getQuickstart();
            main.openQuickstart();
            EXPECT_EQ (main.getQuickstart(), screen) << "one screen, shown again";
            EXPECT_EQ (countOf (main.getMainTabs()->getTabNames(), "Quickstart"), 1);
        }

        destroy();
    }

    // The posted call finds no component when it has gone first.
    QuickstartComponent::setShowOnStartup (true);
    // Nothing is compared after this. The component is deleted while its posted call is still
    // queued, and the test passes if delivering that call does no harm.
    build();
    destroy();
    deliverMessages (100);
}

TEST_F (MainWindowTest, AppliesASavedDeviceStateLateAndNeverAfterTheWindowWent)
{
    const auto config = home().getChildFile (".Wirebank/config.xml");
    config.getParentDirectory().createDirectory();
    // The file parses, so a restore is scheduled, but it names a device type that does not exist.
    // The late restore can thus be watched without opening real hardware.
    config.replaceWithText ("<?xml version=\"1.0\"?>\n<DEVICESETUP deviceType=\"NoSuchType\"/>\n");

    build();
    EXPECT_TRUE (studio->getDeviceSettings().isRestorePending());
    // The component goes while the restore is still pending. The wait then runs 200 ms past the
    // moment the restore was due.
    destroy();
    deliverMessages (MainComponent::deviceRestoreDelayMs + 200);   // must not touch the gone component

    build();
    deliverMessages (MainComponent::deviceRestoreDelayMs + 200);
    // The restore counts as done once it was tried, even though it found no device to open.
    EXPECT_FALSE (studio->getDeviceSettings().isRestorePending());
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
    destroy();

    // Text that is not XML holds no state to apply, so nothing may be scheduled at all.
    config.replaceWithText ("not xml");
    build();
    EXPECT_FALSE (studio->getDeviceSettings().isRestorePending());
}

TEST_F (MainWindowTest, WritesTheLayoutWhenItGoesUnlessItWasReset)
{
    build();
    // The teardown is what writes the file; building alone does not have to.
    destroy();
    ASSERT_TRUE (layoutFile().existsAsFile());
    EXPECT_EQ (juce::parseXML (layoutFile())->getTagName(), "Layout");

    build();
    EXPECT_EQ (dock().getRoot().getSizes().size(), 3u) << "the saved layout restores the three columns";
    // The reset has to do two things: delete the file now, and keep the coming teardown from
    // writing the current layout back.
    studio->resetDockLayout();
    EXPECT_FALSE (layoutFile().exists());
    destroy();
    EXPECT_FALSE (layoutFile().exists()) << "the reset holds through the teardown";

    // The path is free after the reset, so a folder can take the layout file's exact place.
    layoutFile().createDirectory();
    build();
    studio->resetDockLayout();
    EXPECT_TRUE (layoutFile().isDirectory()) << "a folder of that name is not deleted";
}

TEST_F (MainWindowTest, RestoresSavedLayoutsAndKeepsTheBuiltInOneForDamagedFiles)
{
    struct Case
    {
        const char* description;
        const char* text;
        // The checks get the fixture as a parameter because the table's lambdas capture nothing.
        std::function<void (MainWindowTest&)> check;
    };

    const auto builtIn = [] (MainWindowTest& t)
    {
        EXPECT_EQ (proportionsOf (t.dock().getRoot().getSizes()), builtInColumns);
        EXPECT_EQ (t.dock().getNumPanels(), 8);
    };

    // A valid but empty layout is taken at its word: the four fixed panels are gathered in one tab
    // group and the closable ones, with their holders, stay null. A wrong root element or broken
    // XML counts as no layout, so the built-in arrangement with all eight panels appears.
    const Case cases[] = {
        { "no children", "<Layout/>", [] (MainWindowTest& t)
          {
              EXPECT_EQ (t.idsInTabNodeOf ("properties").joinIntoString (","), "properties,editor,mixer,tools");
              for (auto* id : { "javascript", "log", "level", "spectrum" })
                  EXPECT_EQ (t.dock().findPanel (id), nullptr) << id;
              EXPECT_EQ (t.studio->getScriptEditor(), nullptr);
              EXPECT_EQ (Project::getInstance()->scriptEditor, nullptr);
              EXPECT_EQ (t.studio->getEngine().inputMeter.load(), nullptr);
              EXPECT_EQ (t.studio->getEngine().spectrumAnalyzer.load(), nullptr);
          } },
        { "one size for two children",
          "<Layout><Split orientation=\"horizontal\" sizes=\"300\"><Tabs activeIndex=\"0\"><Panel panelId=\"properties\"/></Tabs>"
          "<Tabs activeIndex=\"0\"><Panel panelId=\"editor\"/></Tabs></Split></Layout>",
          [] (MainWindowTest& t)
          {
              // The layout gives 300 for the first child and nothing for the second. The ratio
              // 0.33 corresponds to a size of 100 for the missing one: 100 / 300 = 0.333.
              EXPECT_EQ (proportionsOf (t.dock().getRoot().getSizes()), (std::vector<double> { 1.0, 0.33 }));
          } },
        { "a window of unknown panels",
          "<Layout><Tabs activeIndex=\"0\"><Panel panelId=\"editor\"/></Tabs>"
          "<Floating><Window x=\"10\" y=\"10\" w=\"300\" h=\"200\"><Tabs><Panel panelId=\"nothing\"/></Tabs></Window></Floating></Layout>",
          [] (MainWindowTest& t) { EXPECT_EQ (t.dock().getNumFloatingWindows(), 0); } },
        { "another root", "<Other><Tabs><Panel panelId=\"editor\"/></Tabs></Other>", builtIn },
        { "not XML", "Layout <", builtIn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        layoutFile().getParentDirectory().createDirectory();
        layoutFile().replaceWithText (c.text);
        build();
        c.check (*this);
        // Removes the case's file and stops the teardown from saving, so each case starts from its
        // own text and not from the arrangement the previous one ended with.
        studio->resetDockLayout();
        destroy();
    }
}

TEST_F (MainWindowTest, NewStartsOverWithTwoAudioTracksUnlessTheUserKeepsTheProject)
{
    // These references are used across every New below: the command empties the editor, the
    // arrangement and the history but does not replace the objects.
    auto& main = build();
    auto& editor = *main.getPatchEditor();
    auto& arrangement = *main.getTrackNavigator();
    auto& undo = *Project::getInstance()->getUndoManager();

    // A project of three tracks, a MIDI one first, each an undoable step.
    for (auto type : { AddTrackAction::Midi, AddTrackAction::Audio, AddTrackAction::Midi })
        editor.performTransaction (new AddTrackAction (&editor, &arrangement, type, {}, {}));
    ASSERT_EQ (arrangement.getNumTracks(), 3);
    // Plain pointers, good for comparison only while these tracks exist. They are not used again
    // after the second New, which deletes the tracks.
    const auto kept = arrangement.getTracks();
    // Unsaved changes make New ask first. The project is marked as titled so that the later check
    // for untitled can only be met by New itself.
    editor.setDirty (true);
    Project::getInstance()->untitled = false;

    auto* newButton = main.getToolbar().getItemComponent (0);
    ASSERT_EQ (newButton->getItemId(), 1);

    int asked = 0;
    // Refuses the first time. The tracks, the title state and the undo history must then all be as
    // they were, so nothing may be cleared before the question is answered.
    editor.askToDiscard = [&] { ++asked; return false; };
    main.buttonClicked (newButton);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (arrangement.getTracks(), kept) << "the user kept the project";
    EXPECT_FALSE (Project::getInstance()->untitled);
    EXPECT_TRUE (undo.canUndo());

    editor.askToDiscard = [&] { ++asked; return true; };
    main.buttonClicked (newButton);
    EXPECT_EQ (asked, 2);

    ASSERT_EQ (arrangement.getNumTracks(), 2);
    const auto fresh = arrangement.getTracks();
    for (auto* track : fresh)
        EXPECT_EQ (track->getType(), Track::AUDIO);

    // The old tracks' patch went with them: each bridge plays one of the new
    // tracks, fed by a pair of device inputs.
    std::vector<Track*> bridged;
    int inputs = 0;
    for (auto* module : *editor.root->modules)
    {
        // A module is either a bridge, an input or something else. Two tracks with a pair of
        // inputs each make 4 inputs, and the bridges must appear in the same order as the tracks.
        if (auto* bridge = dynamic_cast<TrackIn*> (module))
            bridged.push_back (bridge->getTrack());
        inputs += dynamic_cast<AudioIn*> (module) != nullptr ? 1 : 0;
    }
    EXPECT_EQ (bridged, fresh);
    EXPECT_EQ (inputs, 4);

    for (auto* strip : main.getMixerPanel()->getChannels())
    {
        // Strips without a track are allowed and skipped; one with a track must point at a new
        // one, or it would refer to a deleted object.
        if (strip->getTrack() != nullptr)
        {
            EXPECT_NE (std::find (fresh.begin(), fresh.end(), strip->getTrack()), fresh.end()) << "a strip kept a deleted track";
        }
    }

    EXPECT_FALSE (undo.canUndo()) << "the default tracks cannot be undone";
    EXPECT_FALSE (undo.canRedo());
    EXPECT_TRUE (Project::getInstance()->untitled) << "the next save asks for a file";
    EXPECT_FALSE (editor.isDirty());
    EXPECT_FALSE (editor.enginePause->isPaused()) << "the engine runs again";

    // A second New on the untouched project keeps two tracks, not four.
    main.buttonClicked (newButton);
    EXPECT_EQ (arrangement.getNumTracks(), 2);
}

TEST_F (MainWindowTest, TheSpectrumPanelShowsWhatTheAudioCallbackFeedsAndNoBlockOutlivesIt)
{
    auto& main = build();
    // There is no device in this test, so it takes the device's part: it prepares the component
    // here and requests the blocks from its own thread below.
    main.prepareToPlay (256, 44100.0);

    // Looks the panel up anew on each call, because closing deletes the holder and reopening
    // creates another. A reference kept across that would dangle.
    const auto spectrum = [this] { return dynamic_cast<SpectrumAnalyzerHolder*> (dock().findPanel ("spectrum")->getContent()); };
    ASSERT_NE (spectrum(), nullptr);
    EXPECT_EQ (main.getEngine().spectrumAnalyzer.load(), &spectrum()->getAnalyzer());
    EXPECT_EQ (spectrum()->getAnalyzer().getBars().size(), 128);

    // The device's input: a 1 kHz sine on the analysed channel, block after block.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        // The sample counter runs on from block to block. A block of 256 samples holds about 5.8
        // periods of the sine (44.1 samples each), so starting again at 0 would break the wave at
        // every block edge and smear the spectrum.
        for (int sample = 0; ! stop;)
        {
            for (int i = 0; i < 256; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sample / 44100.0));
            juce::AudioSourceChannelInfo info (&block, 0, 256);
            main.getNextAudioBlock (info);
            ++blocks;
        }
    });

    const auto showsTheSine = [&] (SpectrumAnalyzer& analyzer)
    {
        // With the analyser's own timer stopped, the test decides when a block is analysed: it
        // waits until the audio thread has handed one over and then calls the callback itself,
        // once.
        analyzer.stopTimer();
        for (int waited = 0; waited < 5000 * wirebank::test::timeScale && ! analyzer.isBlockWaiting(); waited += 5)
            juce::Thread::sleep (5);
        analyzer.timerCallback();
        const auto& levels = analyzer.getBars().levels;
        const auto loudest = (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
        // The bars are spaced logarithmically: index 0 lies at the lowest frequency, 127 at the
        // highest, and each step multiplies by the same factor. The level test below rules out
        // silence, where the largest of equal bars would simply be the first.
        const auto frequency = analyzer.getBars().minFrequency
                               * std::pow (analyzer.getBars().maxFrequency / analyzer.getBars().minFrequency, loudest / 127.0f);
        return levels[(size_t) loudest] > 0.25f && frequency > 900.0f && frequency < 1100.0f;
    };

    EXPECT_TRUE (showsTheSine (spectrum()->getAnalyzer()));

    // Closed while blocks keep coming: the callback never reaches the deleted analyser.
    dock().closePanel (dock().findPanel ("spectrum"));
    // The pointer must be null as soon as the panel is closed. The loop below then lets 20 more
    // blocks through, so the audio thread has certainly run with the panel gone.
    EXPECT_EQ (main.getEngine().spectrumAnalyzer.load(), nullptr);
    for (const int before = blocks.load(); blocks.load() < before + 20;)
        std::this_thread::yield();

    main.showOrCreateSpectrumPanel();
    ASSERT_NE (spectrum(), nullptr);
    EXPECT_EQ (main.getEngine().spectrumAnalyzer.load(), &spectrum()->getAnalyzer());
    EXPECT_TRUE (showsTheSine (spectrum()->getAnalyzer())) << "a reopened panel is fed again";

    // The thread calls into the component and uses locals of this test, so it has to end before
    // either goes.
    stop = true;
    audio.join();
}

TEST_F (MainWindowTest, APatchChosenInTheSampleBrowserOpensInTheEditor)
{
    auto& main = build();
    auto& editor = *main.getPatchEditor();
    const auto chosen = home().getChildFile ("chosen.wrk");
    // Answers in place of the file dialog, which would wait for a user. The path is captured by
    // copy because the editor keeps the function.
    editor.chooseFile = [chosen] (const juce::String&, const juce::File&, const juce::String&, bool) { return chosen; };
    editor.askToDiscard = [] { return true; };
    ASSERT_TRUE (editor.saveFile().wasOk());
    // Detaches the project from the file just saved; otherwise the final comparison would hold
    // even if the browser's choice did nothing.
    editor.newFile();
    ASSERT_NE (Project::getInstance()->file, chosen);

    main.getPropertyView()->browser->chooseFile (chosen);
    deliverMessages (200);   // the browser's change message comes asynchronously
    EXPECT_EQ (Project::getInstance()->file, chosen);
}

TEST_F (MainWindowTest, TheControlSurfaceFollowsEveryLoadedSavedOrNewPatch)
{
    auto& main = build();
    auto& editor = *main.getPatchEditor();
    const auto saved = home().getChildFile ("surface.wrk");
    editor.chooseFile = [saved] (const juce::String&, const juce::File&, const juce::String&, bool) { return saved; };
    editor.askToDiscard = [] { return true; };

    EXPECT_EQ (main.getControlSurface(), nullptr);
    auto* knob = dynamic_cast<Knob*> (PrefabFactory::getInstance()->getPrefab (69, 44100.0f, 128));
    // The prefab is asked for by number, so the cast confirms that it really is a knob before the
    // test builds on it.
    ASSERT_NE (knob, nullptr);
    // The module has to be entered twice: in the list that makes up the patch, and as a child
    // component so that it is shown.
    editor.root->modules->push_back (knob);
    editor.root->addAndMakeVisible (knob);
    knob->setName ("Cutoff");
    // The maximum comes first, so that 640 lies within the range when the value is set.
    knob->setMaximum (1000.0f);
    knob->setValue (640.0f);
    ASSERT_TRUE (editor.saveFile().wasOk());
    EXPECT_EQ (main.getControlSurface(), nullptr);   // nothing is made before it is opened

    // The surface stays the same object through the following New and Open; only its twins are
    // replaced. That is why the reference is kept, while a twin is fetched only after loading.
    auto& surface = main.openControlSurface();
    ASSERT_EQ (surface.getTwins().size(), 1u);

    editor.newFile();
    EXPECT_TRUE (surface.getTwins().empty());

    ASSERT_TRUE (editor.openFile (saved).wasOk());
    deliverMessages (100);
    ASSERT_EQ (surface.getTwins().size(), 1u);
    auto& twin = *surface.getTwins().front();
    // This is the knob created by loading the file. The one built above went with newFile(), so
    // its pointer is no longer used from there on.
    auto* loaded = surface.getMirrored (0);
    ASSERT_NE (loaded, nullptr);
    auto& loadedPatch = *editor.root->modules;
    EXPECT_NE (std::find (loadedPatch.begin(), loadedPatch.end(), loaded), loadedPatch.end());
    EXPECT_EQ (twin.getName(), "Cutoff");
    EXPECT_FLOAT_EQ (twin.maximum, 1000.0f);
    EXPECT_FLOAT_EQ (twin.value.load(), 640.0f);
    EXPECT_TRUE (twin.locked);
    // Both dials share one value source, so turning either moves the other without any copying
    // between them.
    EXPECT_TRUE (twin.dial.getValueObject().refersToSameSourceAs (loaded->dial.getValueObject()));

    destroy();   // the teardown deletes the surface with its twins before the patch
}

TEST_F (MainWindowTest, PanelsComeBackOnRequestAndTheirHoldersFollowThem)
{
    auto& main = build();

    main.showOrCreateLogPanel();
    auto* logContent = dock().findPanel ("log")->getContent();
    // The second call must find the open panel. A new content component would lose whatever the
    // old one showed.
    main.showOrCreateLogPanel();
    EXPECT_EQ (dock().findPanel ("log")->getContent(), logContent) << "an open panel is only activated";

    // Closing must clear the engine's pointer at once, since the audio callback could otherwise
    // reach a deleted meter. Reopening has to set it again.
    dock().closePanel (dock().findPanel ("level"));
    EXPECT_EQ (main.getEngine().inputMeter.load(), nullptr);
    main.showOrCreateLevelMeterPanel();
    ASSERT_NE (dock().findPanel ("level"), nullptr);
    EXPECT_NE (main.getEngine().inputMeter.load(), nullptr);

    dock().closePanel (dock().findPanel ("spectrum"));
    EXPECT_EQ (main.getEngine().spectrumAnalyzer.load(), nullptr);

    dock().closePanel (dock().findPanel ("javascript"));
    EXPECT_EQ (main.getScriptEditor(), nullptr);
    EXPECT_EQ (Project::getInstance()->scriptEditor, nullptr);
    main.showOrCreateJavaScriptPanel();
    ASSERT_NE (main.getScriptEditor(), nullptr);
    EXPECT_EQ (Project::getInstance()->scriptEditor, main.getScriptEditor());

    const auto panels = dock().getNumPanels();
    // No piano roll is open here, so the call must leave the panels alone.
    main.closePianoRollPanel();
    EXPECT_EQ (dock().getNumPanels(), panels);

    main.openTrackView();
    main.openTrackView();
    const auto tabs = main.getMainTabs()->getTabNames();
    EXPECT_EQ (countOf (tabs, "Navigator"), 1);
    EXPECT_EQ (main.getMainTabs()->getCurrentTabName(), "Navigator");

    main.restoreNavigatorAfterOpen();
    // Destroyed while the delayed call is outstanding; the wait after it is long enough for that
    // call to arrive.
    destroy();
    deliverMessages (250);   // the delayed call finds nothing to show
}

// The MIDI editors show regions of the arrangement's tracks: clearing the
// tracks closes whichever editor is docked before the regions go.
TEST_F (MainWindowTest, ClearingTheArrangementClosesTheDockedMidiEditorsFirst)
{
    auto& main = build();
    main.openTrackView();
    auto* navigator = main.getTrackNavigator();
    ASSERT_NE (navigator, nullptr);

    for (const char* id : { "pianoroll", "eventeditor" })
    {
        // Each round needs a track and a region of its own, because clearTracks() deleted those of
        // the round before.
        auto* track = navigator->addTrack (Track::MIDI, 44100.0);
        auto* region = track->addMidiRegion (44100.0, 0, 44100);
        region->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        if (juce::String (id) == "pianoroll")
            navigator->openPianoRoll (region);
        else
            navigator->openEventEditor (region);

        // Confirms that the editor was docked, so its absence after clearTracks() means that it
        // was closed.
        ASSERT_NE (dock().findPanel (id), nullptr) << id;
        navigator->clearTracks();
        EXPECT_EQ (dock().findPanel (id), nullptr) << id;
        EXPECT_EQ (navigator->getNumTracks(), 0) << id;
        deliverMessages (50);   // nothing left behind reaches for the deleted region
    }

    destroy();
}

TEST_F (MainWindowTest, PlaysTheComputerKeyboardIntoTheRouterAndLetsGoWhenTheFocusLeaves)
{
    auto& main = buildOnScreen();
    RecordingRouter router;
    main.setNoteRouter (&router);
    juce::String down;
    // Replaces the query for the real keyboard, so the test holds keys down by editing a string.
    // It is captured by reference: later changes to it count without setting the function again.
    main.isKeyDown = [&down] (int code) { return down.containsChar ((juce::juce_wchar) code); };

    down = "AS";
    // Only the change is announced; the component then asks isKeyDown which keys are held. A gives
    // note 36 and S note 38. A status byte of 0x90 is a note-on in its upper half and channel 1,
    // counted from 0, in its lower half.
    EXPECT_TRUE (main.keyStateChanged (true, &main));
    ASSERT_EQ (router.messages.size(), 2u);
    EXPECT_EQ (router.messages[0].getRawData()[0], 0x90) << "no track selected: channel 1";
    EXPECT_EQ (router.messages[0].getNoteNumber(), 36);
    EXPECT_EQ (router.messages[1].getNoteNumber(), 38);

    // The keys are still down when another window takes the keyboard.
    juce::TextEditor elsewhere;
    elsewhere.setBounds (0, 0, 200, 30);
    elsewhere.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    elsewhere.setVisible (true);
    elsewhere.grabKeyboardFocus();
    deliverMessages (200);

    // The string still says that A and S are down, so the two note-offs can only come from the
    // loss of focus. Without them both notes would go on sounding.
    ASSERT_EQ (router.messages.size(), 4u);
    EXPECT_TRUE (router.messages[2].isNoteOff());
    EXPECT_TRUE (router.messages[3].isNoteOff());
    EXPECT_EQ (main.getComputerKeyboard().getNumHeld(), 0);

    // Single-key shortcuts.
    struct Case { juce::KeyPress key; bool consumed; };
    // A consumed key goes no further. Keys with Ctrl or Command have to be let through even where
    // the bare letter means something, or undo on Ctrl+Z would never reach its command.
    const Case cases[] = {
        { juce::KeyPress ('x', 0, 'x'), true },
        { juce::KeyPress ('y', 0, 'y'), true },
        { juce::KeyPress ('d', 0, 'd'), false },
        { juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'), false },
        { juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 'd'), false },
        { juce::KeyPress ('q', 0, 'q'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (main.keyPressed (c.key, &main), c.consumed) << c.key.getTextDescription();

    // From octave 0 or above, nine steps up would end at 9 or higher without a limit; the result
    // has to stop at 8.
    for (int i = 0; i < 9; ++i)
        main.keyPressed (juce::KeyPress ('x', 0, 'x'), &main);
    EXPECT_EQ (main.getComputerKeyboard().getOctave(), 8);

    main.keyPressed (juce::KeyPress ('l', 0, 'l'), &main);
    EXPECT_EQ (main.getCurrentLayer(), 1);

    auto& arrangement = *main.getTrackNavigator();
    main.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &main);
    EXPECT_TRUE (arrangement.isPlaying());
    arrangement.setRecording (true);
    // Stopping with the space bar has to end the recording too, not just the playback.
    main.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &main);
    EXPECT_FALSE (arrangement.isPlaying());
    EXPECT_FALSE (arrangement.isRecording());

    elsewhere.removeFromDesktop();
}

TEST_F (MainWindowTest, UndoAndRedoShortcutsReachTheProjectFromAFocusedChild)
{
    auto& main = buildOnScreen();
    int counter = 0;
    auto& undo = *Project::getInstance()->getUndoManager();
    // Opens a transaction of its own, so that one undo takes back exactly this action. perform()
    // runs the action at once, which is why the counter is 1 before any key is pressed.
    undo.beginNewTransaction();
    undo.perform (new CountingAction (counter));
    ASSERT_EQ (counter, 1);

    juce::ApplicationCommandInfo info (MainComponent::undoCommand);
    main.getCommandInfo (MainComponent::undoCommand, info);
    EXPECT_EQ (info.shortName, "Undo");
    EXPECT_EQ (info.categoryName, "General");
    ASSERT_EQ (info.defaultKeypresses.size(), 1);
    EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));

    auto* peer = main.getPeer();
    ASSERT_NE (peer, nullptr);
    // Sends the key in through the window's peer, the way the platform does, so it travels from
    // the focused component to the command like a real key press. Grabbing the focus is tried for
    // at most 40 times 50 ms, about 2 s.
    auto pressOn = [&] (juce::Component& focused, juce::juce_wchar key)
    {
        // The X server's focus events arrive late and can take the focus back
        // to the window: grab until it holds.
        for (int tries = 0; tries < 40 && juce::Component::getCurrentlyFocusedComponent() != &focused; ++tries)
        {
            focused.grabKeyboardFocus();
            deliverMessages (50);
        }

        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &focused);
        peer->handleKeyPress (juce::KeyPress ((int) key, juce::ModifierKeys::ctrlModifier, 0));
        deliverMessages (100);
    };

    // JUCE gives the keyboard focus only to a component that is showing, so its tab has to be in
    // front before pressOn() can grab the focus.
    main.getMainTabs()->setCurrentTabIndex (0);   // the patch editor's tab
    pressOn (*main.getPatchEditor(), 'z');
    EXPECT_EQ (counter, 0) << "Ctrl+Z in the patch editor undid it";

    main.openTrackView();
    pressOn (*main.getTrackNavigator(), 'y');
    EXPECT_EQ (counter, 1) << "Ctrl+Y in the arrangement redid it";

    // Here no child has the focus, so the shortcut must work from the window itself.
    pressOn (*window, 'z');
    EXPECT_EQ (counter, 0) << "Ctrl+Z with only the window focused undid it";

    // The toolbar's buttons reach the same history.
    main.getToolbar().getItemComponent (5)->triggerClick();   // "Undo"
    // triggerClick() only posts the click, so it takes effect while messages are delivered.
    deliverMessages (50);
    EXPECT_EQ (counter, 0);
}

TEST_F (MainWindowTest, RunsOnAJackServerAndSavesTheDeviceStateWhenTheSettingsClose)
{
    ScopedJackServer server (48000, 256);
    ASSERT_TRUE (server.isRunning()) << server.getLog();
    ASSERT_EQ (wirebank::test::openJackDevice (devices, 2, 2), "JACK");

    auto& main = build();
    deliverMessages (400);

    EXPECT_EQ (main.getStatusBar()->rateStatusLabel.getText(), "48.0 kHz / 256");
    EXPECT_TRUE (main.getEngine().engineRunning.load());

    // A choice in the dialog (here: no inputs) makes the settings explicit.
    auto setup = devices.getAudioDeviceSetup();
    // The flag has to go as well: while it is set, JUCE uses the default inputs and ignores the
    // cleared channel set.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), "");
    // Called directly in place of closing the dialog. It writes the device state to the config
    // file and passes the device's rate, 48000, on to the project.
    main.getDeviceSettings().applyClosedSettings();
    const auto config = home().getChildFile (".Wirebank/config.xml");
    ASSERT_TRUE (config.existsAsFile());
    const auto saved = juce::parseXML (config);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");
    EXPECT_DOUBLE_EQ (Project::getInstance()->sampleRate.load(), 48000.0);

    // The next start schedules the restore of that state and applies it.
    destroy();
    // The device is closed before the next build, so that a device found afterwards must have been
    // opened by the restore.
    devices.closeAudioDevice();
    build();
    EXPECT_TRUE (studio->getDeviceSettings().isRestorePending());
    deliverMessages (MainComponent::deviceRestoreDelayMs + 500);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK");
    // The server is a local and ends with this body, before the fixture's members are destroyed.
    // The component and the device therefore let go of it here, while it is still running.
    destroy();
    devices.closeAudioDevice();
}

TEST_F (MainWindowTest, TheConsoleMenuItemOpensAShellThatRunsTheWindowsCommands)
{
    auto& main = build();
    ASSERT_NE (main.getToolsTabs(), nullptr);
    // Counted beforehand, so that the check does not depend on how many tabs there are by default.
    const auto tabsBefore = main.getToolsTabs()->getNumTabs();

    // "Console" in the View menu: found by its text, so the test does not
    // hang on the menu's numbering.
    int consoleItem = 0;
    const auto names = main.getMenuBarNames();
    const auto viewIndex = names.indexOf ("View");
    ASSERT_GE (viewIndex, 0);
    const auto viewMenu = main.getMenuForIndex (viewIndex, "View");   // the iterator only refers to it
    // The second argument makes the iterator enter submenus too, so the item is found wherever it
    // sits under View.
    for (juce::PopupMenu::MenuItemIterator items (viewMenu, true); items.next();)
        if (items.getItem().text == "Console")
            consoleItem = items.getItem().itemID;
    // JUCE keeps 0 for "nothing chosen", so no real item has it and it can stand for "not found".
    ASSERT_NE (consoleItem, 0);

    main.menuItemSelected (consoleItem, viewIndex);
    ASSERT_EQ (main.getToolsTabs()->getNumTabs(), tabsBefore + 1);

    // The shell's commands were filled with the window's editor and engine.
    EXPECT_EQ (main.getCommandParser().commands.count ("help"), 1u);
    EXPECT_EQ (main.getCommandParser().deferredCommands.count ("claude"), 1u);
}
