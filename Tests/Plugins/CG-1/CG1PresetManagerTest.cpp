/*
 * Runs the plug-in's preset manager on real files in a temporary home folder. A test builds a
 * processor, calls its presetManager, and reads the outcome from the parameters, the preset names
 * and the files on disk. The factory presets are written when the presets are first used, not on
 * construction, so tests that place files beside them first make a call that installs the set.
 * Several processors in one test stand for successive starts of the plug-in on the same folder.
 */
#include "CG1AudioProcessor.h"
#include "Support/PluginParameters.h"
#include "PresetManager.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using CG1::PresetManager;

namespace
{
    // Sorted as the manager lists them, which differs from the order of the factory table. Tests
    // compare the whole list, so a missing, extra or misplaced name fails.
    const juce::StringArray factoryNamesInOrder { "Brickwall", "Drum Bus", "Loud & Proud", "Smooth Glue",
                                                  "Transparent Master", "Vocal Polish" };

    // Lists files and folders at any depth by relative path, so even an empty folder left behind
    // shows up. Sorting makes two listings comparable whatever order the file system returns.
    juce::StringArray namesOfFilesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (file.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }
}

class CG1Presets : public TemporaryHomeTest
{
protected:
    // Asks the manager on each call instead of storing a path, so the result follows the home
    // folder of the running test.
    juce::File folder() const { return PresetManager::getPresetFolder(); }
};

TEST_F (CG1Presets, AFreshInstallationGetsTheSixFactoryPresetsInNaturalOrder)
{
    CG1AudioProcessor processor;
    EXPECT_EQ (folder(), home().getChildFile (".config/CG-1/Presets"));
    // This call installs the factory set, so it has to come before the preset file is read below.
    // Listing the presets selects none of them: the current name stays empty.
    EXPECT_EQ (processor.presetManager->getPresetNames(), factoryNamesInOrder);
    EXPECT_EQ (processor.presetManager->getCurrentPresetName(), "");

    const auto xml = juce::parseXML (folder().getChildFile ("Brickwall.cgpreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CG1State");
    // The ten children follow the parameter order, from threshold to bypass, and values are stored
    // in plain units. The count is asserted because the lines below index into the children.
    ASSERT_EQ (xml->getNumChildElements(), 10);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "threshold");
    EXPECT_EQ (xml->getChildElement (9)->getStringAttribute ("id"), "bypass");
    EXPECT_EQ (xml->getChildElement (9)->getDoubleAttribute ("value"), 0.0);
}

// Goes through a full playing cycle with the first processor and expects not even an empty folder.
// The second processor then shows that asking for the names is what writes the set.
TEST_F (CG1Presets, ConstructingAndPlayingWriteNoFileUntilThePresetsAreAskedFor)
{
    // Building the LV2 bundle constructs the plug-in in the builder's home.
    {
        CG1AudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        processor.releaseResources();
    }
    EXPECT_EQ (namesOfFilesIn (home()), juce::StringArray()) << "the home folder stays empty";

    CG1AudioProcessor processor;
    EXPECT_EQ (processor.presetManager->getPresetNames(), factoryNamesInOrder);
    EXPECT_TRUE (folder().getChildFile ("Brickwall.cgpreset").existsAsFile());
}

TEST_F (CG1Presets, FactoryPresetsCarryTheirTable)
{
    struct Row
    {
        const char* name;
        float threshold, ceiling, release, knee, inGain, outGain, lookahead, autoRelease, stereoLink;
    };

    // Plain parameter values in the order of the Row fields, with switches as 1 or 0. Brickwall is
    // the one preset with auto release off. Bypass has no column, because each preset is expected
    // to turn it off.
    const Row rows[] = {
        { "Transparent Master", -1, -0.3f, 120, 2, 0, 0, 1, 1, 1 },
        { "Loud & Proud", -6, -0.3f, 60, 4, 3, 0, 1, 1, 1 },
        { "Vocal Polish", -3, -0.5f, 200, 6, 0, 0, 1, 1, 1 },
        { "Drum Bus", -4, -0.2f, 40, 2, 0, 0, 1, 1, 1 },
        { "Brickwall", -2, -0.1f, 20, 0, 0, 0, 1, 0, 1 },
        { "Smooth Glue", -2, -0.4f, 300, 8, 0, 0, 1, 1, 1 },
    };

    CG1AudioProcessor processor;
    for (const auto& row : rows)
    {
        // Bypass is switched on before each load, so the expected 0 can only come from the preset
        // itself.
        wirebank::test::setPlain (processor, "bypass", 1.0f);
        ASSERT_TRUE (processor.presetManager->loadPreset (row.name)) << row.name;
        EXPECT_EQ (processor.presetManager->getCurrentPresetName(), row.name);

        const std::pair<const char*, float> expected[] = {
            { "threshold", row.threshold }, { "ceiling", row.ceiling }, { "release", row.release }, { "knee", row.knee },
            { "inGain", row.inGain }, { "outGain", row.outGain }, { "lookahead", row.lookahead },
            { "autoRelease", row.autoRelease }, { "stereoLink", row.stereoLink }, { "bypass", 0.0f },
        };
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (wirebank::test::plainValue (processor, id), value, 1.0e-5f) << row.name << ": " << id;
    }
}

