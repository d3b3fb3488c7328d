/*
 * Checks the preset list that a DY1AudioProcessor keeps in its presetManager, working on real
 * files under a temporary home folder. Each test makes its own processor, acts on the list by
 * saving, loading, deleting or rebuilding, then reads back parameters, currentIndex or the folder.
 * The list holds the ten factory entries at indexes 0 to 9, then the user files in name order, so
 * the first user preset is at 10. Tests that write files themselves call buildPresetList before
 * they read the list; a successful save updates the list and selects the new entry.
 */
#include <gtest/gtest.h>

#include "DY1AudioProcessor.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"


namespace
{
    juce::StringArray namesOf (const PresetManager& manager)
    {
        juce::StringArray names;
        for (const auto& preset : manager.presets)
            names.add (preset.name);
        return names;
    }

    // The order counts: tests use a name's position here as its preset index, so "Bass Control" is
    // loaded as 8.
    const juce::StringArray factoryNames { "Init", "Vocal", "Drum Bus", "Mix Bus Glue", "Parallel Crush",
                                           "Brick Wall", "Slow Leveler", "Punch", "Bass Control", "De-Esser" };
}

class DY1Presets : public TemporaryHomeTest
{
protected:
    juce::File presetFolder() const { return home().getChildFile (".config/DY-1/Presets"); }
};

TEST_F (DY1Presets, ListsTheFactoryTableThenUserFilesIgnoringLetterCase)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;
    EXPECT_EQ (namesOf (manager), factoryNames);
    EXPECT_EQ (manager.numFactory, 10);
    EXPECT_EQ (manager.currentIndex, 0);
    EXPECT_EQ (manager.getUserPresetDirectory(), presetFolder());

    ASSERT_TRUE (presetFolder().createDirectory().wasOk());
    for (const auto* name : { "C.xml", "b.xml", "Init.xml", "a.txt" })
        presetFolder().getChildFile (name).replaceWithText ("<PARAMETERS/>");
    // A folder with the preset extension, and a preset inside it, must both stay out of the list:
    // the scan takes files only and does not go into subfolders.
    presetFolder().getChildFile ("sub.xml").createDirectory();
    presetFolder().getChildFile ("sub.xml").getChildFile ("inner.xml").replaceWithText ("<PARAMETERS/>");

    manager.buildPresetList();
    auto expected = factoryNames;
    expected.addArray ({ "b", "C", "Init" });
    EXPECT_EQ (namesOf (manager), expected);
    // Index 12 is 10 factory entries plus b and C, so this is the user's "Init" and not the
    // factory one at 0.
    EXPECT_FALSE (manager.presets[12].isFactory);
}

TEST_F (DY1Presets, FactoryPresetsSetEveryParameterAndSwitchOffTheSidechain)
{
    DY1AudioProcessor processor;
    // Turned on first, so that the zeros checked below can only come from loading the preset.
    wirebank::test::setPlain (processor, "extSc", 1.0f);
    wirebank::test::setPlain (processor, "scListen", 1.0f);
    wirebank::test::setPlain (processor, "bypass", 1.0f);

    processor.presetManager.loadPreset (factoryNames.indexOf ("De-Esser"));
    EXPECT_EQ (processor.presetManager.currentIndex, 9);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "scHpf"), 500.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -25.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "attack"), 0.5f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "detector"), 0.0f);
    for (const auto* id : { "extSc", "scListen", "bypass" })
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, id), 0.0f) << id;

    // Moves stereoLink and detector away from their defaults of 1 and 0, which gives the "Init"
    // load below something to put back.
    processor.presetManager.loadPreset (factoryNames.indexOf ("Bass Control"));
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "stereoLink"), 0.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "detector"), 1.0f);

    // "Init" is the defaults: the state equals a fresh instance's.
    processor.presetManager.loadPreset (0);
    DY1AudioProcessor fresh;
    for (auto* parameter : fresh.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, id.toRawUTF8()), wirebank::test::plainValue (fresh, id.toRawUTF8())) << id;
    }

    processor.presetManager.loadPreset (-1);
    processor.presetManager.loadPreset (10);
    EXPECT_EQ (processor.presetManager.currentIndex, 0);
}

