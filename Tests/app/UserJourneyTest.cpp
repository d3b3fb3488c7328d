#include "Support/JackNoteProbe.h"
#include "Support/SignalMeasures.h"
#include "UserJourney.h"
#include "Support/SanitizerBuild.h"

using namespace xinput;
using namespace menubar;
using namespace userjourney;

TEST_F (UserJourney, OpeningAProjectWhileAPluginEditorIsOpenClosesItAndLivesOn)
{
    installSynthesizer();
    addMacro ("var track = wirebank.actions.addInstrumentTrack(\"NB-1\");\n"
              "wirebank.ui.openPlugin(track);\n");

    // The project the user opens from the recent files: an empty patch.
    const auto other = home().getChildFile ("Songs/other.wrk");
    ASSERT_TRUE (other.getParentDirectory().createDirectory());
    ASSERT_TRUE (other.replaceWithText ("<Module name=\"Root\"/>"));
    makeTheOnlyRecentFile (other);

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    // An instrument track with NB-1, its editor open (the first load is
    // validated in a worker first).
    chooseFromMenuBar ("Macros", lastItem);
    const auto editorWindow = app.waitForWindow ("NB-1", 90000 * wirebank::test::timeScale);
    ASSERT_FALSE (editorWindow.isEmpty()) << "the NB-1 editor did not open\n" << logFile().loadFileAsString();
    settle (1500);

    // A click on the main window leaves the editor above it, as a tool window.
    const auto mainWindow = app.waitForWindow ("Wirebank");
    click ({ 300, 600 });
    const auto order = stackingOrder();
    EXPECT_EQ (transientFor (editorWindow), windowNumber (mainWindow));
    EXPECT_GT (order.indexOf (windowNumber (editorWindow)), order.indexOf (windowNumber (mainWindow)))
        << "the editor went behind the main window";

    // Play with the editor: clicks over its lower half, where the keys are.
    const auto editor = windowBounds (editorWindow);
    for (int k = 1; k <= 5; ++k)
        click ({ editor.getX() + editor.getWidth() * k / 6, editor.getBottom() - 30 });

    // File > Open Recent > the only entry; OK to losing the new track.
    openFirstRecentProject();
    settle (1000);

    // The question comes above the main window, transient for it.
    const auto question = app.waitForWindow ("Hey!", 5000 * wirebank::test::timeScale);
    EXPECT_FALSE (question.isEmpty()) << "no unsaved-changes question";
    if (question.isNotEmpty())
    {
        EXPECT_EQ (transientFor (question), windowNumber (mainWindow));
    }
    keys ({ "Return" });

    // The project opens, the editor went with its plug-in, and the studio lives on.
    settle (4000);
    ASSERT_TRUE (app.isRunning()) << "the application died\n" << app.getOutput() << logFile().loadFileAsString().getLastCharacters (3000)
                                  << crashReportTexts();
    EXPECT_TRUE (app.waitForWindow ("NB-1", 1000).isEmpty()) << "the editor of a plug-in that went stays open";
    EXPECT_TRUE (crashReports().isEmpty()) << crashReportTexts();
    app.takeScreenshot ("Wirebank", "user-journey-opened-after-editor.png");
}

TEST_F (UserJourney, JackShowsTheApplicationByItsName)
{
    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();

    juce::String ports;
    for (int attempt = 0; attempt < 50 && ! ports.contains ("Wirebank:"); ++attempt)
    {
        settle (200);
        ports = runProcess ({ "jack_lsp" }, 5000).output;
    }

    EXPECT_TRUE (ports.contains ("Wirebank:")) << ports;
    EXPECT_FALSE (ports.contains ("JUCEJack")) << ports;

    chooseFromMenuBar ("File", lastItem);

    if (app.waitForWindow ("Hey!", 5000).isNotEmpty())
        keys ({ "Return" });   // yes, exit without saving

    EXPECT_TRUE (waitForExit (app, 20000 * wirebank::test::timeScale)) << app.getOutput();
}