TEST_F (CG1Presets, SavesUnderTheTrimmedNameAndLoadsItBack)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    wirebank::test::setPlain (processor, "threshold", -17.0f);

    ASSERT_TRUE (presets.savePreset ("  Pad 10  ").wasOk());
    EXPECT_TRUE (folder().getChildFile ("Pad 10.cgpreset").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Pad 10");

    // Natural order compares numbers by value, so Pad 2 comes before Pad 10; a plain character
    // comparison would put the 1 of 10 first.
    ASSERT_TRUE (presets.savePreset ("Pad 2").wasOk());
    EXPECT_LT (presets.getPresetNames().indexOf ("Pad 2"), presets.getPresetNames().indexOf ("Pad 10"));

    // Moves the parameter away from the saved -17 so that the load has something to restore.
    wirebank::test::setPlain (processor, "threshold", -3.0f);
    ASSERT_TRUE (presets.loadPreset ("Pad 10"));
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -17.0f);

    // A name of blanks is empty once trimmed. It is refused, and the current name stays as it was.
    EXPECT_TRUE (presets.savePreset ("   ").failed());
    EXPECT_EQ (presets.getCurrentPresetName(), "Pad 10");
}

// Saving accepts awkward names but turns each into a file directly inside the preset folder. The
// stored name may differ from the one given, so the test goes on with getCurrentPresetName, which
// has to be listed and loadable.
TEST_F (CG1Presets, NamesNeverReachOutsideThePresetFolder)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    (void) presets.getPresetNames();   // the factory set arrives when the presets are first asked for
    // Taken after the factory set is installed; otherwise its files would count as new in the
    // comparison below.
    const auto before = namesOfFilesIn (home());

    // Parent steps, separators, names of dots alone, a backslash, an absolute path and a control
    // character.
    const char* names[] = { "../../escape", "a/b", "..", ".", "back\\slash", "/etc/passwd", "tab\there" };
    for (const auto* name : names)
    {
        ASSERT_TRUE (presets.savePreset (name).wasOk()) << name;
        EXPECT_EQ (presets.fileForName (name).getParentDirectory(), folder()) << name;
        EXPECT_TRUE (presets.fileForName (name).existsAsFile()) << name;
        EXPECT_TRUE (presets.getPresetNames().contains (presets.getCurrentPresetName())) << name << " maps back to its own file";
        EXPECT_TRUE (presets.loadPreset (presets.getCurrentPresetName())) << name;
    }

    // Nothing appeared anywhere but in the preset folder.
    for (const auto& path : namesOfFilesIn (home()))
    {
        if (! before.contains (path))
        {
            EXPECT_TRUE (path.startsWith (".config/CG-1/Presets")) << path;
        }
    }

    // Deleting maps the name the same way as saving did, so it finds the file written in the loop.
    EXPECT_TRUE (presets.deletePreset ("../../escape"));
    EXPECT_FALSE (presets.loadPreset ("../CG-1/Presets/Brickwall")) << "no path is followed";
}

TEST_F (CG1Presets, MatchesNamesAndExtensionsWithoutRegardToLetterCase)
{
    {
        // The block ends this processor's life before the folder is changed; the second one then
        // meets the altered folder as a new start would.
        CG1AudioProcessor first;
        (void) first.presetManager->getPresetNames();   // installs the factory set
    }
    // An upper-case extension still counts as a preset. The same content under .xml, or in a
    // subfolder, must not be listed.
    ASSERT_TRUE (folder().getChildFile ("Brickwall.cgpreset").copyFileTo (folder().getChildFile ("Loud.CGPRESET")));
    ASSERT_TRUE (folder().getChildFile ("Brickwall.cgpreset").copyFileTo (folder().getChildFile ("not a preset.xml")));
    ASSERT_TRUE (folder().getChildFile ("Inner").createDirectory());
    ASSERT_TRUE (folder().getChildFile ("Brickwall.cgpreset").copyFileTo (folder().getChildFile ("Inner/Deep.cgpreset")));

    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    const auto names = presets.getPresetNames();
    EXPECT_TRUE (names.contains ("Loud"));
    EXPECT_FALSE (names.contains ("not a preset"));
    EXPECT_FALSE (names.contains ("Deep"));
    // Loud sorts directly before Loud & Proud, so the extension plays no part in the order.
    EXPECT_EQ (names.indexOf ("Loud") + 1, names.indexOf ("Loud & Proud")) << names.joinIntoString (", ");

    ASSERT_TRUE (presets.loadPreset ("drum bus"));
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -4.0f);

    // Saving under another letter case replaces the preset instead of adding a second.
    ASSERT_TRUE (presets.savePreset ("DRUM BUS").wasOk());
    EXPECT_TRUE (presets.getPresetNames().contains ("DRUM BUS"));
    EXPECT_FALSE (presets.getPresetNames().contains ("Drum Bus"));
}