TEST_F (DY1Presets, UserPresetSavesAndLoadsEveryValue)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;
    wirebank::test::setPlain (processor, "threshold", -33.0f);
    wirebank::test::setPlain (processor, "ratio", 7.5f);
    wirebank::test::setPlain (processor, "scHpf", 250.0f);
    wirebank::test::setPlain (processor, "autoRelease", 1.0f);

    ASSERT_TRUE (manager.saveUserPreset ("My Vocal").wasOk());
    EXPECT_TRUE (presetFolder().getChildFile ("My Vocal.xml").existsAsFile());
    EXPECT_EQ (manager.currentIndex, 10);
    EXPECT_EQ (manager.presets[10].name, "My Vocal");

    // Puts the defaults back, so the values seen after the next load must come from the saved
    // preset.
    manager.loadPreset (0);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -18.0f);

    manager.loadPreset (10);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -33.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ratio"), 7.5f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "scHpf"), 250.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "autoRelease"), 1.0f);

    // Saving under a factory name lists both and selects the user one.
    ASSERT_TRUE (manager.saveUserPreset ("Init").wasOk());
    // "Init" sorts before "My Vocal", so it takes index 10 and pushes the older preset to 11.
    EXPECT_EQ (manager.currentIndex, 10);
    EXPECT_EQ (manager.presets[10].name, "Init");
    EXPECT_FALSE (manager.presets[10].isFactory);
}

TEST_F (DY1Presets, HostileNamesStayInsideThePresetFolder)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;

    // typed is the name given to saveUserPreset, fileName the file expected for it in the preset
    // folder. Slashes and backslashes turn into underscores while dots inside a longer name stay;
    // a bare ".." has its dots replaced as well.
    struct NameCase { const char* typed; const char* fileName; };
    const NameCase cases[] {
        { "../../escape", ".._.._escape.xml" },
        { "/etc/passwd", "_etc_passwd.xml" },
        { "..", "__.xml" },
        { "a\\b", "a_b.xml" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (manager.saveUserPreset (c.typed).wasOk()) << c.typed;
        EXPECT_TRUE (presetFolder().getChildFile (c.fileName).existsAsFile()) << c.typed;
        EXPECT_EQ (manager.presets[(size_t) manager.currentIndex].file.getFileName(), c.fileName);
    }

    // Two levels up from .config/DY-1/Presets is .config, where "../../escape" would land if its
    // slashes were kept.
    EXPECT_FALSE (home().getChildFile (".config/escape.xml").exists());
    // The recursive search counts folders too, so four entries means four files and no subfolder
    // made from a slash.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), (int) std::size (cases));
}

TEST_F (DY1Presets, AFileOfAnotherPluginIsNotInstalled)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (presetFolder().createDirectory().wasOk());
    // Carries a known parameter ID under another root tag; -50 would show in threshold if the root
    // were not checked.
    presetFolder().getChildFile ("Foreign.xml").replaceWithText ("<CG1State><PARAM id=\"threshold\" value=\"-50\"/></CG1State>");
    presetFolder().getChildFile ("Broken.xml").replaceWithText ("<PARAMETERS><PARAM id=");
    presetFolder().getChildFile ("Partial.xml").replaceWithText ("<PARAMETERS><PARAM id=\"ratio\" value=\"9\"/><Junk/></PARAMETERS>");
    manager.buildPresetList();
    ASSERT_EQ (namesOf (manager).joinIntoString (","), factoryNames.joinIntoString (",") + ",Broken,Foreign,Partial");

    for (const auto* name : { "Foreign", "Broken" })
    {
        manager.loadPreset (factoryNames.size() + juce::StringArray { "Broken", "Foreign" }.indexOf (name));
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -18.0f) << name;
    }

    manager.loadPreset (12);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ratio"), 9.0f);
}

TEST_F (DY1Presets, FailedWriteIsReportedAndSelectsNothing)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.saveUserPreset ("Keep").wasOk());
    manager.loadPreset (3);

    // A folder in the way of the file makes the write fail, whatever the rights.
    ASSERT_TRUE (presetFolder().getChildFile ("New.xml/inside").create().wasOk());
    const auto result = manager.saveUserPreset ("New");

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (manager.currentIndex, 3);
    EXPECT_FALSE (presetFolder().getChildFile ("New.xml").existsAsFile());
}

TEST_F (DY1Presets, DeletingAUserPresetKeepsTheParametersAndTheIndexInRange)
{
    DY1AudioProcessor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.saveUserPreset ("A").wasOk());
    // Only B is saved with this ratio; A holds the default 4. If deleting B also loaded A, the
    // ratio would fall back to 4 and the check below would fail.
    wirebank::test::setPlain (processor, "ratio", 12.0f);
    ASSERT_TRUE (manager.saveUserPreset ("B").wasOk());
    EXPECT_EQ (manager.currentIndex, 11);

    // B was at 11 in a list of 12; with 11 entries left that index is past the end, so it drops to
    // 10.
    EXPECT_TRUE (manager.deleteCurrentUserPreset());
    EXPECT_EQ (manager.currentIndex, 10);   // the last entry now
    EXPECT_EQ (manager.presets.size(), 11u);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ratio"), 12.0f);

    manager.loadPreset (2);
    // Entry 2 is a factory preset, which cannot be deleted: the call returns false and the list
    // keeps its size.
    EXPECT_FALSE (manager.deleteCurrentUserPreset());
    EXPECT_EQ (manager.presets.size(), 11u);
}
