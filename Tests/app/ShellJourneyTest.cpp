#include "Support/ApplicationUnderX.h"
#include "Support/TemporaryHome.h"
#include "XInput.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

using namespace xinput;

using ShellJourney = TemporaryHomeTest;

namespace
{
    /** The layout file is there before each start: it is final only once the
        application has ended. */
    bool waitForExit (ApplicationUnderX& app)
    {
        for (int waited = 0; waited < 20000 * wirebank::test::timeScale && app.isRunning(); waited += 50)
            juce::Thread::sleep (50);

        return ! app.isRunning();
    }

    /** Waits until a top-level window covers exactly this part of the screen
        (there is no window manager to move it). */
    bool waitForWindowAt (juce::Rectangle<int> area)
    {
        const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                              + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());

        for (int waited = 0; waited < 30000 * wirebank::test::timeScale; waited += 200)
        {
            if (runProcess ({ "xwininfo", "-root", "-children" }, 5000).output.contains (" " + geometry))
                return true;

            juce::Thread::sleep (200);
        }

        return false;
    }
}

TEST_F (ShellJourney, SplashSettingAFloatedPanelAndDockingItBackSurviveRestarts)
{
    const auto screen = displaySize();
    ASSERT_GT (screen.getWidth(), 900);
    const auto layoutFile = home().getChildFile (".Wirebank/layout.xml");
    const auto settingsFile = home().getChildFile (".Wirebank/settings.xml");

    // A saved arrangement of two columns: "Log" (with the panels that cannot
    // be closed) and, right of it, "Level Meter" (200 : 220 of the width).
    layoutFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (layoutFile.replaceWithText ("<Layout><Split orientation=\"horizontal\" sizes=\"200,220\">"
                                             "<Tabs activeIndex=\"0\"><Panel panelId=\"log\"/></Tabs>"
                                             "<Tabs activeIndex=\"0\"><Panel panelId=\"level\"/></Tabs></Split></Layout>"));
    const auto dockTop = titleBarHeight + dockTopInWindow;
    const auto dockWidth = screen.getWidth() - 2 * dockInset;
    const auto dockHeight = screen.getHeight() - dockTop - statusLineHeight - 4;
    const auto firstWidth = juce::roundToInt ((dockWidth - 4) * 200.0 / 420.0);
    const juce::Point<int> levelTab (dockInset + firstWidth + 4 + 1 + 40, dockTop + 1 + 11);
    const juce::Point<int> closeButton (screen.getWidth() - 18, titleBarHeight / 2);

    {
        ApplicationUnderX app;
        ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
        settle (1500);

        // The splash (800 x 572 below its own title bar, centred): untick "show", then Continue.
        const juce::Point<int> splash ((screen.getWidth() - 800) / 2, (screen.getHeight() - 598) / 2 + titleBarHeight);
        app.takeScreenshot ("Wirebank", "journey-1-splash.png");
        click (splash + juce::Point<int> (26, 572 - 28));
        click (splash + juce::Point<int> (800 - 14 - 70, 572 - 28));

        ASSERT_TRUE (settingsFile.existsAsFile()) << "the tick box writes the setting at once";
        EXPECT_EQ (juce::parseXML (settingsFile)->getStringAttribute ("showSplashOnStartup"), "0");

        // Float the level meter: drag its tab onto the status line, outside the dock.
        drag (levelTab, { levelTab.x, screen.getHeight() - statusLineHeight / 2 });
        app.takeScreenshot ("Wirebank", "journey-2-floating.png");

        click (closeButton);
        ASSERT_TRUE (waitForExit (app)) << app.getOutput();
    }

    const auto floated = juce::parseXML (layoutFile);
    ASSERT_NE (floated, nullptr);
    const auto* window = floated->getChildByName ("Floating")->getChildByName ("Window");
    ASSERT_NE (window, nullptr) << floated->toString();
    EXPECT_EQ (window->getChildByName ("Tabs")->getChildByName ("Panel")->getStringAttribute ("panelId"), "level");
    EXPECT_EQ (window->getIntAttribute ("w"), 360);
    EXPECT_FALSE (floated->getChildByName ("Split")->toString().contains ("\"level\""));
    ASSERT_TRUE (layoutFile.deleteFile() || true);
    const auto savedFloating = floated->toString();
    ASSERT_TRUE (layoutFile.replaceWithText (savedFloating));

    {
        // The second start shows no splash, restores the floating window, and
        // its title bar dragged onto the right edge guide docks it back.
        ApplicationUnderX app;
        ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
        ASSERT_TRUE (waitForWindowAt (juce::Rectangle<int> (window->getIntAttribute ("x"), window->getIntAttribute ("y"),
                                                            window->getIntAttribute ("w"), window->getIntAttribute ("h"))))
            << "the floating panel came back where it was";
        settle (500);

        const juce::Point<int> windowTitle (window->getIntAttribute ("x") + 100, window->getIntAttribute ("y") + 12);
        const juce::Point<int> rightGuide (dockInset + dockWidth - 34 - 14 + 17, dockTop + dockHeight / 2);
        drag (windowTitle, rightGuide);
        app.takeScreenshot ("Wirebank", "journey-3-docked.png");

        click (closeButton);
        ASSERT_TRUE (waitForExit (app)) << app.getOutput();
    }

    const auto docked = juce::parseXML (layoutFile);
    ASSERT_NE (docked, nullptr);
    EXPECT_EQ (docked->getChildByName ("Floating")->getNumChildElements(), 0) << docked->toString();
    EXPECT_TRUE (docked->getChildByName ("Split")->toString().contains ("\"level\"")) << docked->toString();

    const auto log = home().getChildFile (".config/Wirebank/Logs/wirebank.log").loadFileAsString();
    EXPECT_NE (log.indexOf ("Command line:"), log.lastIndexOf ("Command line:")) << "both starts wrote the log";
}
