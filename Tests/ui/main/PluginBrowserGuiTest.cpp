/*
 * Runs the plugin browser as a real modal dialog over a temporary plugin folder and checks its
 * grouping, search and ways of closing. The fixture writes the plugin descriptions, opens the
 * dialog and collects the names handed to its callback. Clicks, text changes and closing take
 * effect through the message queue, so the tests deliver messages before they look at the result.
 * The tree is compared as a line of text, which shows order, filtering and open groups at once.
 */
#include "../GuiTestSupport.h"

#include "engine/PluginDescriptionFolder.h"
#include "ui/main/PluginBrowserComponent.h"
#include "ui/main/PluginBrowserItems.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    juce::PluginDescription describe (const juce::String& name, const juce::String& manufacturer)
    {
        juce::PluginDescription description;
        description.name = name;
        description.manufacturerName = manufacturer;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/p/" + name + ".vst3";
        return description;
    }

    /** The tree as text: "Group[a,b] Group2[c]", with "+" before an open group. */
    juce::String treeText (juce::TreeView& tree)
    {
        juce::StringArray groups;
        auto* root = tree.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        {
            // Relies on a tree of exactly two levels, with manufacturer rows at the top and plugin
            // rows below them.
            auto* group = dynamic_cast<PluginBrowserManufacturerItem*> (root->getSubItem (i));
            juce::StringArray leaves;
            for (int j = 0; j < group->getNumSubItems(); ++j)
                leaves.add (dynamic_cast<PluginBrowserLeafItem*> (group->getSubItem (j))->description.name);
            groups.add ((group->isOpen() ? "+" : "") + group->name + "[" + leaves.joinIntoString (",") + "]");
        }
        return groups.joinIntoString (" ");
    }

    class PluginBrowser : public TemporaryHomeTest
    {
    protected:
        void SetUp() override
        {
            const auto folder = home().getChildFile (".Wirebank/plugins");
            // The set covers the awkward cases: mixed upper and lower case, a manufacturer in
            // lower case and a plugin with no manufacturer.
            ASSERT_TRUE (PluginDescriptionFolder::write (folder, { describe ("delay", "Zeta"), describe ("Chorus", "Zeta"),
                                                                    describe ("Lonely", ""), describe ("Wah", "acme"),
                                                                    describe ("Other Thing", "Zeta") }).wasOk());
            // Two entries that must not show up in the tree: one is not XML, the other is well
            // formed but has an empty name.
            ASSERT_TRUE (folder.getChildFile ("junk").replaceWithText ("no xml"));
            ASSERT_TRUE (folder.getChildFile ("Nameless").replaceWithText ("<PLUGIN name=\"\" format=\"VST3\" file=\"/x\"/>"));
        }

        void TearDown() override
        {
            // Close whatever window a test left open.
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    window->exitModalState (0);
            // Leaving the modal state is completed by messages, so they are delivered here rather
            // than during the next test.
            deliverMessages();
        }

        // Starts from an empty choice list and returns while the dialog is still open. The
        // callback stores into this fixture, so the window must be closed before the fixture goes
        // away. After a dialog has closed, use the pointer from a new call and not the old one.
        PluginBrowserComponent* open()
        {
            chosen.clear();
            auto* browser = PluginBrowserComponent::show ([this] (juce::String name) { chosen.add (name); });
            deliverMessages (50);
            return browser;
        }

        // Works by position in the unfiltered tree: Zeta is the second group and delay its second
        // plugin, after Chorus. A change to the plugins in SetUp() can shift both indices.
        static void selectDelay (PluginBrowserComponent& browser)
        {
            auto* zeta = browser.getTree().getRootItem()->getSubItem (1);
            zeta->setOpen (true);
            zeta->getSubItem (1)->setSelected (true, true);
        }

        static bool browserWindowOpen()
        {
            // Asks for a modal window as well as the right name, so a dialog that has left its
            // modal state no longer counts as open.
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (window->getName() == "Select Plugin" && window->isCurrentlyModal())
                        return true;
            return false;
        }

        juce::StringArray chosen;
    };
}

