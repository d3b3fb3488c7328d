/*
 * Exercises the start page without a window: the tests build the component, set its callbacks, and
 * read state back through its accessors. One test follows the startup preference from toggle to
 * file to a second instance, one follows step marks and buttons, and one checks the recent list's
 * layout and clicks.
 */
#include "app/QuickstartComponent.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using Quickstart = TemporaryHomeTest;

TEST_F (Quickstart, ThePreferenceDefaultsToShownAndIsWrittenByTheToggle)
{
    // Must come before the toggle is touched, since that creates the file.
    EXPECT_TRUE (QuickstartComponent::getShowOnStartup()) << "no file";

    QuickstartComponent page;
    EXPECT_TRUE (page.getShowOnStartupToggle().getToggleState());

    // The synchronous notification runs the toggle's listeners before returning, so the next line
    // can already read the stored value.
    page.getShowOnStartupToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (QuickstartComponent::getShowOnStartup());
    EXPECT_TRUE (home().getChildFile (".Wirebank/quickstart.properties").existsAsFile());

    QuickstartComponent reopened;
    EXPECT_FALSE (reopened.getShowOnStartupToggle().getToggleState());

    reopened.getShowOnStartupToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (QuickstartComponent::getShowOnStartup());
}

TEST_F (Quickstart, StepsAreMarkedByTheirTestsAndButtonsCallTheirActions)
{
    QuickstartComponent page;
    page.setSize (1000, 900);

    // The callbacks capture these by reference, so flipping one changes what the next refresh()
    // sees.
    bool audio = false, untitled = true;
    page.isAudioConfigured = [&] { return audio; };
    page.hasOpenProject = [&] { return ! untitled; };
    juce::StringArray called;
    page.onScanPlugins = [&] { called.add ("scan"); };
    page.onOpenExisting = [&] { called.add ("open"); };

    EXPECT_FALSE (page.refresh()) << "nothing done, nothing changed";

    audio = true;
    EXPECT_TRUE (page.refresh());
    EXPECT_TRUE (page.getSteps()[0].done);
    EXPECT_FALSE (page.getSteps()[1].done) << "an unset test counts as false";
    EXPECT_FALSE (page.getSteps()[3].done);

    untitled = false;
    EXPECT_TRUE (page.refresh());
    EXPECT_TRUE (page.getSteps()[3].done);

    // Steps are clicked in page order, so "scan" (step 1) comes before "open".
    for (const auto& step : page.getSteps())
        page.buttonClicked (step.button.get());

    EXPECT_EQ (called, juce::StringArray ({ "scan", "open" })) << "unset actions do nothing";
    EXPECT_EQ (page.getSteps()[1].button->getButtonText(), "Scan Plugins");
}

TEST_F (Quickstart, RecentFilesShowNewestFirstInEitherForm)
{
    QuickstartComponent page;
    page.recentFilesProvider = [] { return juce::StringArray ({ "/music/a/one.wrk", "", "/music/b/two.wrk", "/music/c/three.wrk" }); };

    struct Case { int width; juce::Rectangle<int> panel; int firstRowY; };
    // One pixel decides the form. At 888 the panel sits at the right, ending at 576 + 280 = 856,
    // 32 short of the edge; at 887 it is centred lower down, (887 - 760) / 2 = 63. The first row
    // starts 40 below the panel's top in both: 212 + 40 = 252, 876 + 40 = 916.
    const Case cases[] = {
        { 888, { 32 + 544, 212, 280, 584 }, 252 },
        { 887, { 63, 876, 760, 404 }, 916 },
    };

    for (const auto& c : cases)
    {
        page.setSize (c.width, 1300);
        EXPECT_EQ (page.getRecentBounds(), c.panel) << c.width;

        const auto& entries = page.getRecentEntries();
        ASSERT_EQ (entries.size(), 3u) << "the empty path takes no row";
        EXPECT_EQ (entries[0].name, "three");
        EXPECT_EQ (entries[0].folder, "c");
        EXPECT_EQ (entries[2].path, "/music/a/one.wrk");
        EXPECT_EQ (entries[0].bounds.getY(), c.firstRowY);
        EXPECT_EQ (entries[1].bounds.getY(), c.firstRowY + 58);
    }

    juce::StringArray opened;
    page.onOpenRecent = [&] (const juce::String& path) { opened.add (path); };
    // Row bounds are those of the last layout, width 887.
    const auto row = page.getRecentEntries()[1].bounds.getCentre();
    page.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), row.toFloat(), {}, 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &page, &page, juce::Time(), row.toFloat(), juce::Time(), 1, false));
    EXPECT_EQ (opened, juce::StringArray ({ "/music/b/two.wrk" }));
}
