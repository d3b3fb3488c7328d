/*
 * Checks factory presets against the parameter defaults and known values, then saves, loads and
 * deletes user presets as real files. The fixture supplies a home directory, and the tests look
 * under its .config/LO-1/Presets for what the preset manager and the preset bar leave on disk. A
 * processor lists user presets when it is built, so files that it should see are written before
 * its construction.
 */
#include "LO1Render.h"
#include "LO1Parameters.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include "TablePresets/PresetBar.h"

#include <gtest/gtest.h>

using namespace LO1Render;

using LO1Presets = TemporaryHomeTest;

TEST_F (LO1Presets, FactoryListIsInOrderAndInitIsTheDefaults)
{
    LO1AudioProcessor processor;
    const juce::StringArray expected { "Init", "Deep Sub", "Round Reese", "Acid 303", "Pluck Bass", "808 Glide", "Dub Wob", "Funk Pick",
                                       "Synth Wave Pad", "Hard Sync Stab", "Drum & Bass Reese", "Latex Funk", "Sub Drone", "FM Snap",
                                       "Cinematic Sub Hit", "Velvet Round" };
    EXPECT_EQ (processor.presetManager.getCombinedNames(), expected);

    for (const auto& preset : processor.presetManager.factoryPresets)
        EXPECT_EQ ((int) preset.values.size(), LO1Parameters::count) << preset.name;

    const auto& init = processor.presetManager.factoryPresets.getReference (0);
    for (const auto* id : LO1Parameters::ids)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // Presets hold plain units while getDefaultValue returns 0 to 1, so the default is
        // converted before the two are compared.
        EXPECT_NEAR (init.values.at (id), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-4f) << id;
    }
}

TEST_F (LO1Presets, LoadingAFactoryPresetSetsEveryParameter)
{
    struct Row { const char* preset; const char* id; float value; };
    const Row rows[] {
        { "Acid 303", "tone", 0.95f }, { "Acid 303", "resonance", 0.85f }, { "Acid 303", "ampRelease", 140.0f },
        { "Sub Drone", "octave", -2.0f }, { "Sub Drone", "ampAttack", 200.0f }, { "Sub Drone", "glide", 0.0f },
        { "Cinematic Sub Hit", "output", 1.5f }, { "Dub Wob", "output", -0.5f }, { "Funk Pick", "cutoff", 900.0f },
    };

    for (const auto& row : rows)
    {
        // A new processor for each row keeps values set by one preset from satisfying the check on
        // the next.
        LO1AudioProcessor processor;
        processor.presetManager.loadPreset (row.preset);
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), row.preset);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), row.value, 0.01f) << row.preset << " " << row.id;
    }
}

TEST_F (LO1Presets, UserPresetsSaveLoadAndDeleteInsideTheirFolder)
{
    const auto folder = home().getChildFile (".config/LO-1/Presets");
    LO1AudioProcessor processor;
    EXPECT_FALSE (folder.exists()) << "listing creates no folder";

    PresetBar bar (processor.presetManager);
    juce::StringArray shown;
    // Replaces the real dialog: it records the title and answers 1 at once, so saving and deleting
    // run to completion without a window or a user.
    bar.showMessageBox = [&shown] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
    {
        shown.add (options.getTitle());
        if (onResult != nullptr)
            onResult (1);
    };

    set (processor, "cutoff", 777.0f);
    // One ordinary name, three that contain path separators or parent references, and one that
    // belongs to a factory preset. The last must be refused with the "Reserved Name" box and leave
    // no file.
    for (const auto* name : { "My Bass", "../../escape", "a/b\\c", "..", "Acid 303" })
        bar.saveAs (name);

    EXPECT_TRUE (shown.contains ("Reserved Name")) << shown.joinIntoString (", ");
    EXPECT_TRUE (folder.getChildFile ("My Bass.lo1preset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Acid 303.lo1preset").exists());
    // Looks only at files lying directly in .config/LO-1, where a name that climbed one level
    // would end up.
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 0);
    EXPECT_FALSE (home().getChildFile (".config/escape.lo1preset").exists());
    // The names with separators may be saved under some altered name or not at all; the rule is
    // that any preset file found in the whole home tree sits directly in the preset folder.
    for (const auto& file : home().findChildFiles (juce::File::findFiles, true, "*.lo1preset"))
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();

    // Moves the cutoff away from the saved value, so reading 777 after the load can only come from
    // the file.
    set (processor, "cutoff", 100.0f);
    processor.presetManager.loadPreset ("My Bass");
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("cutoff")->load(), 777.0f, 0.5f);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "My Bass");

    // A fresh instance lists the saved preset; deleting removes the file.
    LO1AudioProcessor second;
    EXPECT_TRUE (second.presetManager.userPresetNames.contains ("My Bass"));
    bar.deleteUserPreset ("My Bass");
    EXPECT_FALSE (folder.getChildFile ("My Bass.lo1preset").exists());
    EXPECT_FALSE (processor.presetManager.userPresetNames.contains ("My Bass"));
}

TEST_F (LO1Presets, AUserFileOfAnotherPlugInIsNotInstalled)
{
    const auto folder = home().getChildFile (".config/LO-1/Presets");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The two files fail at different stages: the first is well-formed XML with another plug-in's
    // root tag, the second cannot be parsed at all.
    ASSERT_TRUE (folder.getChildFile ("Foreign.lo1preset").replaceWithText (R"(<OV1State cutoff="2000"/>)"));
    ASSERT_TRUE (folder.getChildFile ("Broken.lo1preset").replaceWithText ("<<LO1State cutoff="));

    LO1AudioProcessor processor;
    const auto before = processor.apvts.copyState().toXmlString();
    processor.presetManager.loadPreset ("Foreign");
    processor.presetManager.loadPreset ("Broken");
    // Comparing the whole state as text catches a change to any parameter, not just the cutoff
    // named in the files.
    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
}
