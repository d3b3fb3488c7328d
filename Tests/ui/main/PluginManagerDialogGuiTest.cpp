/*
 * Checks the plugin manager window: where its areas lie, how its badge words a count, and a full
 * round of scanning and saving. The layout test builds dialogs directly over an empty list, while
 * the scan test goes through the PluginManager singleton and the window it opens. There the data
 * runs from description files in a temporary home into the known list, grows by scanning fixture
 * bundles, and is written back to the same folder on closing. The home must therefore be filled
 * before the manager first opens its window.
 */
#include "../GuiTestSupport.h"
#include "../../engine/plugins/FolderListing.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginManager.h"
#include "engine/PluginScanCoordinator.h"
#include "ui/main/PluginManagerDialog.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include "Support/ApplicationPath.h"

namespace
{
    // copyDirectoryTo() copies the contents of a directory into the one it is given, so the target
    // must carry the bundle's own name; copying straight into folder would spill the bundle's
    // insides there. The returned path is the one the scan is later given.
    juce::File copyInto (const juce::File& folder, const juce::String& bundle)
    {
        const juce::File source (bundle);
        const auto target = folder.getChildFile (source.getFileName());
        folder.createDirectory();
        source.copyDirectoryTo (target);
        return target;
    }

    struct DialogLayout
    {
        int width, height;
        juce::Rectangle<int> header, body, footer, list, done;
    };

    class PluginManagerDialogTest : public TemporaryHomeTest
    {
    protected:
        // The worker executable and the manager are process-wide, so they are reset here, where a
        // failed ASSERT also leads, or the next test would inherit them. A derived destructor runs
        // before its base, so the manager goes while the TemporaryHomeTest part still exists.
        ~PluginManagerDialogTest() override
        {
            PluginScanCoordinator::setWorkerExecutable ({});
            PluginManager::deleteInstance();
        }
    };
}

TEST (PluginManagerDialogLayout, PlacesTheCardsListAndButtonForAnySize)
{
    // For 720 x 620 the margins are 18 at the sides and 16 at top and bottom, with gaps of 8: the
    // body starts at 16 + 80 + 8 = 104 and ends at 552, the footer fills 560 to 604. The list is
    // the body less 8 on every side. The button is flush right, 702 - 140 = 562, and centred in
    // the footer, 560 + (44 - 38) / 2 = 563.
    const DialogLayout cases[] {
        { 720, 620, { 18, 16, 684, 80 }, { 18, 104, 684, 448 }, { 18, 560, 684, 44 }, { 26, 112, 668, 432 }, { 562, 563, 140, 38 } },
        { 900, 400, { 18, 16, 864, 80 }, { 18, 104, 864, 228 }, { 18, 340, 864, 44 }, { 26, 112, 848, 212 }, { 742, 343, 140, 38 } },
        // Lower than the header: the header takes it all, body and footer are empty.
        { 300, 80, { 18, 16, 264, 64 }, { 18, 88, 264, 0 }, { 18, 80, 264, 0 }, { 26, 96, 248, 0 }, { 142, 61, 140, 38 } },
    };

    // Both objects are declared outside the loop because the list component refers to them and
    // must not outlive them.
    juce::KnownPluginList list;
    juce::AudioPluginFormatManager formats;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        PluginManagerDialog dialog (list, std::make_unique<juce::PluginListComponent> (formats, list, juce::File(), nullptr));
        dialog.setSize (c.width, c.height);
        EXPECT_EQ (dialog.getHeaderArea(), c.header);
        EXPECT_EQ (dialog.getBodyArea(), c.body);
        EXPECT_EQ (dialog.getFooterArea(), c.footer);
        EXPECT_EQ (dialog.getListComponent().getBounds(), c.list);
        EXPECT_EQ (dialog.getDoneButton().getBounds(), c.done);
    }
}

TEST (PluginManagerDialogLayout, TheBadgeCountsThePluginsInWords)
{
    EXPECT_EQ (PluginManagerDialog::countText (0), "0 plugins");
    EXPECT_EQ (PluginManagerDialog::countText (1), "1 plugin");
    EXPECT_EQ (PluginManagerDialog::countText (12), "12 plugins");
}

