#include "Support/JackNoteProbe.h"
#include "Support/SignalMeasures.h"
#include "UserJourney.h"
#include "Support/SanitizerBuild.h"

using namespace xinput;
using namespace menubar;
using namespace userjourney;

namespace
{
    // Up presses from the end of the View menu: Show Mixer, Show Tools, Show
    // Log, Show Level Meter, Show Spektrum (then the JavaScript Editor and
    // Reset Dock Layout).
    const std::map<juce::String, int> showItems { { "mixer", 7 }, { "tools", 6 }, { "log", 5 }, { "level", 4 }, { "spectrum", 3 } };

    /** The ids of the panels an arrangement file holds, docked or floating. */
    juce::StringArray panelsIn (const juce::File& layoutFile)
    {
        juce::StringArray ids;
        const auto layout = juce::parseXML (layoutFile);

        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
        {
            if (element.hasTagName ("Panel"))
                ids.add (element.getStringAttribute ("panelId"));

            for (auto* child : element.getChildIterator())
                walk (*child);
        };

        if (layout != nullptr)
            walk (*layout);

        return ids;
    }

    /** Runs of neighbouring rows: a tick mark or a line of text each. */
    int countRuns (const juce::Array<int>& rows)
    {
        int runs = 0;
        for (int i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i] != rows[i - 1] + 1)
                ++runs;
        return runs;
    }

    /** The message box the application shows with this title and text (the
        default look's alert with one OK button), drawn here with the
        application's look-and-feel. */
    juce::Image drawnMessageBox (const juce::String& title, const juce::String& message)
    {
        ElegantDarkLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        std::unique_ptr<juce::AlertWindow> box (lookAndFeel.createAlertWindow (title, message, "OK", {}, {},
                                                                               juce::MessageBoxIconType::WarningIcon, 1, nullptr));
        auto image = box->createComponentSnapshot (box->getLocalBounds());
        box = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return image;
    }

    /** How far apart two images of one size are: the mean difference of their
        colour channels, leaving out a rim where a box's rounded corners let
        the screen show through. Infinite for images of different sizes. */
    double meanDifference (const juce::Image& a, const juce::Image& b, int rim = 8)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return std::numeric_limits<double>::infinity();

        double sum = 0.0;
        int count = 0;

        for (int y = rim; y < a.getHeight() - rim; ++y)
            for (int x = rim; x < a.getWidth() - rim; ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
                count += 3;
            }

        return count > 0 ? sum / count : 0.0;
    }

    /** The menu opened from its title, captured once it is up, then closed. */
    juce::Image menuImage (const juce::String& title)
    {
        click (menuTitle (title));
        const auto menus = waitForMenus (1, 5000);
        settle (300);
        auto image = menus.size() == 1 ? captureScreen (menus[0]) : juce::Image();
        keys ({ "Escape" });
        waitForMenus (0, 2000);
        return image;
    }
}

TEST_F (UserJourney, MenusOpenOnClickAfterAClickOnAnEmptyMenu)
{
    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    // A click on Macros, which has nothing to offer here, and Escape.
    click (menuTitle ("Macros"));
    waitForMenus (1, 2000);
    keys ({ "Escape" });
    ASSERT_TRUE (waitForMenus (0, 2000).isEmpty());

    // A click on File opens File's menu under its title.
    click (menuTitle ("File"));
    const auto afterEmpty = waitForMenus (1, 5000);
    ASSERT_EQ (afterEmpty.size(), 1) << "no menu opened on a click after the empty menu";
    EXPECT_LE (afterEmpty[0].getX(), menuTitle ("File").x);
    EXPECT_GT (afterEmpty[0].getHeight(), 200) << "not File's menu of a dozen items";
    keys ({ "Escape" });
    EXPECT_TRUE (app.isRunning()) << app.getOutput();
}

