/*
 * Checks which tabs can be closed and which tab is current afterwards. The Tabs helper builds the
 * component with named tabs and closes one by passing its close button to buttonClicked, so no
 * real mouse is needed. Other tests call closeTab with an index, which reports whether the tab was
 * closed. The last test covers drag sources and the change message sent on a double click.
 */
#include "ui/widgets/MainTabbedComponent.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct Tabs
    {
        explicit Tabs (std::initializer_list<const char*> names)
        {
            component.setSize (600, 300);

            // The true handed to addTab gives the tab component ownership of each content
            // component, so the helper never deletes them.
            for (auto* name : names)
                component.addTab (name, juce::Colours::black, new juce::Component (name), true);
        }

        juce::StringArray names() const { return component.getTabNames(); }
        juce::String current() const { return component.getCurrentTabName(); }

        // Finds the tab by name, since indices shift with each close. A failed ASSERT_NE only
        // leaves this helper, and the calling test goes on.
        void clickClose (const juce::String& name)
        {
            auto* button = component.getCloseButton (names().indexOf (name));
            ASSERT_NE (button, nullptr) << name;
            component.buttonClicked (button);
        }

        MainTabbedComponent component;
    };
}

TEST (MainTabbedComponent, TheFirstTabNeverCloses)
{
    Tabs tabs { "Editor" };

    EXPECT_EQ (tabs.component.getCloseButton (0), nullptr);
    EXPECT_FALSE (tabs.component.closeTab (0));
    EXPECT_EQ (tabs.names(), juce::StringArray ({ "Editor" }));

    tabs.component.addTab ("A", juce::Colours::black, new juce::Component(), true);
    EXPECT_NE (tabs.component.getCloseButton (1), nullptr);
    EXPECT_EQ (tabs.current(), "Editor") << "adding a tab does not switch to it";
}

TEST (MainTabbedComponent, ClosingMakesTheLastRemainingTabCurrent)
{
    Tabs tabs { "Editor", "A", "B", "C" };
    tabs.component.setCurrentTabIndex (2);

    // "B" is current and stays open, yet "C" becomes current: the selection moves to the last tab
    // even when another tab was closed.
    tabs.clickClose ("A");
    EXPECT_EQ (tabs.names(), juce::StringArray ({ "Editor", "B", "C" }));
    EXPECT_EQ (tabs.current(), "C");

    tabs.clickClose ("C");
    EXPECT_EQ (tabs.current(), "B");

    tabs.clickClose ("B");
    EXPECT_EQ (tabs.current(), "Editor") << "closing the second of two leaves the first current";
}

TEST (MainTabbedComponent, ClosingTheCurrentMiddleTabPicksTheLastNotANeighbour)
{
    Tabs tabs { "Editor", "A", "B", "C" };
    tabs.component.setCurrentTabIndex (1);

    // The neighbours of "A" are "Editor" and "B", so "C" can only come from the rule that the last
    // tab is taken.
    EXPECT_TRUE (tabs.component.closeTab (1));
    EXPECT_EQ (tabs.current(), "C");
}

TEST (MainTabbedComponent, ATabFirstWhenMadeKeepsItsCloseButtonlessStateAfterMoves)
{
    Tabs tabs { "Editor", "A" };
    // removeTab takes the first tab out directly, whereas closeTab would refuse it.
    tabs.component.removeTab (0);

    // "A" is now first but was not first when made: it can still be closed.
    ASSERT_NE (tabs.component.getCloseButton (0), nullptr);
    // What counts is whether the tab got a close button when it was made, not its present index,
    // so index 0 closes here and no tab is left.
    EXPECT_TRUE (tabs.component.closeTab (0));
    EXPECT_EQ (tabs.component.getNumTabs(), 0);
}

TEST (MainTabbedComponent, RefusesEveryDragSourceAndSignalsDoubleClicks)
{
    Tabs tabs { "Editor", "A" };
    juce::Component source;
    EXPECT_FALSE (tabs.component.isInterestedInDragSource ({ "/tmp/file.wav", &source, {} }));

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    tabs.component.addChangeListener (&counter);
    tabs.component.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                       &tabs.component, &tabs.component, juce::Time(), {}, juce::Time(), 2, false));
    // Change messages are delivered asynchronously, so the count can still be 0 right after the
    // double click.
    EXPECT_TRUE (widgettest::pumpUntil ([&] { return counter.count == 1; }));
    // The counter is destroyed before the tabs, being declared after them, so it has to be taken
    // off their listener list first.
    tabs.component.removeChangeListener (&counter);
}