TEST_F (PluginManagerDialogTest, ScansInWorkersAndWritesTheCatalogueWhenClosed)
{
    // Set before anything is scanned, because the scans below are meant to run in this executable
    // and not in the test process.
    PluginScanCoordinator::setWorkerExecutable (juce::File (getApplicationPath()));

    const auto vst3Folder = home().getChildFile (".vst3");
    const auto gainVst3 = copyInto (vst3Folder, FIXTUREGAIN_VST3);
    const auto monoVst3 = copyInto (vst3Folder, FIXTURESIDECHAINMONO_VST3);
    const auto crashVst3 = copyInto (vst3Folder, FIXTURECRASH_VST3);
    copyInto (home().getChildFile (".lv2"), FIXTUREGAIN_LV2);

    // What an earlier run left: a description under a hostile name, a file
    // that is no description, and a description of another root.
    const auto folder = home().getChildFile (".Wirebank/plugins");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::PluginDescription hostile;
    hostile.name = "../../Evil";
    hostile.pluginFormatName = "VST3";
    hostile.fileOrIdentifier = "/nowhere/Evil.vst3";
    // The file on disk has a harmless name; the path characters are in the description's name,
    // from which the file name is formed when the catalogue is written.
    ASSERT_TRUE (hostile.createXml()->writeTo (folder.getChildFile ("evil")));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not xml <"));
    ASSERT_TRUE (folder.getChildFile ("Other").replaceWithText ("<OTHER name=\"x\"/>"));

    auto* manager = PluginManager::getInstance();
    auto* window = manager->scanPlugins();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Plugin Manager");
    auto* dialog = dynamic_cast<PluginManagerDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getWidth(), 720);
    EXPECT_EQ (dialog->getHeight(), 620);

    auto list = manager->getKnownList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNumTypes(), 1) << "only the one description was read";

    // What the list component's scan does for each file, through the custom scanner.
    auto& formats = manager->getFormatManager();
    juce::AudioPluginFormat* vst3 = nullptr;
    juce::AudioPluginFormat* lv2 = nullptr;
    // Whatever is not VST3 lands in lv2, which works for a manager that holds just these two
    // formats. A third one could overwrite the LV2 pointer.
    for (auto* format : formats.getFormats())
        (format->getName() == "VST3" ? vst3 : lv2) = format;
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);

    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& file : { gainVst3, monoVst3, crashVst3 })
        list->scanAndAddFile (file.getFullPathName(), false, found, *vst3);
    for (const auto* uri : { FIXTUREGAIN_LV2_URI, "http://lsp-plug.in/plugins/lv2/comp_delay_mono", "http://gareus.org/oss/lv2/fil4#mono" })
        list->scanAndAddFile (uri, false, found, *lv2);

    // One description read from disk, two VST3 bundles and three LV2 plugins make six. The crash
    // bundle adds no type: a scanner that reports failure makes the list blacklist the file.
    EXPECT_EQ (list->getNumTypes(), 6);
    EXPECT_TRUE (list->getBlacklistedFiles().contains (crashVst3.getFullPathName()));

    dialog->setBounds (0, 0, 720, 620);
    deliverMessages (200);  // the table follows the list by a posted message
    saveSnapshot (*dialog, "plugin-manager-dialog");

    // The catalogue is compared after messages have been delivered, because the work of closing
    // follows the end of the modal state. The window pointer is not used again until scanPlugins()
    // returns a new one.
    window->exitModalState (0);
    deliverMessages (300);

    // The listing is exact, so it also proves that the three planted files are gone. Two plugins
    // share a name and the later one gets its format as a suffix; the path-like name ends up as a
    // plain file inside the folder.
    EXPECT_EQ (fileNamesIn (folder), juce::String ("LSP Delay Compensator Mono|Wirebank Fixture Gain|Wirebank Fixture Gain (LV2)|"
                                                   "Wirebank Fixture Sidechain Mono|x42-eq - Parametric Equalizer Mono|____Evil"));
    EXPECT_EQ (juce::parseXML (folder.getChildFile ("Wirebank Fixture Gain (LV2)"))->getStringAttribute ("file"),
               juce::String (FIXTUREGAIN_LV2_URI));

    // The second opening does not read the folder again, and its close
    // overwrites what was changed by hand in between.
    ASSERT_TRUE (folder.getChildFile ("By Hand").replaceWithText (hostile.createXml()->toString()));
    window = manager->scanPlugins();
    // Still six and not seven: the description added by hand was not picked up.
    EXPECT_EQ (manager->getKnownList()->getNumTypes(), 6);
    window->exitModalState (0);
    deliverMessages (300);
    EXPECT_FALSE (folder.getChildFile ("By Hand").exists());
    EXPECT_TRUE (folder.getChildFile ("Wirebank Fixture Gain").existsAsFile());
}
