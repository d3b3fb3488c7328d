#include "UserJourney.h"
#include "Support/SanitizerBuild.h"

using namespace xinput;
using namespace menubar;
using namespace userjourney;

TEST_F (UserJourney, AFirstStartScansTheStandardFoldersAndOffersTheInstalledPlugins)
{
    // NB-1 installed in ~/.vst3, as the build's install step leaves it, and
    // no plug-in descriptions yet.
    copySynthesizerBundle();
    const auto descriptions = userFolder().getChildFile ("plugins");
    ASSERT_FALSE (descriptions.exists());
    const auto song = home().getChildFile ("Songs/first.wrk");
    ASSERT_TRUE (song.getParentDirectory().createDirectory());
    addMacro ("wirebank.project.save(\"" + song.getFullPathName() + "\");\n");

    ApplicationUnderX app ({}, ApplicationUnderX::Start::first);
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();

    // The scan shows its progress. VST3 comes first; the machine's own LV2
    // plug-ins (hundreds here) would take minutes, so the user cancels once
    // the VST3 folders are done, and what was found is kept.
    const auto progressWindow = app.waitForWindow ("Scanning for plug-ins...", 20000 * wirebank::test::timeScale);
    ASSERT_FALSE (progressWindow.isEmpty()) << "no progress shown\n" << logFile().loadFileAsString().getLastCharacters (2000);
    app.takeScreenshot ("Scanning for plug-ins...", "user-journey-first-scan.png");

    for (int waited = 0; waited < 60000 * wirebank::test::timeScale
                         && ! logFile().loadFileAsString().contains ("First plug-in scan: VST3:"); waited += 200)
        juce::Thread::sleep (200);
    ASSERT_TRUE (logFile().loadFileAsString().contains ("First plug-in scan: VST3: 1 plug-ins found"))
        << logFile().loadFileAsString().getLastCharacters (2000);

    const auto progress = windowBounds (progressWindow);
    click ({ progress.getCentreX(), progress.getBottom() - 33 });   // Cancel
    ASSERT_TRUE (waitForFile (descriptions.getChildFile ("NB-1"), 30000 * wirebank::test::timeScale))
        << logFile().loadFileAsString().getLastCharacters (2000);
    for (int waited = 0; waited < 10000 * wirebank::test::timeScale && app.waitForWindow ("Scanning for plug-ins...", 100).isNotEmpty(); waited += 300)
        juce::Thread::sleep (200);
    EXPECT_TRUE (app.waitForWindow ("Scanning for plug-ins...", 100).isEmpty()) << "the progress stays";
    settle (1000);

    // Edit > Add Instrument Track (the seventh item) lists NB-1: found by
    // its name and chosen, it makes the track that the saved project holds.
    click (menuTitle ("Edit"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the Edit menu did not open";
    keys ({ "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    const auto browserWindow = app.waitForWindow ("Select Plugin", 10000 * wirebank::test::timeScale);
    ASSERT_FALSE (browserWindow.isEmpty()) << "no plug-in choice";
    settle (500);
    const auto browser = windowBounds (browserWindow);
    click ({ browser.getX() + 100, browser.getY() + 20 });
    xdo ({ "type", "--delay", "20", "NB-1" });
    settle (500);
    app.takeScreenshot ("Select Plugin", "user-journey-first-select-plugin.png");
    click ({ browser.getX() + 60, browser.getY() + 64 });        // the plug-in under its maker
    click ({ browser.getX() + 207, browser.getBottom() - 23 });  // OK
    for (int waited = 0; waited < 5000 * wirebank::test::timeScale && app.waitForWindow ("Select Plugin", 100).isNotEmpty(); waited += 300)
        juce::Thread::sleep (200);
    ASSERT_TRUE (app.waitForWindow ("Select Plugin", 100).isEmpty()) << "the choice stays open";
    settle (3000);

    chooseFromMenuBar ("Macros", lastItem);
    ASSERT_TRUE (waitForFile (song, 10000 * wirebank::test::timeScale)) << logFile().loadFileAsString().getLastCharacters (2000);
    settle (500);
    EXPECT_TRUE (song.loadFileAsString().contains ("NB-1")) << song.loadFileAsString().substring (0, 3000);
}