TEST_F (UserJourney, AScanFromThePluginManagerAsksAboveItAndFillsThePluginsMenu)
{
    copySynthesizerBundle();   // in ~/.vst3, not yet known to the application

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    // Before a scan the Plugins menu holds no sub-menu to open.
    click (menuTitle ("Plugins"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the Plugins menu did not open";
    keys ({ "Down", "Right" });
    EXPECT_EQ (waitForMenus (2, 1000).size(), 1);
    keys ({ "Escape", "Escape" });
    ASSERT_TRUE (waitForMenus (0, 2000).isEmpty());

    // View > Manage plugins (the first item); its Options... button at the
    // bottom left; "Scan for new or updated VST3 plug-ins" (second from the end).
    click (menuTitle ("View"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the View menu did not open";
    keys ({ "Down", "Return" });
    const auto managerWindow = app.waitForWindow ("Plugin Manager", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (managerWindow.isEmpty()) << "no plug-in manager";
    settle (1000);
    const auto manager = windowBounds (managerWindow);
    click ({ manager.getX() + 70, manager.getBottom() - 92 });
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "no options menu";
    keys ({ "Up", "Up", "Return" });

    // The folders to scan are asked above the plug-in manager, transient for it.
    const auto foldersWindow = app.waitForWindow ("Select folders to scan...", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (foldersWindow.isEmpty()) << "no list of folders to scan";
    settle (1000);
    EXPECT_EQ (transientFor (foldersWindow), windowNumber (managerWindow));
    const auto order = stackingOrder();
    EXPECT_GT (order.indexOf (windowNumber (foldersWindow)), order.indexOf (windowNumber (managerWindow)))
        << "the list of folders went behind the plug-in manager";
    app.takeScreenshot ("Select folders to scan...", "user-journey-scan-folders.png");

    // Scan (the folders hold ~/.vst3), wait for the scan's progress box to go, Done.
    xdo ({ "windowactivate", "--sync", foldersWindow });
    keys ({ "Return" });
    app.waitForWindow ("Scanning for plug-ins...", 3000 * wirebank::test::timeScale);
    for (int waited = 0; waited < 60000 * wirebank::test::timeScale
                         && app.waitForWindow ("Scanning for plug-ins...", 100).isNotEmpty(); waited += 300)
        juce::Thread::sleep (200);
    settle (1000);
    click ({ manager.getRight() - 90, manager.getBottom() - 40 });
    ASSERT_TRUE (waitForFile (userFolder().getChildFile ("plugins/NB-1"), 10000 * wirebank::test::timeScale))
        << "the scan's plug-ins were not kept\n" << logFile().loadFileAsString().getLastCharacters (2000);

    // The Plugins menu now offers NB-1's maker with NB-1 in it, at once.
    click (menuTitle ("Plugins"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the Plugins menu did not open";
    keys ({ "Down", "Right" });
    const auto withPlugin = waitForMenus (2, 5000);
    ASSERT_EQ (withPlugin.size(), 2) << "the Plugins menu has no plug-in after the scan";
    EXPECT_GE (withPlugin[1].getX(), withPlugin[0].getRight() - 10) << "the second menu is not the sub-menu";
    keys ({ "Escape", "Escape" });
}

TEST_F (UserJourney, TheViewMenusShowItemsTakeTheirPanelsAwayAndBringThemBack)
{
    const auto layoutFile = userFolder().getChildFile ("layout.xml");
    juce::Image allTicked;

    // First session: every Show item is ticked, and each one chosen takes
    // its panel away and its tick with it; Exit saves the arrangement.
    {
        ApplicationUnderX app;
        ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
        settle (2000);

        allTicked = menuImage ("View");
        for (const auto& [id, upPresses] : showItems)
            chooseFromMenuBar ("View", upPresses);
        settle (500);
        const auto noneTicked = menuImage ("View");

        // The ticks are drawn left of the names: five marks went.
        ASSERT_TRUE (allTicked.isValid() && noneTicked.isValid());
        EXPECT_EQ (countRuns (differingRows (allTicked, noneTicked, 0, 24)), 5);
        EXPECT_TRUE (differingRows (allTicked, noneTicked, 40, allTicked.getWidth()).isEmpty()) << "more than the ticks changed";
        app.takeScreenshot ("Wirebank", "user-journey-panels-hidden.png");

        chooseFromMenuBar ("File", lastItem);
        ASSERT_TRUE (waitForExit (app, 20000 * wirebank::test::timeScale)) << app.getOutput();
    }

    const auto hidden = panelsIn (layoutFile);
    ASSERT_FALSE (hidden.isEmpty()) << layoutFile.loadFileAsString();
    for (const auto& [id, upPresses] : showItems)
        EXPECT_FALSE (hidden.contains (id)) << id << " stayed in the arrangement:\n" << layoutFile.loadFileAsString();

    // Second session: the mixer and the tools, which hold what cannot be
    // closed, come back at the start; the other three come back when their
    // Show item is chosen. The menu then looks as it did at first.
    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    for (const auto* id : { "log", "level", "spectrum" })
        chooseFromMenuBar ("View", showItems.at (id));
    settle (500);
    EXPECT_TRUE (sameImage (menuImage ("View"), allTicked)) << "the Show items are not all ticked again";
    app.takeScreenshot ("Wirebank", "user-journey-panels-back.png");

    chooseFromMenuBar ("File", lastItem);
    ASSERT_TRUE (waitForExit (app, 20000 * wirebank::test::timeScale)) << app.getOutput();

    const auto back = panelsIn (layoutFile);
    for (const auto& [id, upPresses] : showItems)
        EXPECT_TRUE (back.contains (id)) << id << " did not come back:\n" << layoutFile.loadFileAsString();
}

TEST_F (UserJourney, TheTransportDisplayCountsWhilePlayingAndRestsAfterStop)
{
    addMacro ("wirebank.transport.stop();\n", "stop");

    ApplicationUnderX app;
    const auto mainWindow = app.waitForWindow ("Wirebank");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    settle (2000);

    // The transport display's time and bar count, in the toolbar whose items
    // line up from the left (a lamp right of them may blink at any time).
    const auto window = windowBounds (mainWindow);
    const juce::Rectangle<int> display { window.getX() + 1028, window.getY() + 58, 200, 40 };
    const auto capturedOneSecondApart = [&display]
    {
        auto first = captureScreen (display);
        juce::Thread::sleep (1000);
        return std::make_pair (std::move (first), captureScreen (display));
    };

    // File > Play (third from the end).
    chooseFromMenuBar ("File", 3);
    settle (500);
    const auto [playing, playingLater] = capturedOneSecondApart();
    ASSERT_TRUE (playing.isValid() && playingLater.isValid());
    EXPECT_FALSE (sameImage (playing, playingLater)) << "the display stood still while playing";
    app.takeScreenshot ("Wirebank", "user-journey-transport-playing.png");

    chooseFromMenuBar ("Macros", lastItem);
    settle (500);
    const auto [stopped, stoppedLater] = capturedOneSecondApart();
    EXPECT_TRUE (sameImage (stopped, stoppedLater)) << "the display moved after stop";
    app.takeScreenshot ("Wirebank", "user-journey-transport-stopped.png");
}

TEST_F (UserJourney, AProjectSavedWithFileSaveIsAmongTheRecentFilesAtOnce)
{
    const auto song = home().getChildFile ("Songs/fresh.wrk");
    ASSERT_TRUE (song.getParentDirectory().createDirectory());

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    // File > Save, and the file's path typed into the dialog.
    const auto dialog = openSaveDialog (app);
    ASSERT_FALSE (dialog.isEmpty()) << "no save dialog";
    settle (1000);
    ASSERT_TRUE (enterPathInChooser (app, "Select target file...", song.getFullPathName(), false)) << "the dialog stayed";
    const auto saved = waitForFile (song, 20000 * wirebank::test::timeScale);
    app.takeScreenshot ("Wirebank", "user-journey-saved.png");
    ASSERT_TRUE (saved) << "the project was not saved";
    settle (1000);

    // File > Open Recent now opens (New, Load, Open Recent), holding the saved project first.
    click (menuTitle ("File"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the File menu did not open";
    keys ({ "Down", "Down", "Down", "Right" });
    EXPECT_EQ (waitForMenus (2, 5000).size(), 2) << "Open Recent has no entry";
    keys ({ "Escape", "Escape" });

    const auto recent = juce::parseXML (userFolder().getChildFile ("recent.xml"));
    ASSERT_NE (recent, nullptr) << "no recent files were written";
    ASSERT_NE (recent->getFirstChildElement(), nullptr);
    EXPECT_EQ (recent->getFirstChildElement()->getStringAttribute ("path"), song.getFullPathName());
}

TEST_F (UserJourney, TheAssistantSaysWhetherTheKeyIsMissingOrTheServiceCannotBeReached)
{
    // The service's address is a port on this machine where nothing listens.
    int closedPort = 0;
    {
        juce::StreamingSocket socket;
        ASSERT_TRUE (socket.createListener (0, "127.0.0.1"));
        closedPort = socket.getBoundPort();
    }
    userFolder().getChildFile ("settings.xml")
        .replaceWithText ("<WirebankSettings showSplashOnStartup=\"0\" assistantEndpoint=\"http://127.0.0.1:"
                          + juce::String (closedPort) + "/v1/messages\"/>");

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);
    openConsole();

    // No key yet.
    const juce::String noKey (juce::CharPointer_UTF8 ("Error: Kein Claude API Key gesetzt. \xc3\x9c" "ber File > Claude API Key... eintragen."));
    runInConsole ("claude Spiel eine Tonleiter in C-Dur");
    const auto withoutKey = waitForConsoleText (noKey, 10000);
    EXPECT_TRUE (withoutKey.contains (noKey)) << withoutKey;

    // File > Claude API Key... (seventh from the end), a key typed into its field.
    chooseFromMenuBar ("File", 7);
    const auto keyDialog = app.waitForWindow ("Claude API Key", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (keyDialog.isEmpty()) << "no key dialog";
    const auto dialog = windowBounds (keyDialog);
    click ({ dialog.getCentreX(), dialog.getY() + 134 });
    xdo ({ "type", "--delay", "20", "sk-ant-journey" });
    keys ({ "Return" });
    ASSERT_TRUE (waitForFile (userFolder().getChildFile ("claude_api_key.txt"), 5000)) << "the key was not stored";

    // With a key, the service cannot be reached.
    const juce::String unreachable ("Error: Verbindung zur Claude API fehlgeschlagen.");
    runInConsole ("claude Spiel eine Tonleiter in C-Dur");
    const auto withKey = waitForConsoleText (unreachable, 30000);
    EXPECT_TRUE (withKey.contains (unreachable)) << withKey;
    EXPECT_FALSE (withKey.contains ("JSON")) << withKey;
    app.takeScreenshot ("Wirebank", "user-journey-assistant-errors.png");
}

TEST_F (UserJourney, TheConsolesSetMovesARegionAndPlaybackFollowsAtOnce)
{
    installSynthesizer();

    // An NB-1 lane with two one-second MIDI regions of a short note each: one
    // at 0 s, heard first, and one at 10 s, which the console moves to 6 s
    // while playing. Macros play and stop.
    addMacro ("var t = wirebank.actions.addInstrumentTrack(\"NB-1\");\n"
              "var first = wirebank.actions.addMidiClip(t, 0, 1);\n"
              "wirebank.actions.addNote(t, first, 69, 110, 0, 0.2);\n"
              "var moved = wirebank.actions.addMidiClip(t, 10, 1);\n"
              "wirebank.actions.addNote(t, moved, 69, 110, 0, 0.2);\n", "a-build");
    addMacro ("wirebank.transport.setPosition(0);\nwirebank.transport.play();\n", "b-play");
    addMacro ("wirebank.transport.stop();\n", "c-stop");
    const auto play = [] { chooseFromMenuBar ("Macros", lastItem + 1); };
    const auto stop = [] { chooseFromMenuBar ("Macros", lastItem); };

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);
    chooseFromMenuBar ("Macros", lastItem + 2);
    openConsole();

    // NB-1 loads in the background: played until it is heard.
    juce::String error;
    {
        JackNoteProbe warmUp ("wirebank-warm-up", 1.0);
        ASSERT_TRUE (warmUp.listenTo ("Wirebank", error)) << error << runProcess ({ "jack_lsp", "-c" }, 5000).output;
        warmUp.listen();

        for (int attempt = 0; attempt < 10 && warmUp.getNumRecorded() == 0; ++attempt)
        {
            play();
            for (int waited = 0; waited < 12000 * wirebank::test::timeScale && warmUp.getNumRecorded() == 0; waited += 100)
                juce::Thread::sleep (100);
            stop();
        }

        ASSERT_GT (warmUp.getNumRecorded(), 0) << "NB-1 was never heard\n" << logFile().loadFileAsString().getLastCharacters (3000);
    }
    settle (1000);

    // Played from the start; once the first note sounds, the console moves
    // the second region (the one covering 10.5 s) to start at 6 s.
    JackNoteProbe probe ("wirebank-listener", 13.0);
    ASSERT_TRUE (probe.listenTo ("Wirebank", error)) << error;
    const auto rate = probe.getSampleRate();
    const auto samples = [rate] (double seconds) { return juce::String ((juce::int64) (seconds * rate)); };

    // The recording must begin with the first note, however long the menu
    // takes to start playback (seconds, in an instrumented build): the
    // warm-up note's release fades for a few seconds into a floor of noise
    // (about 4e-6) that would start it at once. Listened for a level above
    // that floor, again until half a second passes without it.
    constexpr float aboveTheFloor = 1.0e-4f;
    for (int waited = 0; waited < 10000 * wirebank::test::timeScale; waited += 500)
    {
        probe.listen (aboveTheFloor);
        juce::Thread::sleep (500);

        if (probe.getNumRecorded() == 0)
            break;
    }
    ASSERT_EQ (probe.getNumRecorded(), 0) << "the warm-up note never faded";
    play();

    for (int waited = 0; waited < 10000 * wirebank::test::timeScale && probe.getNumRecorded() == 0; waited += 20)
        juce::Thread::sleep (20);
    ASSERT_GT (probe.getNumRecorded(), 0) << "the first note was not heard";
    runInConsole ("set region " + samples (6.0) + " " + samples (10.5));

    const auto wanted = (int) (12.6 * rate);
    for (int waited = 0; waited < 20000 * wirebank::test::timeScale && probe.getNumRecorded() < wanted; waited += 100)
        juce::Thread::sleep (100);
    stop();

    // NB-1's default sound swells for about two seconds and fades in four:
    // the moved note sounds from its new start (lowered to a block boundary)
    // and nothing comes from its old one.
    const auto recording = probe.takeRecording();
    ASSERT_GE ((int) recording.size(), wanted);
    const auto level = [&] (double from, double seconds)
    {
        return SignalMeasures::rms (recording.data(), (int) (from * rate), (int) (seconds * rate));
    };
    juce::String envelope;
    for (double from = 0.0; from + 0.5 <= 12.5; from += 0.5)
        envelope << juce::String (from, 1) << " s: " << juce::String (level (from, 0.5), 4) << "\n";

    EXPECT_GT (level (6.0, 4.0), 0.01f) << "the moved region was not heard from its new start\n" << envelope;
    EXPECT_LT (level (10.5, 2.0), level (6.0, 4.0) * 0.1f) << "the moved region played at its old start\n" << envelope;
    EXPECT_TRUE (consoleText().contains ("Region updated.")) << consoleText();
}

TEST_F (UserJourney, AFailedOpenKeepsThePatchOnScreenAndSaysSo)
{
    // A patch of an audio lane's modules, saved by a macro before and after.
    const auto songs = home().getChildFile ("Songs");
    ASSERT_TRUE (songs.createDirectory());
    addMacro ("wirebank.actions.addAudioTrack();\n", "a-build");
    addMacro ("wirebank.project.save(\"" + songs.getChildFile ("before.wrk").getFullPathName() + "\");\n", "b-before");
    addMacro ("wirebank.project.save(\"" + songs.getChildFile ("after.wrk").getFullPathName() + "\");\n", "c-after");

    // A damaged project among the recent files.
    const auto damaged = songs.getChildFile ("damaged.wrk");
    ASSERT_TRUE (damaged.replaceWithText ("<Module name=\"Root\"><Module name=\"Track In\""));
    makeTheOnlyRecentFile (damaged);

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);
    chooseFromMenuBar ("Macros", lastItem + 2);
    settle (1000);
    chooseFromMenuBar ("Macros", lastItem + 1);
    ASSERT_TRUE (waitForFile (songs.getChildFile ("before.wrk"), 10000 * wirebank::test::timeScale)) << logFile().loadFileAsString();

    // File > Open Recent > the damaged file.
    openFirstRecentProject();
    if (app.waitForWindow ("Hey!", 2000).isNotEmpty())
        keys ({ "Return" });

    const auto boxWindow = app.waitForWindow ("Could not open project", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (boxWindow.isEmpty()) << "no message about the failed open";
    settle (500);

    // The box says what the screen shows: the open project stays. It is read
    // by comparing it with the box drawn here for either text.
    const auto shown = app.takeScreenshot ("Could not open project", "user-journey-failed-open.png");
    const auto reason = logFile().loadFileAsString().fromLastOccurrenceOf (damaged.getFullPathName(), false, false)
                            .fromFirstOccurrenceOf (juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")), false, false)
                            .upToFirstOccurrenceOf ("\n", false, false).trim();
    ASSERT_TRUE (reason.isNotEmpty()) << logFile().loadFileAsString();
    const auto text = [&] (const char* outcome) { return "The file\n" + damaged.getFullPathName() + "\ncould not be loaded:\n" + reason + "\n\n" + outcome; };
    const auto screen = juce::ImageFileFormat::loadFrom (shown);
    const auto stays = meanDifference (screen, drawnMessageBox ("Could not open project", text ("The open project stays as it was.")));
    const auto empty = meanDifference (screen, drawnMessageBox ("Could not open project", text ("Starting with an empty project.")));
    EXPECT_LT (stays, empty) << "the box does not say that the open project stays (" << stays << " vs " << empty << ")";
    EXPECT_LT (stays, 0.25) << "the box is not the one drawn here";
    keys ({ "Return" });

    // The patch on screen is the one from before: saved again, the same file.
    chooseFromMenuBar ("Macros", lastItem);
    ASSERT_TRUE (waitForFile (songs.getChildFile ("after.wrk"), 10000 * wirebank::test::timeScale)) << logFile().loadFileAsString();
    const auto before = songs.getChildFile ("before.wrk").loadFileAsString();
    ASSERT_TRUE (before.contains ("Track In")) << before;
    EXPECT_EQ (songs.getChildFile ("after.wrk").loadFileAsString(), before);
}
