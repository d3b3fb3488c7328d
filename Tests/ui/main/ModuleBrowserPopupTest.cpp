/*
 * Checks the module browser by itself and then the popup that shows and hides it under a toolbar
 * item. The first test fixes the browser's starting layout and proves that typed text reaches the
 * table filter. The second builds a small window, toolbar and item out of plain components, so the
 * expected position can be worked out from their nested bounds.
 */
#include "ui/GuiTestSupport.h"

#include "ui/main/ModuleBrowserPopup.h"
#include "ui/patch/ModuleBrowser.h"

#include <gtest/gtest.h>

TEST (ModuleBrowserPopup, ANewBrowserShowsItsTitleSearchFieldAndTableAtItsOwnSize)
{
    ModuleBrowser browser;

    EXPECT_EQ (browser.getWidth(), 590);
    EXPECT_EQ (browser.getHeight(), 390);
    // The resize handle fills the bottom right corner: 590 - 10 = 580 and 390 - 10 = 380.
    EXPECT_EQ (browser.resizer.getBounds(), juce::Rectangle<int> (580, 380, 10, 10));
    EXPECT_EQ (browser.title.getText(), "Browse modules");
    EXPECT_EQ (browser.title.getBounds(), juce::Rectangle<int> (16, 16, 150, 24));
    EXPECT_TRUE (browser.searchText.isEmpty());
    EXPECT_EQ (browser.searchText.getTextToShowWhenEmpty(), "Type your text here.");
    EXPECT_EQ (browser.searchText.getBounds(), juce::Rectangle<int> (16, 48, 472, 24));
    EXPECT_EQ (browser.table.getBounds(), juce::Rectangle<int> (5, 80, 502, 195));
    EXPECT_TRUE (browser.table.isVisible());

    // Typing reaches the search through the listener the browser registered.
    const auto all = browser.table.getNumRows();
    browser.searchText.insertTextAtCaret ("zzz-nothing");
    // The text editor informs its listeners through a posted message, so the table changes once
    // messages have been delivered.
    deliverMessages (20);
    EXPECT_EQ (browser.table.getNumRows(), 0);
    browser.searchText.clear();
    browser.searchText.insertTextAtCaret ("");
    // The empty filter is applied directly, which brings all rows back without waiting for another
    // message.
    browser.table.applyFilter ({});
    EXPECT_EQ (browser.table.getNumRows(), all);
}

TEST (ModuleBrowserPopup, EachPressShowsTheBrowserBelowTheItemOrHidesIt)
{
    juce::Component window;
    window.setSize (1280, 800);
    juce::Component toolbar;
    window.addAndMakeVisible (toolbar);
    toolbar.setBounds (0, 25, 1280, 50);   // under the menu bar
    juce::Component item;
    toolbar.addAndMakeVisible (item);
    item.setBounds (300, 4, 40, 40);

    // Declared after the window, so the popup is destroyed first, while the window it refers to
    // still exists.
    ModuleBrowserPopup popup (window);
    EXPECT_EQ (popup.getBrowser(), nullptr);

    popup.toggleBelow (item);
    auto* browser = popup.getBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getParentComponent(), &window);
    EXPECT_TRUE (browser->isVisible());
    // The position is converted from the item to the window: 25 for the toolbar plus 4 + 40 for
    // the item's lower edge gives 69.
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (300, 25 + 44, 590, 390));

    popup.toggleBelow (item);
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (popup.getBrowser(), browser);   // made once

    // Moving the item while the browser is hidden shows that the position is worked out again when
    // it reopens, not remembered from the first time.
    item.setTopLeftPosition (500, 4);
    popup.toggleBelow (item);
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (browser->getPosition(), juce::Point<int> (500, 69));
}