TEST_F (UserJourney, AnInstrumentTrackAddedToAnOpenedProjectIsHeard)
{
    installSynthesizer();

    // Two macros: one adds an audio lane, whose output takes the stereo
    // device's only output pair, and saves; one writes notes into the last
    // track (a note each second, so a plug-in that loads late is still heard)
    // and plays from the start.
    const auto song = home().getChildFile ("Songs/saved.wrk");
    ASSERT_TRUE (song.getParentDirectory().createDirectory());
    addMacro ("wirebank.actions.addAudioTrack();\n"
              "wirebank.project.save(\"" + song.getFullPathName() + "\");\n", "a-save");
    addMacro ("var t = wirebank.tracks.count() - 1;\n"
              "var r = wirebank.actions.addMidiClip(t, 0, 12);\n"
              "for (var s = 0; s < 10; ++s) wirebank.actions.addNote(t, r, 57, 110, s + 0.5, 0.8);\n"
              "wirebank.transport.setPosition(0);\n"
              "wirebank.transport.play();\n", "b-play");

    JackNoteProbe probe ("wirebank-listener", 3.0);
    ASSERT_TRUE (probe.isOpen());

    {
        // The project, saved in an earlier session.
        ApplicationUnderX app;
        ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
        settle (2000);
        chooseFromMenuBar ("Macros", lastItem + 1);
        ASSERT_TRUE (waitForFile (song, 10000 * wirebank::test::timeScale)) << logFile().loadFileAsString();
        chooseFromMenuBar ("File", lastItem);
        EXPECT_TRUE (waitForExit (app, 20000 * wirebank::test::timeScale)) << app.getOutput();
    }

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);
    openFirstRecentProject();
    settle (3000);

    // Edit > Add Instrument Track (from the bottom: Snap to Grid, Align, Add
    // MIDI Clip, the empty Add Module Track skipped, Add Instrument Track);
    // NB-1 searched by name in the browser and double-clicked (the group row,
    // then NB-1's row, below the search box).
    chooseFromMenuBar ("Edit", 4);
    const auto browserWindow = app.waitForWindow ("Select Plugin", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (browserWindow.isEmpty()) << "no plug-in browser";
    const auto browser = windowBounds (browserWindow);
    click (browser.getPosition() + juce::Point<int> { 100, 20 });
    xdo ({ "type", "NB-1" });
    settle (500);
    moveAndSettle (browser.getPosition() + juce::Point<int> { 60, 65 });
    xdo ({ "click", "--repeat", "2", "1" });
    settle (3000);

    // Everything the application puts out, summed, from the first sound on.
    juce::String error;
    ASSERT_TRUE (probe.listenTo ("Wirebank", error)) << error << runProcess ({ "jack_lsp", "-c" }, 5000).output;
    probe.listen();
    chooseFromMenuBar ("Macros", lastItem);

    const auto wanted = (int) (2.0 * probe.getSampleRate());
    for (int waited = 0; waited < 20000 * wirebank::test::timeScale && probe.getNumRecorded() < wanted; waited += 100)
        juce::Thread::sleep (100);

    app.takeScreenshot ("Wirebank", "user-journey-instrument-in-opened-project.png");
    const auto recording = probe.takeRecording();
    ASSERT_GE ((int) recording.size(), wanted) << "nothing was heard from the new instrument track\n"
                                                << logFile().loadFileAsString().getLastCharacters (3000);
    EXPECT_GT (SignalMeasures::rms (recording.data(), 0, wanted), 0.01f);
}

