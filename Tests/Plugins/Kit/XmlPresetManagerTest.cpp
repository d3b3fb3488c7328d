/*
 * Tests the XML-based preset manager, and also supplies the factory table that the manager leaves
 * to each plug-in to define. The fixture builds that table after the processor and manager exist;
 * user presets come from files the tests write or from saving through the manager. Presets are
 * then applied, selected, stepped through and deleted, with results read from the manager's public
 * fields and the processor's parameters. Applying sets parameters, while selecting also changes
 * the current name and its factory flag.
 */
#include <gtest/gtest.h>

#include "KitTestProcessor.h"
#include "Support/TemporaryHome.h"
#include "XmlPresets/PresetManager.h"

// The factory table of the stand-in plug-in (each plug-in writes its own).
void PresetManager::buildFactoryPresets()
{
    // Clearing first lets the table be rebuilt without duplicates.
    factoryPresets.clear();
    const auto add = [this] (const char* name, float gain, float cutoff, float steps, float mode)
    {
        factoryPresets.push_back ({ name, true, { { "gain", gain }, { "cutoff", cutoff }, { "steps", steps }, { "mode", mode } }, {} });
    };
    add ("Init", 0.0f, 1000.0f, 8.0f, 0.0f);
    add ("Dark", -6.0f, 300.0f, 4.0f, 1.0f);
    add ("Bright", 3.0f, 12000.0f, 16.0f, 0.0f);
}

namespace
{
    juce::StringArray namesOf (const std::vector<PresetManager::Preset>& presets)
    {
        juce::StringArray names;
        for (const auto& preset : presets)
            names.add (preset.name);
        return names;
    }

    // Counts deliveries, not calls: a ChangeBroadcaster posts its message and merges requests that
    // are still pending.
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };
}

class KitXmlPresets : public TemporaryHomeTest
{
protected:
    KitXmlPresets()
    {
        manager.buildFactoryPresets();
    }

    juce::File folder() const { return home().getChildFile (".config/XY-1/Presets"); }

