/*
 * Builds the script, module and plug-in menus from folders in a temporary home directory and
 * checks them as one line of text. In that text a submenu reads name{...} and an item reads
 * label=id, with bars between entries. The ids come from the number ranges in MainMenuIds, and the
 * same ids look up the file or plug-in name behind an item, so menu order, ids and lookup have to
 * agree. The temporary home must exist before a folder is asked for, since the folders lie under
 * it.
 */
#include "MenuTestSupport.h"
#include "Support/TemporaryHome.h"

#include "engine/PluginManager.h"
#include "ui/main/FolderMenus.h"
#include "ui/main/MainMenuIds.h"
#include "ui/main/PluginMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace
{
    // A failed assertion returns from this helper but not from the calling test, which runs on.
    // The ASSERT macros also need the void return type.
    void write (const juce::File& file, const juce::String& text = "// script")
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::StringArray fileNames (const MenuItemList<juce::File>& list)
    {
        juce::StringArray names;
        for (const auto& entry : list.getEntries())
            names.add (entry.value.getFileName());
        return names;
    }

    void writeDescription (const juce::File& file, const juce::String& name, const juce::String& manufacturer)
    {
        juce::PluginDescription description;
        description.name = name;
        description.manufacturerName = manufacturer;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/plugins/" + name + ".vst3";
        ASSERT_TRUE (description.createXml()->writeTo (file));
    }
}

TEST (FolderMenus, ScriptsComeAfterTheirFolderSubmenusInNaturalOrderIgnoringCase)
{
    ScopedTemporaryHome home;
    const auto macros = FolderMenus::getUserSubfolder ("macros");
    ASSERT_TRUE (macros.isDirectory());

    for (const auto* name : { "b.js", "a.js", "Z.js", "step10.js", "step9.js", "notes.txt" })
        write (macros.getChildFile (name));

    write (macros.getChildFile ("sub").getChildFile ("x.js"));
    macros.getChildFile ("only-folders").getChildFile ("empty").createDirectory();
    write (macros.getChildFile ("only-folders").getChildFile ("readme.md"));

    juce::PopupMenu menu;
    MenuItemList<juce::File> files { MainMenuIds::macros };
    FolderMenus::buildScriptMenu (macros, menu, files);

    // Ids are handed out in menu order, submenus first: x.js gets 5000 and the six scripts end at
    // 5005, so 4999 and 5006 find nothing. step9 precedes step10 because digits compare as
    // numbers. The only-folders branch holds no script at any depth and gets no submenu.
    EXPECT_EQ (describeMenu (menu), "sub{x=5000}|a=5001|b=5002|step9=5003|step10=5004|Z=5005");
    EXPECT_EQ (fileNames (files).joinIntoString (","), "x.js,a.js,b.js,step9.js,step10.js,Z.js");
    EXPECT_EQ (files.find (5001)->getFileName(), "a.js");
    EXPECT_EQ (files.find (4999), nullptr);
    EXPECT_EQ (files.find (5006), nullptr);
}