TEST_F (UserJourney, TheSaveDialogOpensAboveTheMainWindowAndTransientForIt)
{
    ApplicationUnderX app;
    const auto mainWindow = app.waitForWindow ("Wirebank");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    settle (2000);

    // File > Save of the untitled project asks where to save.
    const auto dialog = openSaveDialog (app);
    ASSERT_FALSE (dialog.isEmpty()) << "no save dialog";
    settle (1000);

    const auto order = stackingOrder();
    EXPECT_EQ (transientFor (dialog), windowNumber (mainWindow)) << runProcess ({ "ps", "-C", "zenity", "-o", "args=" }, 5000).output << logFile().loadFileAsString().getLastCharacters (2000);
    EXPECT_GT (order.indexOf (windowNumber (dialog)), order.indexOf (windowNumber (mainWindow)))
        << "the dialog went behind the main window";

    // A click on the main window leaves the dialog above it.
    click ({ 300, 600 });
    const auto afterClick = stackingOrder();
    EXPECT_GT (afterClick.indexOf (windowNumber (dialog)), afterClick.indexOf (windowNumber (mainWindow)))
        << "the dialog went behind the main window after a click on it";

    // Cancelled, the dialog goes and the studio lives on.
    xdo ({ "windowactivate", "--sync", dialog });
    keys ({ "Escape" });
    settle (1000);
    EXPECT_TRUE (app.waitForWindow ("Select target file...", 1000).isEmpty()) << "the dialog stayed";
    EXPECT_TRUE (app.isRunning()) << app.getOutput();
}

TEST_F (UserJourney, DeletingTheWholePatchIsUndoneToTheSameFile)
{
    // A macro builds a patch (an audio lane's modules and cables); three more
    // save the project as it stands into a file of their own.
    const auto songs = home().getChildFile ("Songs");
    ASSERT_TRUE (songs.createDirectory());
    addMacro ("wirebank.actions.addAudioTrack();\n", "a-build");
    const juce::StringArray steps { "before", "deleted", "undone" };
    for (int i = 0; i < steps.size(); ++i)
        addMacro ("wirebank.project.save(\"" + songs.getChildFile (steps[i] + ".wrk").getFullPathName() + "\");\n",
                  juce::String::charToString ((juce::juce_wchar) ('b' + i)) + "-" + steps[i]);
    const auto saveStep = [&] (int i)
    {
        chooseFromMenuBar ("Macros", lastItem + steps.size() - 1 - i);
        return waitForFile (songs.getChildFile (steps[i] + ".wrk"), 10000 * wirebank::test::timeScale);
    };

    ApplicationUnderX app;
    const auto mainWindow = app.waitForWindow ("Wirebank");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    settle (2000);
    chooseFromMenuBar ("Macros", lastItem + steps.size());
    settle (1000);
    ASSERT_TRUE (saveStep (0)) << logFile().loadFileAsString();
    settle (500);

    // The patch's tab, a click on its canvas, Ctrl+A, Backspace.
    const auto window = windowBounds (mainWindow);
    click (window.getPosition() + juce::Point<int> { 282, 140 });
    click (window.getPosition() + juce::Point<int> { 900, 470 });
    keys ({ "ctrl+a", "BackSpace" });
    ASSERT_TRUE (saveStep (1)) << logFile().loadFileAsString();
    settle (500);

    // Undo, and the project saves as it was before the delete.
    click (window.getPosition() + juce::Point<int> { 900, 470 });
    keys ({ "ctrl+z" });
    settle (500);
    ASSERT_TRUE (saveStep (2)) << logFile().loadFileAsString();
    app.takeScreenshot ("Wirebank", "user-journey-delete-all-undone.png");

    const auto before = songs.getChildFile ("before.wrk").loadFileAsString();
    const auto deleted = songs.getChildFile ("deleted.wrk").loadFileAsString();
    ASSERT_TRUE (before.contains ("Track In")) << before;
    EXPECT_FALSE (deleted.contains ("Track In")) << "the delete did not reach the patch:\n" << deleted;
    EXPECT_EQ (songs.getChildFile ("undone.wrk").loadFileAsString(), before);
    EXPECT_TRUE (crashReports().isEmpty()) << crashReportTexts();
}
