/*
 * Follows a saved user module from file name to loaded patch: how names become labels, how a
 * folder tree becomes submenus with ids, and how picking an id adds the module. The tests write
 * real .wrk files under a temporary home, which is set up before the folder is asked for or an
 * editor is made. Building the menu also fills a list of files in id order, and a later pick is
 * looked up in that list, so the build has to come before the pick.
 */
#include "Support/TemporaryHome.h"

#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "ui/patch/SynthEditor.h"
#include "ui/patch/UserModulesMenu.h"

#include <gtest/gtest.h>

namespace
{
    /** Item texts with their ids, submenus as "Name/" followed by their items. */
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        // Flattened to text, the order, nesting and ids of a menu can be compared in one go. The
        // iterator descends as it walks, so a submenu's line stands directly before the lines of
        // its items. Separators leave no line.
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                lines.add (item.text + "/");
            else if (! item.isSeparator)
                lines.add (item.text + "=" + juce::String (item.itemID));
        }
        return lines;
    }

    void touch (const juce::File& file)
    {
        // Writing the file does not create missing folders, so the parent comes first. A failed
        // ASSERT below leaves only this helper; the calling test runs on.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<Module name=\"x\"/>"));
    }
}

TEST (UserModulesMenu, LabelsSplitAtUnderscoresAndCapitaliseEachPart)
{
    // Blank parts vanish instead of leaving double spaces: "_ _x" splits into an empty part, a
    // space and "x", and just the last survives as "X". A part that starts with a digit stays as
    // it is.
    const std::pair<const char*, const char*> cases[] = {
        { "my_fat__bass_", "My Fat Bass" }, { "lead", "Lead" }, { "already Spaced", "Already Spaced" },
        { "___", "" }, { "_ _x", "X" }, { "2nd_bass", "2nd Bass" },
    };

    for (const auto& [name, label] : cases)
        EXPECT_EQ (UserModulesMenu::prettify (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (label)) << name;
}

TEST (UserModulesMenu, SubfoldersComeFirstEmptyOnesAreLeftOutAndIdsCountInWalkOrder)
{
    ScopedTemporaryHome home;
    const auto folder = UserModulesMenu::getFolder();
    ASSERT_TRUE (folder.isDirectory());

    touch (folder.getChildFile ("pads").getChildFile ("warm_pad.wrk"));
    folder.getChildFile ("pads").getChildFile ("old").createDirectory();
    // Plain text order would put pad10 before Pad2. The expected order 1, 2, 10 needs digits
    // compared as numbers and case ignored.
    touch (folder.getChildFile ("pad10.wrk"));
    touch (folder.getChildFile ("Pad2.wrk"));
    touch (folder.getChildFile ("pad1.wrk"));
    touch (folder.getChildFile ("notes.txt"));
    folder.getChildFile ("empty").createDirectory();

    juce::PopupMenu menu;
    std::vector<juce::File> files;
    UserModulesMenu::build (folder, menu, files);

    // The file in the subfolder gets 100000 because submenus are walked before the folder's own
    // files. "old", "empty" and notes.txt use up no id.
    EXPECT_EQ (describe (menu).joinIntoString ("|"), "Pads/|Warm Pad=100000|Pad1=100001|Pad2=100002|Pad10=100003");
    ASSERT_EQ (files.size(), 4u);
    // A file's position is its id minus the first id, so 100003 belongs to files[3].
    EXPECT_EQ (files[0].getFileName(), "warm_pad.wrk");
    EXPECT_EQ (files[3].getFileName(), "pad10.wrk");
}

TEST (UserModulesMenu, AnEmptyFolderAddsNoSeparatorAndNoSubmenu)
{
    ScopedTemporaryHome home;
    PrefabFactory::getInstance()->reset();
    SynthEditor editor { 44100.0, 512 };

    auto texts = describe (editor.createAddModuleMenu());
    EXPECT_FALSE (texts.contains ("User Modules/"));

    // The same editor is asked again after the file appears, so the folder has to be read anew on
    // the second call.
    touch (UserModulesMenu::getFolder().getChildFile ("bass.wrk"));
    texts = describe (editor.createAddModuleMenu());
    EXPECT_TRUE (texts.contains ("User Modules/"));
    EXPECT_TRUE (texts.contains ("Bass=100000"));
}

TEST (UserModulesMenu, AChosenUserModuleIsAddedAsOneUndoStepAboveThePatchIndices)
{
    ScopedTemporaryHome home;
    PrefabFactory::getInstance()->reset();
    SynthEditor editor { 44100.0, 512 };
    editor.mixerPanel = std::make_shared<MixerPanel>();
    auto& undo = *Project::getInstance()->getUndoManager();
    // The undo manager comes from the Project singleton and could still hold earlier steps;
    // emptied, it can only undo what is added below.
    undo.clearUndoHistory();

    // Two inner modules with indices 3 and 4 and a cable between them.
    auto* voice = new Module ("Bass Voice");
    auto& catalogue = *PrefabFactory::getInstance();
    // Makes 3 the next index handed out, which the first prefab takes, leaving 4 for the second.
    catalogue.raiseNextIndexAbove (2);
    auto* a = catalogue.getPrefab (71, 44100.0f, 512);
    auto* b = catalogue.getPrefab (100, 44100.0f, 512);
    voice->modules->push_back (a);
    voice->modules->push_back (b);
    ModuleUtils::addConnection (a, a->pins[3], b, b->pins.front(), voice->connections);   // sine "Out" -> gain "Audio In"
    const auto file = UserModulesMenu::getFolder().getChildFile ("bass_voice.wrk");
    ASSERT_TRUE (editor.saveModule (voice, file).wasOk());
    delete voice;

    // The file shifts every index by one offset, cables with them.
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    const auto* modules = xml->getChildByName ("Modules");
    ASSERT_NE (modules, nullptr);
    // The size of the offset is left open: the first saved index serves as the base, the second
    // must be one above it, and the cable must name the base as its source.
    const auto first = modules->getChildElement (0)->getStringAttribute ("index").getLargeIntValue();
    EXPECT_EQ (modules->getChildElement (1)->getStringAttribute ("index").getLargeIntValue(), first + 1);
    EXPECT_EQ (xml->getChildByName ("Connections")->getChildElement (0)->getStringAttribute ("source").getLargeIntValue(), first);

    PrefabFactory::getInstance()->reset();
    // Called for its side effect, filling userModuleFiles; the returned menu is dropped.
    editor.createAddModuleMenu();
    ASSERT_EQ (editor.userModuleFiles.size(), 1u);
    // Both picks load the same file and so the same stored indices. Without renumbering on load,
    // the collision check below would find duplicates.
    editor.addModuleFromMenu (UserModulesMenu::firstId, { 40, 50 });
    editor.addModuleFromMenu (UserModulesMenu::firstId, { 40, 250 });

    ASSERT_EQ (editor.root->modules->size(), 2u);
    auto* loaded = (*editor.root->modules)[0];
    EXPECT_EQ (loaded->getName(), "Bass Voice");
    EXPECT_EQ (loaded->getPosition(), juce::Point<int> (40, 50));
    ASSERT_EQ (loaded->modules->size(), 2u);
    EXPECT_EQ (loaded->connections->size(), 1u);
    EXPECT_TRUE (ModuleUtils::findIndexCollisions (editor.root->modules).empty());
    EXPECT_GT (PrefabFactory::getInstance()->nextIndex, ModuleUtils::maxIndexInTree (editor.root->modules));
    EXPECT_TRUE (editor.isDirty());
    EXPECT_TRUE (editor.running);

    // Takes back the second pick as a whole, from two modules to one.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (editor.root->modules->size(), 1u);

    // A file that is not a module adds nothing.
    ASSERT_TRUE (file.replaceWithText ("not xml"));
    // The menu is not rebuilt, so the id still leads to the same path, whose new content is read
    // at the pick.
    editor.addModuleFromMenu (UserModulesMenu::firstId, { 0, 0 });
    EXPECT_EQ (editor.root->modules->size(), 1u);
    // Beyond the list: nothing.
    editor.addModuleFromMenu (UserModulesMenu::firstId + 5, { 0, 0 });
    EXPECT_EQ (editor.root->modules->size(), 1u);
    // The history belongs to the project and not to this editor, so its remaining steps are
    // dropped before the editor goes.
    undo.clearUndoHistory();
}