TEST_F (CG1Presets, RefusesFilesThatAreNotCG1Presets)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;

    // A different root tag, markup that breaks off, and no content at all. The first two carry
    // -20, so a load that wrongly went through would show against the default of -1.
    const std::pair<const char*, const char*> files[] = {
        { "Foreign", "<DY1State><PARAM id=\"threshold\" value=\"-20\"/></DY1State>" },
        { "Broken", "<CG1State><PARAM id=\"threshold\" value=\"-20\"" },
        { "Empty", "" },
    };
    (void) presets.getPresetNames();   // installs the factory set, making the folder
    for (const auto& [name, text] : files)
        ASSERT_TRUE (folder().getChildFile (juce::String (name) + ".cgpreset").replaceWithText (text));
    // A folder with a preset's file name; it has to be refused like a damaged file.
    ASSERT_TRUE (folder().getChildFile ("Folder.cgpreset").createDirectory());

    // Missing is never created. After each refusal both the parameters and the current name must
    // be as before.
    for (const auto* name : { "Foreign", "Broken", "Empty", "Folder", "Missing" })
    {
        EXPECT_FALSE (presets.loadPreset (name)) << name;
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -1.0f) << name;
        EXPECT_EQ (presets.getCurrentPresetName(), "") << name;
    }

    // The root tag is matched without regard to letter case, and a file with a single parameter is
    // enough.
    ASSERT_TRUE (folder().getChildFile ("Lower.cgpreset").replaceWithText ("<cg1state><PARAM id=\"threshold\" value=\"-20\"/></cg1state>"));
    EXPECT_TRUE (presets.loadPreset ("Lower"));
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -20.0f);
}

TEST_F (CG1Presets, AFailedWriteIsReportedAndChangesNothing)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    ASSERT_TRUE (presets.loadPreset ("Drum Bus"));
    // A folder in the place of the target file makes the write fail without depending on file
    // permissions.
    ASSERT_TRUE (folder().getChildFile ("Taken.cgpreset").createDirectory());

    const auto result = presets.savePreset ("Taken");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    EXPECT_EQ (presets.getCurrentPresetName(), "Drum Bus");
    EXPECT_TRUE (folder().getChildFile ("Taken.cgpreset").isDirectory()) << "a folder of that name is left alone";
}

TEST_F (CG1Presets, DeletingTheCurrentPresetForgetsItsName)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    ASSERT_TRUE (presets.loadPreset ("Vocal Polish"));

    EXPECT_TRUE (presets.deletePreset ("Vocal Polish"));
    EXPECT_EQ (presets.getCurrentPresetName(), "");
    EXPECT_FALSE (presets.getPresetNames().contains ("Vocal Polish"));
    // Init is the name shown after a reset to defaults and has no file behind it.
    EXPECT_FALSE (presets.deletePreset ("Init")) << "a name without a file deletes nothing";
}

TEST_F (CG1Presets, InitSetsEveryParameterToItsDefault)
{
    CG1AudioProcessor processor;
    auto& presets = *processor.presetManager;
    ASSERT_TRUE (presets.loadPreset ("Loud & Proud"));
    // The preset just loaded leaves bypass off, so it is switched on here to prove that the reset
    // covers it as well. The other checked values move from -6 to -1, from 60 to 120 and from 3 to
    // 0.
    wirebank::test::setPlain (processor, "bypass", 1.0f);

    presets.resetToDefaults();
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), -1.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "release"), 120.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "inGain"), 0.0f);
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "bypass"), 0.0f);
    EXPECT_FALSE (folder().getChildFile ("Init.cgpreset").exists()) << "no file is touched";
}

TEST_F (CG1Presets, FactorySetReturnsOnlyToAFolderWithoutPresets)
{
    {
        CG1AudioProcessor first;
        // Deleting is the first call on this empty home and must succeed, so it installs the set
        // before it removes one preset.
        ASSERT_TRUE (first.presetManager->deletePreset ("Brickwall"));
    }
    {
        CG1AudioProcessor second;
        // Five presets are left, and that is enough to keep the manager from writing the set
        // again.
        EXPECT_FALSE (second.presetManager->getPresetNames().contains ("Brickwall")) << "deleted factory presets stay deleted";
        for (const auto& name : second.presetManager->getPresetNames())
            ASSERT_TRUE (second.presetManager->deletePreset (name));
    }

    CG1AudioProcessor third;
    // The previous processor emptied the folder, so this one finds no preset and writes all six,
    // Brickwall included.
    EXPECT_EQ (third.presetManager->getPresetNames(), factoryNamesInOrder);
}