    void writeFile (const juce::String& relativePath, const juce::String& text)
    {
        // The path may name a subfolder, so the file's own parent is created, not just the preset
        // folder.
        const auto file = folder().getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // The processor must stay declared before the manager, which is constructed from its apvts and
    // must be destroyed first.
    KitTestProcessor processor { "XY1State" };
    PresetManager manager { processor.apvts, { "XY-1", "XY1Preset" } };
};

TEST_F (KitXmlPresets, ScansItsOwnXmlFilesInFolderOrder)
{
    writeFile ("b.xml", "<XY1Preset name=\"Bee\" gain=\"-3\"/>");
    writeFile ("C.xml", "<xy1preset gain=\"2.5\"/>");                 // tag case ignored, name from the file
    // An empty name attribute is kept as an empty name; the file name steps in when the attribute
    // is absent, as in C.xml.
    writeFile ("a.xml", "<XY1Preset name=\"\" steps=\"3x\" extra=\"oops\"/>");
    writeFile ("d.xml", "<OtherPreset name=\"Foreign\"/>");
    writeFile ("e.xml", "not xml at all");
    writeFile ("f.txt", "<XY1Preset name=\"Text\"/>");
    writeFile ("sub/g.xml", "<XY1Preset name=\"Nested\"/>");

    ChangeCounter counter;
    manager.addChangeListener (&counter);
    manager.rescanUserPresets();
    // The change message arrives through the message loop, so the count would still be 0 without
    // this run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The counter is local and the manager outlives it, so it has to be unregistered before the
    // test ends.
    manager.removeChangeListener (&counter);

    // The order follows the file names a, b, C without regard to case, not the preset names. The
    // other four files drop out for their root tag, unreadable content, extension or subfolder.
    EXPECT_EQ (namesOf (manager.userPresets), (juce::StringArray { "", "Bee", "C" }));
    EXPECT_EQ (counter.count, 1);
    EXPECT_FLOAT_EQ (manager.userPresets[0].values.at ("steps"), 3.0f);   // the leading number
    // Text without a leading number reads as 0, and a value is kept even if no parameter has its
    // name.
    EXPECT_FLOAT_EQ (manager.userPresets[0].values.at ("extra"), 0.0f);
    EXPECT_FLOAT_EQ (manager.userPresets[2].values.at ("gain"), 2.5f);
    EXPECT_FALSE (manager.userPresets[1].isFactory);
}

TEST_F (KitXmlPresets, MissingFolderListsAsEmptyAndASaveCreatesIt)
{
    ASSERT_FALSE (folder().exists());
    manager.rescanUserPresets();
    EXPECT_FALSE (folder().exists());
    EXPECT_TRUE (manager.userPresets.empty());

    ASSERT_TRUE (manager.saveUserPreset ("First").wasOk());
    EXPECT_TRUE (folder().getChildFile ("First.xml").existsAsFile());
}

TEST_F (KitXmlPresets, ApplyingClampsAndLeavesUnmentionedParameters)
{
    // Differs from the default of 8, so a preset that reset unmentioned parameters would be
    // noticed.
    processor.setValue ("steps", 5.0f);
    manager.applyPreset ({ "Partial", false, { { "gain", 40.0f }, { "cutoff", 5.0f }, { "unknown", 1.0f } }, {} });
    EXPECT_FLOAT_EQ (processor.value ("gain"), 12.0f);
    EXPECT_FLOAT_EQ (processor.value ("cutoff"), 20.0f);
    EXPECT_FLOAT_EQ (processor.value ("steps"), 5.0f);
    EXPECT_TRUE (manager.currentPresetName.isEmpty());   // applying is not selecting
}

TEST_F (KitXmlPresets, SavedPresetsReloadAndTakePartInTheSelectionRule)
{
    processor.setValue ("gain", -9.0f);
    processor.setValue ("cutoff", 440.0f);
    ASSERT_TRUE (manager.saveUserPreset ("  My/Lead: 1  ").wasOk());
    // The file name replaces the slash and the colon, while the preset keeps its trimmed name with
    // both characters.
    EXPECT_TRUE (folder().getChildFile ("My_Lead_ 1.xml").existsAsFile());
    EXPECT_EQ (manager.currentPresetName, "My/Lead: 1");
    EXPECT_FALSE (manager.currentIsFactory);
    // Three factory presets occupy 0 to 2, so the single user preset is at 3. The next step wraps
    // to 0 and the previous one wraps back to 3.
    EXPECT_EQ (manager.getCurrentCombinedIndex(), 3);

    manager.selectNextPreset();   // wraps to the first factory preset
    EXPECT_EQ (manager.currentPresetName, "Init");
    EXPECT_FLOAT_EQ (processor.value ("gain"), 0.0f);

    manager.selectPreviousPreset();   // back to the last user preset
    EXPECT_EQ (manager.currentPresetName, "My/Lead: 1");
    EXPECT_FLOAT_EQ (processor.value ("gain"), -9.0f);
    EXPECT_NEAR (processor.value ("cutoff"), 440.0f, 0.01f);

    EXPECT_FALSE (manager.selectPresetByName ("My/Lead: 1"));   // already current
    EXPECT_TRUE (manager.selectPresetByName ("Dark"));
    EXPECT_TRUE (manager.currentIsFactory);

    // Deletion goes by the preset's name, not its file name. "Dark" was selected before, so the
    // current preset is not the deleted one.
    EXPECT_TRUE (manager.deleteUserPreset ("My/Lead: 1"));
    EXPECT_TRUE (manager.userPresets.empty());
    EXPECT_EQ (manager.currentPresetName, "Dark");
}

TEST_F (KitXmlPresets, UserPresetNamedLikeAFactoryOneSelectsTheFactoryOne)
{
    processor.setValue ("gain", 7.0f);
    ASSERT_TRUE (manager.saveUserPreset ("Dark").wasOk());
    // Saving made the user's "Dark" current, and selecting the current name returns false. Moving
    // to "Init" by hand makes the selection below take effect.
    manager.currentPresetName = "Init";
    manager.currentIsFactory = true;

    EXPECT_TRUE (manager.selectPresetByName ("Dark"));
    EXPECT_TRUE (manager.currentIsFactory);
    // The factory preset holds -6; the user's copy would have given 7.
    EXPECT_FLOAT_EQ (processor.value ("gain"), -6.0f);
}

TEST_F (KitXmlPresets, FailedWriteChangesNothing)
{
    manager.rescanUserPresets();
    // create() makes the missing parents, so Blocked.xml becomes a folder exactly where the save
    // wants its file.
    ASSERT_TRUE (folder().getChildFile ("Blocked.xml/inside").create().wasOk());   // a folder in the way
    manager.currentPresetName = "Init";

    EXPECT_TRUE (manager.saveUserPreset ("Blocked").failed());
    EXPECT_EQ (manager.currentPresetName, "Init");
    EXPECT_TRUE (manager.currentIsFactory);
    // Trimming leaves nothing of this name, and an empty name is refused.
    EXPECT_TRUE (manager.saveUserPreset ("   ").failed());
}

TEST (KitXmlPresetNames, SanitizeKeepsLettersOfAnyScript)
{
    struct NameCase { const char* name; const char* fileName; };
    // Here dots are replaced too, one underscore per character, so "../x" gives "___x". The
    // literal is split before "e_2" because a hex escape takes in all hex digits that follow, and
    // "e" is one.
    const NameCase cases[] {
        { "Warm Pad", "Warm Pad" }, { "a/b:c", "a_b_c" }, { "  spaced  ", "spaced" }, { "!!!", "___" },
        { "../x", "___x" }, { "Cr\xc3\xa8me-br\xc3\xbbl\xc3\xa9" "e_2", "Cr\xc3\xa8me-br\xc3\xbbl\xc3\xa9" "e_2" },
        { "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetManager::sanitizeFilename (juce::String::fromUTF8 (c.name)), juce::String::fromUTF8 (c.fileName)) << c.name;
}