TEST (FolderMenus, SymbolicLinkLoopsAreNotEnteredAgainButOtherLinkedFoldersAre)
{
    ScopedTemporaryHome home;
    const auto macros = FolderMenus::getUserSubfolder ("macros");
    const auto sub = macros.getChildFile ("sub");
    write (sub.getChildFile ("x.js"));
    write (home.getHome().getChildFile ("shared").getChildFile ("y.js"));

    // A link back to the root, one to its own folder, and one out of the tree.
    ASSERT_EQ (symlink (macros.getFullPathName().toRawUTF8(), sub.getChildFile ("up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (sub.getFullPathName().toRawUTF8(), sub.getChildFile ("self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (home.getHome().getChildFile ("shared").getFullPathName().toRawUTF8(),
                        macros.getChildFile ("linked").getFullPathName().toRawUTF8()), 0);

    juce::PopupMenu menu;
    MenuItemList<juce::File> files { MainMenuIds::macros };
    FolderMenus::buildScriptMenu (macros, menu, files);

    // Both up and self lead to folders that are already being walked, so they give no entry. The
    // folder behind linked lies outside the tree and is entered like a plain one, under the link's
    // name and not its own.
    EXPECT_EQ (describeMenu (menu), "linked{y=5000}|sub{x=5001}");
    EXPECT_EQ (files.size(), 2);
}

TEST (FolderMenus, OnlyModulesThatParseAndAreInstrumentsBecomeModuleTracks)
{
    ScopedTemporaryHome home;
    const auto modules = FolderMenus::getUserSubfolder ("modules");

    // An item needs the .wrk extension, text that parses as XML and an isInstrument that reads as
    // a number other than 0. The word true has no leading digits and counts as 0, and a missing
    // attribute is no instrument either.
    const std::pair<const char*, const char*> files[] = {
        { "one.wrk", "<Module name=\"a\" isInstrument=\"1\"/>" },
        { "two.wrk", "<Module name=\"a\" isInstrument=\"2x\"/>" },     // leading digits: 2
        { "zero.wrk", "<Module name=\"a\" isInstrument=\"0\"/>" },
        { "true.wrk", "<Module name=\"a\" isInstrument=\"true\"/>" },
        { "none.wrk", "<Module name=\"a\"/>" },
        { "broken.wrk", "<Module name=\"a\" isInstrument=\"1\"><Pins>" },
        { "text.wrk", "not xml at all" },
        { "keys.txt", "<Module isInstrument=\"1\"/>" },
    };

    for (const auto& [name, text] : files)
        write (modules.getChildFile (name), text);

    write (modules.getChildFile ("Drums").getChildFile ("kit.wrk"), "<Module isInstrument=\"1\"/>");
    write (modules.getChildFile ("Effects").getChildFile ("fx.wrk"), "<Module isInstrument=\"0\"/>");

    juce::PopupMenu menu;
    MenuItemList<juce::File> tracks { MainMenuIds::moduleTracks };
    FolderMenus::buildModuleTrackMenu (modules, menu, tracks);

    EXPECT_EQ (describeMenu (menu), "Drums{kit=9000}|one=9001|two=9002");
    EXPECT_EQ (fileNames (tracks).joinIntoString (","), "kit.wrk,one.wrk,two.wrk");
}

TEST (MainMenuIds, GeneratedNumbersNeverReachAFixedItemAndStayUnique)
{
    for (const auto& range : { MainMenuIds::plugins, MainMenuIds::macros, MainMenuIds::tests, MainMenuIds::moduleTracks })
    {
        std::set<int> seen;

        // 2500 indices run past the points where the plug-in, macro and test ranges leave their
        // first block of numbers: 884, 1999 and 2000. The set starts afresh for each range, so
        // uniqueness is checked within a range.
        for (int index = 0; index < 2500; ++index)
        {
            const auto id = range.idFor (index);
            ASSERT_FALSE (MainMenuIds::isFixed (id)) << "index " << index << " got " << id;
            ASSERT_TRUE (seen.insert (id).second) << id;
            ASSERT_LT (id, MainMenuIds::firstCommandItem);
        }
    }

    // Plug-in ids count up from 100 and step over numbers that are taken. Index 11 skips 111 and
    // 112 and gives 113; index 98 skips 200 to 212 as well, so 100 + 98 + 2 + 13 = 213.
    const std::pair<int, int> pluginIds[] = { { 0, 100 }, { 10, 110 }, { 11, 113 }, { 97, 199 }, { 98, 213 }, { 884, 1000000 } };
    for (const auto& [index, id] : pluginIds)
        EXPECT_EQ (MainMenuIds::plugins.idFor (index), id) << index;

    EXPECT_EQ (MainMenuIds::macros.idFor (1998), 6998);
    EXPECT_EQ (MainMenuIds::macros.idFor (1999), 2000000);   // never 6999 "Run All Tests"
    EXPECT_EQ (MainMenuIds::tests.idFor (1999), 8999);
    EXPECT_EQ (MainMenuIds::tests.idFor (2000), 3000000);    // never the module tracks' 9000
}

TEST (PluginMenu, ManufacturersDifferingInCaseGetTheirOwnSubmenusAndItemsKeepTheirNames)
{
    ScopedTemporaryHome home;
    const auto folder = PluginMenu::getDefaultFolder();
    folder.createDirectory();
    writeDescription (folder.getChildFile ("b"), "Bass", "Acme");
    writeDescription (folder.getChildFile ("a"), "Arp", "acme");
    writeDescription (folder.getChildFile ("c"), "Chorus", "Acme");
    // Neither this file nor the next holds a plug-in description, yet one item comes of them: 103,
    // with an empty name under an empty manufacturer. That is why 104 finds nothing.
    write (folder.getChildFile ("d"), "<NOTAPLUGIN/>");
    write (folder.getChildFile ("e"), "not xml");

    // Names already in the manager's list must not shift what an item loads.
    PluginManager::getInstance()->addPluginName ("Leftover");

    const auto menu = PluginMenu::build (folder);

    EXPECT_EQ (describeMenu (menu.getMenu()), "acme{Arp=100}|Acme{Bass=101|Chorus=102}|{=103}");

    for (const auto& [id, name] : std::vector<std::pair<int, juce::String>> { { 100, "Arp" }, { 101, "Bass" }, { 102, "Chorus" }, { 103, "" } })
    {
        ASSERT_NE (menu.findName (id), nullptr) << id;
        EXPECT_EQ (*menu.findName (id), name) << id;
    }

    EXPECT_EQ (menu.findName (104), nullptr);
    // The manager is shared by the whole process, so it is deleted to keep Leftover from reaching
    // later tests.
    PluginManager::deleteInstance();
}

TEST (PluginMenu, AHundredAndTwentyPluginsStepOverUndoRedoAndTheViewItems)
{
    ScopedTemporaryHome home;
    const auto folder = PluginMenu::getDefaultFolder();
    folder.createDirectory();

    for (int i = 0; i < 120; ++i)
        writeDescription (folder.getChildFile ("p" + juce::String (i)), "Plugin " + juce::String (i), "Maker");

    const auto menu = PluginMenu::build (folder);
    ASSERT_EQ (menu.getNames().size(), 120);

    // Each item leads to the name it shows, and no item takes a fixed number.
    for (juce::PopupMenu::MenuItemIterator it (menu.getMenu(), true); it.next();)
    {
        const auto& item = it.getItem();

        // The iterator also visits the entries that open a submenu; those have no plug-in name to
        // look up.
        if (item.subMenu != nullptr)
            continue;

        EXPECT_FALSE (MainMenuIds::isFixed (item.itemID)) << item.itemID;
        ASSERT_NE (menu.findName (item.itemID), nullptr);
        EXPECT_EQ (*menu.findName (item.itemID), item.text);
    }

    // The numbers 111 and 205 are stepped over. Plugin 11 has index 11, and so id 113, because
    // names sort by number; plain text order would put Plugin 100 to Plugin 109 before it.
    EXPECT_EQ (menu.findName (111), nullptr);
    EXPECT_EQ (menu.findName (205), nullptr);
    EXPECT_EQ (*menu.findName (113), "Plugin 11");
}

TEST (PluginMenu, AMissingFolderIsCreatedAndGivesAnEmptyMenu)
{
    ScopedTemporaryHome home;
    const auto folder = home.getHome().getChildFile (".Wirebank").getChildFile ("plugins");
    // The folder has to be absent at this point, so that its presence afterwards is the work of
    // build.
    ASSERT_FALSE (folder.exists());

    const auto menu = PluginMenu::build (folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (menu.getMenu().getNumItems(), 0);
}
