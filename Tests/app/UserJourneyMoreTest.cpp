#include "UserJourney.h"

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

TEST_F (UserJourney, MenusOpenOnClickAfterAnEmptyMenuAndThePluginsMenuListsWhatAScanFound)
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
    ASSERT_TRUE (waitForMenus (0, 2000).isEmpty());

    // Before a scan the Plugins menu holds no sub-menu to open.
    click (menuTitle ("Plugins"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the Plugins menu did not open";
    keys ({ "Down", "Right" });
    EXPECT_EQ (waitForMenus (2, 1000).size(), 1);
    keys ({ "Escape", "Escape" });
    ASSERT_TRUE (waitForMenus (0, 2000).isEmpty());

    // A scan writes what it found (NB-1); the menu then offers its maker's
    // sub-menu with NB-1 in it, without a restart.
    installSynthesizer();
    click (menuTitle ("Plugins"));
    ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the Plugins menu did not open";
    keys ({ "Down", "Right" });
    const auto withPlugin = waitForMenus (2, 5000);
    ASSERT_EQ (withPlugin.size(), 2) << "the Plugins menu has no plug-in after the scan";
    EXPECT_GE (withPlugin[1].getX(), withPlugin[0].getRight() - 10) << "the second menu is not the sub-menu";
    keys ({ "Escape", "Escape" });
    EXPECT_TRUE (app.isRunning()) << app.getOutput();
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
