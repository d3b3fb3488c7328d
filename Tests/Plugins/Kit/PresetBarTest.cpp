/*
 * Exercises PresetBar against a real preset manager, processor and folder supplied by
 * TablePresetFixture. Actions go in through the combo box, the buttons or direct calls, and their
 * effects are checked in the manager's current name, the parameters, the files on disk and the
 * text shown. Message boxes are replaced by a recorder that answers immediately, so dialogs need
 * no user. Combo changes and triggered clicks arrive asynchronously, so those tests run the
 * message loop briefly before checking.
 */
#include <gtest/gtest.h>

#include "TablePresetFixture.h"
#include "TablePresets/PresetBar.h"

namespace
{
    // The selector's entries as "heading:", "---" or "id:name".
    juce::StringArray entriesOf (juce::ComboBox& combo)
    {
        juce::StringArray entries;
        // The iterator starts before the first item, so next() has to succeed before getItem() is
        // used.
        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                entries.add ("---");
            else if (item.isSectionHeader)
                entries.add (item.text + ":");
            else
                entries.add (juce::String (item.itemID) + ":" + item.text);
        }
        return entries;
    }

}

// Adds a scripted user to the preset fixture: watch must be called on a bar before an action that
// would open a message box.
class KitPresetBar : public TablePresetFixture
{
protected:
    // Records the message boxes the bar would show and answers them with `answer`.
    void watch (PresetBar& bar)
    {
        // Capturing the fixture means `answer` is read when the box is requested, so a test can
        // change it between dialogs without calling watch again.
        bar.showMessageBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            shown.add (options.getTitle() + ": " + options.getMessage());
            // A plain notice may come without a callback, as there is no choice to report.
            if (onResult != nullptr)
                onResult (answer);
        };
    }

    juce::StringArray shown;
    int answer = 0;
};