TEST_F (PluginBrowser, GroupsByManufacturerInCharacterOrderAndSortsWithinIgnoringCase)
{
    auto* browser = open();
    ASSERT_TRUE (browserWindowOpen());
    // Groups are sorted by character code, which puts the capitals O and Z before the small a of
    // acme. Plugins within a group ignore case, so delay comes between Chorus and Other Thing.
    // Lonely has no manufacturer and is listed under Other.
    EXPECT_EQ (treeText (browser->getTree()), "Other[Lonely] Zeta[Chorus,delay,Other Thing] acme[Wah]");

    // Laid out at the size it opens with (a bare X server without a window
    // manager frames the window by guesswork).
    browser->setSize (340, 420);
    // Margins are 8 pixels: 340 - 16 gives the width of 324, and the Cancel button ends at 332.
    // The tree stops at 380, 4 pixels above the buttons.
    EXPECT_EQ (browser->getSearchBox().getBounds(), juce::Rectangle<int> (8, 8, 324, 24));
    EXPECT_EQ (browser->getTree().getBounds(), juce::Rectangle<int> (8, 36, 324, 344));
    EXPECT_EQ (browser->getOkButton().getBounds(), juce::Rectangle<int> (166, 384, 80, 28));
    EXPECT_EQ (browser->getCancelButton().getBounds(), juce::Rectangle<int> (252, 384, 80, 28));

    browser->getTree().getRootItem()->getSubItem (1)->setOpen (true);
    saveSnapshot (*browser, "plugin-browser");
}

TEST_F (PluginBrowser, TheSearchKeepsNameOrManufacturerMatchesAndOpensTheirGroups)
{
    auto* browser = open();
    // A manufacturer match keeps the whole group, as with "ze", while a name match keeps just the
    // matching plugins, as with "other". All cases run in the same browser, so the final empty
    // text also shows that groups opened by earlier searches are closed again.
    const struct { const char* text; const char* tree; } cases[] {
        { "ze", "+Zeta[Chorus,delay,Other Thing]" },
        { "ACME", "+acme[Wah]" },
        { "other", "+Zeta[Other Thing]" },   // the group name "Other" is no manufacturer
        { "nothing like it", "" },
        { "", "Other[Lonely] Zeta[Chorus,delay,Other Thing] acme[Wah]" },
    };

    for (const auto& c : cases)
    {
        browser->getSearchBox().setText (c.text, true);
        deliverMessages (20);  // the editor tells its listeners by a posted message
        EXPECT_EQ (treeText (browser->getTree()), c.tree) << c.text;
    }
}

TEST_F (PluginBrowser, OkHandsOverTheSelectedPluginOnlyAndCancelNothing)
{
    auto* browser = open();
    auto& tree = browser->getTree();

    // A manufacturer row selected: OK closes without a choice.
    tree.getRootItem()->getSubItem (1)->setSelected (true, true);
    // triggerClick() posts the click instead of running it, so nothing has happened until the
    // messages are delivered.
    browser->getOkButton().triggerClick();
    deliverMessages();
    EXPECT_FALSE (browserWindowOpen());
    EXPECT_TRUE (chosen.isEmpty());

    // The earlier dialog has closed, so a new browser replaces the pointer before anything is
    // selected. The same plugin is chosen for Cancel and then for OK, leaving the button as the
    // one difference.
    selectDelay (*(browser = open()));
    browser->getCancelButton().triggerClick();
    deliverMessages();
    EXPECT_FALSE (browserWindowOpen());
    EXPECT_TRUE (chosen.isEmpty());

    selectDelay (*(browser = open()));
    browser->getOkButton().triggerClick();
    deliverMessages();
    EXPECT_FALSE (browserWindowOpen());
    EXPECT_EQ (chosen.joinIntoString ("|"), "delay");
}

TEST_F (PluginBrowser, ADoubleClickOnAPluginChoosesItOnce)
{
    auto* browser = open();
    auto* group = browser->getTree().getRootItem()->getSubItem (2);
    group->setOpen (true);
    // Gives the tree time to lay out the newly opened row before its position is read.
    deliverMessages (50);

    auto* leaf = group->getSubItem (0);
    const auto where = leaf->getItemPosition (true).getCentre();
    auto& tree = browser->getTree();
    auto* viewed = tree.getViewport()->getViewedComponent();
    // The item position is relative to the tree, but the event is addressed to the component
    // inside the viewport, so the point is converted.
    const auto point = viewed->getLocalPoint (&tree, where.toFloat());
    juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), point, juce::ModifierKeys(), 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, viewed, viewed, juce::Time::getCurrentTime(), point,
                            juce::Time::getCurrentTime(), 2, false);
    // Calls the row's handler directly with a hand-made event whose click count is 2, so no real
    // mouse is needed.
    leaf->itemDoubleClicked (click);
    deliverMessages();

    EXPECT_FALSE (browserWindowOpen());
    // Joining the names also checks the count: a second callback would give "Wah|Wah".
    EXPECT_EQ (chosen.joinIntoString ("|"), "Wah");
}
