/*
 * Checks a filterable list of plugin names against a plugin manager filled with five known names.
 * The fixture fills the manager first, then builds the browser and collects the names it reports
 * through onInstrumentChosen. Tests type into the filter editor, press keys or call the list's
 * double-click handler, and then look at the names shown and the names chosen. The editor reports
 * text changes and keys by posted messages, so these have to be delivered before a result is read.
 */
#include "../GuiTestSupport.h"

#include "engine/PluginManager.h"
#include "ui/widgets/InstrumentBrowser.h"

#include <gtest/gtest.h>

namespace
{
    class InstrumentBrowserTest : public ::testing::Test
    {
    protected:
        InstrumentBrowserTest()
        {
            auto* manager = PluginManager::getInstance();
            // Two names differ in case at the start and one is repeated, so both the sorting and
            // the handling of duplicates show in the list.
            for (const auto* name : { "zebra", "Alpha Synth", "DY-1", "alpha pad", "Alpha Synth" })
                manager->addPluginName (name);

            browser = std::make_unique<InstrumentBrowser>();
            browser->setSize (240, 300);
            browser->onInstrumentChosen = [this] (const juce::String& name) { chosen.add (name); };
        }

        ~InstrumentBrowserTest() override
        {
            // The browser goes before the manager it takes its names from. Deleting the manager
            // also gives the next test a fresh one, without names left from this test.
            browser.reset();
            PluginManager::deleteInstance();
        }

        juce::String shown() const { return browser->shownNames.joinIntoString ("|"); }

        void press (int keyCode)
        {
            browser->filterEditor.keyPressed (juce::KeyPress (keyCode));
            deliverMessages (20);  // the editor reacts to return and escape by a posted message
        }

        std::unique_ptr<InstrumentBrowser> browser;
        juce::StringArray chosen;
    };
}

TEST_F (InstrumentBrowserTest, ListsEveryKnownNameSortedIgnoringCaseTwiceWhenKnownTwice)
{
    EXPECT_EQ (shown(), "alpha pad|Alpha Synth|Alpha Synth|DY-1|zebra");
    EXPECT_EQ (browser->getNumRows(), 5);
    EXPECT_EQ (browser->filterEditor.getBounds(), juce::Rectangle<int> (4, 3, 232, 20));
    EXPECT_EQ (browser->list.getBounds(), juce::Rectangle<int> (0, 26, 240, 274));
    EXPECT_EQ (browser->list.getRowHeight(), 22);
    saveSnapshot (*browser, "instrument-browser");
}

TEST_F (InstrumentBrowserTest, FiltersOnTrimmedTextAndChoosesWithReturnOnlyForOneMatch)
{
    // Return chooses only when exactly one row is left: "dy" leaves DY-1 and chooses it, while "
    // ALPHA " leaves three rows and "nothing" leaves none, so both choose nothing. "pad" shows
    // that a match may lie inside a name, not just at its start.
    const struct { const char* filter; const char* shown; int chosenAfterReturn; } cases[] {
        { "  ALPHA ", "alpha pad|Alpha Synth|Alpha Synth", 0 },
        { "dy", "DY-1", 1 },
        { "pad", "alpha pad", 1 },
        { "nothing", "", 0 },
        { "", "alpha pad|Alpha Synth|Alpha Synth|DY-1|zebra", 0 },
    };

    for (const auto& c : cases)
    {
        chosen.clear();
        browser->filterEditor.setText (c.filter, true);
        deliverMessages (20);  // the editor tells of a change by a posted message
        EXPECT_EQ (shown(), c.shown) << c.filter;
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (chosen.size(), c.chosenAfterReturn) << c.filter;
        if (c.chosenAfterReturn == 1)
        {
            EXPECT_EQ (chosen[0], c.shown);
        }
    }

    browser->filterEditor.setText ("zeb", true);
    deliverMessages (20);
    press (juce::KeyPress::escapeKey);
    EXPECT_EQ (browser->filterEditor.getText(), "");
    EXPECT_EQ (browser->getNumRows(), 5);
}

TEST_F (InstrumentBrowserTest, ADoubleClickChoosesItsRowAndNothingBelowTheLast)
{
    // A MouseEvent must refer to a component, but the rows are passed to the handler directly, so
    // this one is only a placeholder.
    juce::Component dummy;
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &dummy, &dummy, juce::Time(), {}, juce::Time(), 2, false);

    browser->listBoxItemDoubleClicked (3, click);
    // Five rows have the indices 0 to 4, so 5 is the first one past the end; -1 is tested as the
    // other side of the range.
    browser->listBoxItemDoubleClicked (5, click);
    browser->listBoxItemDoubleClicked (-1, click);
    EXPECT_EQ (chosen.joinIntoString ("|"), "DY-1");

    browser->onInstrumentChosen = nullptr;
    browser->listBoxItemDoubleClicked (0, click);   // no owner: nothing happens
    EXPECT_EQ (chosen.size(), 1);
}

TEST_F (InstrumentBrowserTest, RereadsTheNamesWhenItBecomesVisible)
{
    browser->filterEditor.setText ("new", true);
    deliverMessages (20);
    PluginManager::getInstance()->addPluginName ("New Bass");
    // Adding a name to the manager does not reach a browser that has already read its names. The
    // row appears only after the browser is shown again below.
    EXPECT_EQ (browser->getNumRows(), 0);

    juce::Component parent;
    parent.setBounds (0, 0, 300, 300);
    parent.addToDesktop (0);
    parent.setVisible (true);
    deliverMessages (300);  // mapped on the display
    // Adding the child without showing it leaves the setVisible call below as the step that
    // triggers the rereading.
    parent.addChildComponent (*browser);  // as a tab holds it until selected
    browser->setVisible (true);
    EXPECT_EQ (shown(), juce::String ("New Bass"));
    EXPECT_EQ (browser->filterEditor.getText(), "new");
    // The fixture owns the browser and the parent is a local, so they are separated before the
    // parent is destroyed.
    parent.removeChildComponent (browser.get());
}