TEST_F (KitPresetBar, ShowsFactoryAndUserSectionsWithCombinedIds)
{
    {
        // The inner scope destroys this bar before a second one is attached to the same manager.
        PresetBar bar (manager);
        EXPECT_EQ (entriesOf (bar.presetCombo), (juce::StringArray { "Factory:", "1:Init", "2:Dark", "3:Bright" }));
        EXPECT_EQ (bar.presetCombo.getSelectedId(), 1);
    }

    writeUserFile ("Mine.xy1preset", 2.0f);
    // Rescanning before the bar is built lets its first list include the new file. User ids
    // continue after the three factory ones, so "Mine" gets 4.
    manager.rescanUserPresets();
    PresetBar bar (manager);
    EXPECT_EQ (entriesOf (bar.presetCombo),
               (juce::StringArray { "Factory:", "1:Init", "2:Dark", "3:Bright", "---", "User:", "4:Mine" }));

    bar.presetCombo.setSelectedId (4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the combo notifies asynchronously
    EXPECT_FLOAT_EQ (processor.value ("gain"), 2.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Mine");
}

TEST_F (KitPresetBar, StepsAndWrapsThroughTheCombinedList)
{
    writeUserFile ("Mine.xy1preset", 2.0f);
    manager.rescanUserPresets();
    PresetBar bar (manager);

    bar.prevButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (manager.getCurrentPresetName(), "Mine");   // first factory -> last user
    EXPECT_EQ (bar.presetCombo.getText(), "Mine");

    bar.nextButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");

    // A current name that is in neither section is still shown as text, with id 0 for no
    // selection. Stepping forward from there begins at the first entry.
    manager.setCurrentPresetName ("Gone");
    bar.rebuildCombo();
    EXPECT_EQ (bar.presetCombo.getText(), "Gone");
    EXPECT_EQ (bar.presetCombo.getSelectedId(), 0);
    bar.selectNext();
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
}

TEST_F (KitPresetBar, SavesUserPresetsInsideTheFolderAndRefusesFactoryNames)
{
    PresetBar bar (manager);
    watch (bar);
    processor.setValue ("gain", -4.0f);

    // Outer spaces are trimmed and the slash becomes an underscore, so the name cannot point into
    // a subfolder.
    bar.saveAs ("  Night/Drive  ");
    EXPECT_TRUE (folder().getChildFile ("Night_Drive.xy1preset").existsAsFile());
    EXPECT_EQ (manager.getCurrentPresetName(), "Night_Drive");
    EXPECT_EQ (bar.presetCombo.getText(), "Night_Drive");

    // Dots that would name the parent folder are replaced as well, giving "__".
    bar.saveAs ("..");
    EXPECT_TRUE (folder().getChildFile ("__.xy1preset").existsAsFile());

    bar.saveAs ("Dark");
    // This must be checked before "dark" is saved below: on a file system that ignores letter
    // case, both names would find the same file.
    EXPECT_FALSE (folder().getChildFile ("Dark.xy1preset").exists());
    EXPECT_EQ (shown, (juce::StringArray { "Reserved Name: \"Dark\" is a factory preset. Choose a different name." }));

    bar.saveAs ("dark");   // other letter case is a user name
    EXPECT_TRUE (folder().getChildFile ("dark.xy1preset").existsAsFile());

    bar.saveAs ("   ");
    // The three files are Night_Drive, __ and dark; the blank name added none. The parent folder
    // must hold no files, which shows that nothing was written outside.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 3);
    EXPECT_EQ (folder().getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (KitPresetBar, AFailedSaveIsReportedAndNotShownAsSaved)
{
    PresetBar bar (manager);
    watch (bar);
    // Creating a file inside makes "Blocked.xy1preset" itself a directory, so a preset file cannot
    // be written at that path.
    ASSERT_TRUE (folder().getChildFile ("Blocked.xy1preset/inside").create().wasOk());   // a folder in the way

    bar.saveAs ("Blocked");
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_EQ (bar.presetCombo.getText(), "Init");
    ASSERT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown[0].startsWith ("Save Preset: The preset could not be saved."));
}

TEST_F (KitPresetBar, DeletingTheCurrentUserPresetAsksAndKeepsTheParameters)
{
    PresetBar bar (manager);
    watch (bar);
    processor.setValue ("gain", 5.0f);
    bar.saveAs ("Keep Me");
    // Moves the gain away from the saved 5.0, so that a reload of any preset during deletion would
    // show up in the check for 6.0.
    processor.setValue ("gain", 6.0f);

    answer = 0;   // "Cancel"
    bar.showDeleteDialog();
    EXPECT_TRUE (folder().getChildFile ("Keep Me.xy1preset").existsAsFile());

    answer = 1;   // "Delete"
    bar.showDeleteDialog();
    EXPECT_FALSE (folder().getChildFile ("Keep Me.xy1preset").exists());
    // The name falls back to the first factory preset, but its values are not loaded.
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_EQ (bar.presetCombo.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (processor.value ("gain"), 6.0f);
    // Four entries are the factory heading and its three presets; the separator and user heading
    // go with the last user preset.
    EXPECT_EQ (entriesOf (bar.presetCombo).size(), 4);

    bar.showDeleteDialog();   // "Init" is a factory preset
    // The first two are the cancelled and the confirmed question. A successful deletion adds no
    // message, and the factory refusal comes without a question.
    EXPECT_EQ (shown, (juce::StringArray { "Delete Preset: Delete user preset \"Keep Me\"?",
                                           "Delete Preset: Delete user preset \"Keep Me\"?",
                                           "Delete Preset: Factory presets cannot be deleted." }));
}

TEST_F (KitPresetBar, LeavesTheManagerSilentWhenItGoes)
{
    {
        PresetBar bar (manager);
        EXPECT_TRUE (manager.onPresetListChanged != nullptr);
    }
    // The manager outlives the bar, so callbacks left in place would refer to a destroyed object
    // when the next preset loads.
    EXPECT_TRUE (manager.onPresetListChanged == nullptr);
    EXPECT_TRUE (manager.onCurrentPresetChanged == nullptr);
    manager.loadPreset ("Dark");   // notifies nobody, crashes nothing
    EXPECT_EQ (manager.getCurrentPresetName(), "Dark");
}
