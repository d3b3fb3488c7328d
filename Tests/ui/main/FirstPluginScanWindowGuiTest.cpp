#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginManager.h"
#include "engine/PluginScanCoordinator.h"
#include "ui/main/FirstPluginScanWindow.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    class FirstPluginScanWindowTest : public TemporaryHomeTest
    {
    protected:
        ~FirstPluginScanWindowTest() override
        {
            PluginScanCoordinator::setWorkerExecutable ({});
            PluginManager::deleteInstance();
        }
    };
}

// A user who quits while the first scan runs must get it again at the next
// start, even though the plug-in menus made the description folder meanwhile;
// descriptions that are there already are never taken away.
TEST_F (FirstPluginScanWindowTest, QuittingDuringTheFirstScanLeavesTheNextStartToScanAgain)
{
    struct Case { const char* name; bool descriptionKept; bool scanNeededAfterwards; };

    for (const auto& c : { Case { "empty folder", false, true }, Case { "a description kept", true, false } })
    {
        SCOPED_TRACE (c.name);
        const auto folder = PluginDescriptionFolder::getFolder();
        folder.deleteRecursively();
        ASSERT_TRUE (FirstPluginScanWindow::isNeeded());

        auto scanWindow = FirstPluginScanWindow::start();
        ASSERT_TRUE (folder.createDirectory().wasOk()) << "as the main window's plug-in menu does";

        if (c.descriptionKept)
            ASSERT_TRUE (folder.getChildFile ("kept.xml").replaceWithText ("<PLUGIN/>"));

        ASSERT_FALSE (scanWindow->isFinished());
        scanWindow = nullptr;  // the application quits

        EXPECT_EQ (FirstPluginScanWindow::isNeeded(), c.scanNeededAfterwards);
        EXPECT_EQ (folder.getChildFile ("kept.xml").existsAsFile(), c.descriptionKept);
    }
}
