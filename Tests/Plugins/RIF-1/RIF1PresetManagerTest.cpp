/*
 * Checks the presets through a whole RIF1AudioProcessor, because loading one touches three parts:
 * the engine's settings, the current pattern in the pattern manager and the preset manager's own
 * current name. A preset names a pattern and may carry a copy of it, but a pattern file already in
 * the library wins over that copy. User presets are files that the tests write by hand and then
 * announce with rescanUserPresets(), or that saveUserPreset() creates. Callbacks that capture a
 * test's local variables are cleared before the test ends.
 */
#include "RIF1AudioProcessor.h"
#include "RIF1TestFolders.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using RIF1::PresetManager;

namespace
{
    juce::File presetFolder (const juce::File& home)  { return home.getChildFile (".config/RIF-1/Presets"); }
    // Takes the complete XML text, valid or not, and uses name as it is. Tests that write files
    // this way call rescanUserPresets() before they load or list them.
    void writePresetFile (const juce::File& home, const juce::String& name, const juce::String& xml)
    {
        presetFolder (home).createDirectory();
        presetFolder (home).getChildFile (name + ".rif1preset").replaceWithText (xml);
    }

    // The tables below fill this struct by position, so the order of the members matters: swapping
    // two of the same type, such as rate and octaves, would still compile and silently change what
    // is tested.
    struct Settings
    {
        bool enabled; int rate, octaves, direction; float gate, swing; bool hold;
    };

    // Reads the settings one by one, so the copy is consistent only as long as nothing else
    // changes the engine meanwhile.
    Settings settingsOf (const RIF1::ArpEngine& engine)
    {
        return { engine.enabled.load(), engine.rate.load(), engine.octaves.load(), engine.direction.load(),
                 engine.gate.load(), engine.swing.load(), engine.hold.load() };
    }

    // Gives the same sixteen characters as the "on" attribute of a pattern file, so one expected
    // string serves for both the engine and the disk.
    juce::String onText (const RIF1::ArpEngine& engine)
    {
        juce::String text;
        for (const auto& step : engine.steps)
            text << (step.isOn() ? "1" : "0");
        return text;
    }
}

class RIF1Presets : public TemporaryHomeTest
{
protected:
    // Creates the Default pattern, which Init uses, before each test.
    void SetUp() override { processor.patternManager.ensureLibrary(); }

    // Must stay above the two references: members are initialised in the order of their
    // declaration, and both refer to parts of this processor.
    RIF1AudioProcessor processor;
    PresetManager& presets = processor.presetManager;
    RIF1::ArpEngine& engine = processor.engine;
};

TEST_F (RIF1Presets, ListsInitAndTheEightFactoryPresetsInOrder)
{
    EXPECT_EQ (presets.getFactoryPresetNames(),
               juce::StringArray ({ "Init", "Classic Up", "Trance Gate", "Swung Octaves", "Cascade", "Ratchet Pulse",
                                    "Wide Converge", "Bouncing Triplets", "Held Chord Stab" }));
    EXPECT_EQ (presets.currentPreset, "Init");
    EXPECT_EQ (presets.getCurrentIndex(), 0);
    EXPECT_TRUE (presets.isFactoryPreset ("Cascade"));
    // Factory names are matched with their exact case. This is what lets a user save a preset
    // called "init" beside the factory's "Init".
    EXPECT_FALSE (presets.isFactoryPreset ("cascade"));
}

TEST_F (RIF1Presets, FactoryLoadsSetTheRecordAndWriteTheirPatterns)
{
    struct FactoryCase { const char* name; Settings settings; int numSteps; const char* on; const char* ratchets; };
    // Steps beyond numSteps are off with a ratchet of 1. "Ratchet Pulse" plays 8 steps, so its
    // text is 10111011 followed by eight zeros, and its ratchets 1,3,1,2,1,3,1,2 are followed by
    // eight ones.
    const FactoryCase cases[] {
        { "Classic Up",        { true, 6, 2, 0, 0.70f, 0.0f, false },  8,  "1111111100000000", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Trance Gate",       { true, 6, 1, 0, 0.45f, 0.0f, true },   16, "1011101110111011", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Swung Octaves",     { true, 4, 2, 2, 0.80f, 0.55f, false }, 8,  "1111111100000000", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Cascade",           { true, 6, 3, 1, 0.65f, 0.0f, false },  12, "1111111111110000", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Ratchet Pulse",     { true, 6, 2, 0, 0.55f, 0.20f, false }, 8,  "1011101100000000", "1,3,1,2,1,3,1,2,1,1,1,1,1,1,1,1" },
        { "Wide Converge",     { true, 6, 4, 4, 0.60f, 0.0f, false },  16, "1111111111111111", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Bouncing Triplets", { true, 5, 2, 3, 0.50f, 0.0f, false },  12, "1101101101100000", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
        { "Held Chord Stab",   { true, 1, 1, 8, 0.85f, 0.0f, true },   4,  "1010000000000000", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" },
    };

    for (const auto& testCase : cases)
    {
        // Every row expects enabled to be true, so it is switched off first to prove that the load
        // sets it.
        engine.enabled = false;
        int loaded = 0, applied = 0;
        // The callbacks capture counters that live for one pass only, so each pass installs new
        // ones. Each must fire exactly once per load, even though a load changes both settings and
        // pattern.
        presets.onPresetLoaded = [&] { ++loaded; };
        presets.onStateApplied = [&] { ++applied; };
        presets.loadPreset (testCase.name);

        const auto s = settingsOf (engine);
        EXPECT_EQ (s.enabled, testCase.settings.enabled) << testCase.name;
        EXPECT_EQ (s.rate, testCase.settings.rate) << testCase.name;
        EXPECT_EQ (s.octaves, testCase.settings.octaves) << testCase.name;
        EXPECT_EQ (s.direction, testCase.settings.direction) << testCase.name;
        // Compared exactly: the gate and the swing must reach the engine as the very floats
        // written in the table, without a detour that rounds them.
        EXPECT_EQ (s.gate, testCase.settings.gate) << testCase.name;
        EXPECT_EQ (s.swing, testCase.settings.swing) << testCase.name;
        EXPECT_EQ (s.hold, testCase.settings.hold) << testCase.name;
        EXPECT_EQ (engine.numSteps.load(), testCase.numSteps) << testCase.name;
        EXPECT_EQ (onText (engine), testCase.on) << testCase.name;
        EXPECT_EQ (processor.patternManager.currentPattern, testCase.name);
        EXPECT_EQ (presets.currentPreset, testCase.name);
        EXPECT_EQ (loaded, 1) << testCase.name;
        EXPECT_EQ (applied, 1) << testCase.name;

        // The pattern must be in the library's folder as well, not just in the engine.
        const auto xml = juce::parseXML (patternFolder (home()).getChildFile (juce::String (testCase.name) + ".rif1pattern"));
        ASSERT_NE (xml, nullptr) << testCase.name;
        EXPECT_EQ (xml->getStringAttribute ("on"), testCase.on) << testCase.name;
        EXPECT_EQ (xml->getStringAttribute ("ratchets"), testCase.ratchets) << testCase.name;
        EXPECT_TRUE (xml->getStringAttribute ("vels").startsWith ("0.800,0.800,")) << testCase.name;
    }
    // The processor outlives the loop, so callbacks that refer to its local counters must not stay
    // behind.
    presets.onPresetLoaded = nullptr;
    presets.onStateApplied = nullptr;
}

TEST_F (RIF1Presets, TheLibrarysEditedPatternWinsOverTheRecord)
{
    presets.loadPreset ("Classic Up");
    // Two kinds of change: the step belongs to the pattern and is marked dirty, while rate and
    // octaves below belong to the preset and are not saved anywhere.
    engine.steps[0].set (false, 0.8f, 1);
    processor.patternManager.markDirty();
    engine.rate = 2;
    engine.octaves = 4;

    // Going to Init switches the pattern to Default, which first writes the waiting edit. On the
    // way back, step 0 therefore comes from the file and is off, while rate and octaves return to
    // the record's 6 and 2.
    presets.loadPreset ("Init");
    EXPECT_TRUE (engine.steps[0].isOn()) << "Init uses Default";
    presets.loadPreset ("Classic Up");
    EXPECT_FALSE (engine.steps[0].isOn()) << "the user's edit of the pattern stays";
    EXPECT_EQ (engine.rate.load(), 6);
    EXPECT_EQ (engine.octaves.load(), 2);
}

TEST_F (RIF1Presets, UserPresetFilesAreClampedAndDefaulted)
{
    // Every number here is out of range and moves to the nearest limit: rate -3 becomes 0, octaves
    // 9 becomes 4, direction 12 becomes 8, gate 3 becomes 1 and swing -1 becomes 0.
    writePresetFile (home(), "Wild", "<RIF1Preset enabled=\"0\" rate=\"-3\" octaves=\"9\" direction=\"12\" gate=\"3\" swing=\"-1\" hold=\"1\">"
                                     "<RIF1Pattern numSteps=\"3\" on=\"101\"/></RIF1Preset>");
    writePresetFile (home(), "Thin", "<RIF1Preset gate=\"0.01\" swing=\"0.9\"/>");
    presets.rescanUserPresets();

    presets.loadPreset ("Wild");
    auto s = settingsOf (engine);
    EXPECT_FALSE (s.enabled);
    EXPECT_EQ (s.rate, 0);
    EXPECT_EQ (s.octaves, 4);
    EXPECT_EQ (s.direction, 8);
    EXPECT_EQ (s.gate, 1.0f);
    EXPECT_EQ (s.swing, 0.0f);
    EXPECT_TRUE (s.hold);
    EXPECT_EQ (processor.patternManager.currentPattern, "Default") << "no patternName: Default";
    EXPECT_EQ (engine.numSteps.load(), 8) << "the library's Default wins over the carried copy";
    EXPECT_EQ (presets.currentPreset, "Wild");

    // Loaded straight after "Wild", so enabled, rate and octaves, which this file leaves out, must
    // go to their defaults and not keep the 0, 0 and 4 set before.
    presets.loadPreset ("Thin");
    s = settingsOf (engine);
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.rate, 6);
    EXPECT_EQ (s.octaves, 1);
    EXPECT_EQ (s.gate, 0.05f);
    EXPECT_EQ (s.swing, 0.7f);
    EXPECT_EQ (presets.currentPreset, "Thin");
}

TEST_F (RIF1Presets, UserPresetsAreListedInNaturalOrder)
{
    // Numbers are compared by value and case is ignored, so 2, 3 and 10 follow each other whether
    // the name starts with "Bass" or "bass".
    for (const auto* name : { "Bass 10", "bass 3", "Bass 2", "Arp" })
        writePresetFile (home(), name, "<RIF1Preset/>");
    // Neither of these may be listed: one has the wrong extension, the other has the right one but
    // is a folder.
    presetFolder (home()).getChildFile ("NotAPreset.xml").replaceWithText ("<RIF1Preset/>");
    presetFolder (home()).getChildFile ("Folder.rif1preset").createDirectory();
    presets.rescanUserPresets();

    EXPECT_EQ (presets.userPresets, juce::StringArray ({ "Arp", "Bass 2", "bass 3", "Bass 10" }));
    // The nine factory names take the indices 0 to 8 and the user's follow, so 9 + 3 is the fourth
    // user preset. Index 13 is one past the end and is ignored.
    presets.loadPresetByIndex (9 + 3);
    EXPECT_EQ (presets.currentPreset, "Bass 10");
    EXPECT_EQ (presets.getCurrentIndex(), 12);
    presets.loadPresetByIndex (13);
    EXPECT_EQ (presets.currentPreset, "Bass 10");
}

TEST_F (RIF1Presets, SavingRefusesFactoryNamesAndConfinesTheFile)
{
    // A value to recognise the saved preset by when it is read back below.
    engine.rate = 3;
    EXPECT_FALSE (presets.saveUserPreset ("Classic Up"));
    EXPECT_FALSE (presets.saveUserPreset ("   "));
    EXPECT_FALSE (presetFolder (home()).getChildFile ("Classic Up.rif1preset").exists());

    // The blanks are trimmed, and the name that is left differs from the factory's "Init" in its
    // case, so it is accepted.
    EXPECT_TRUE (presets.saveUserPreset ("  init "));
    EXPECT_EQ (presets.currentPreset, "init");
    EXPECT_TRUE (presets.userPresets.contains ("init"));

    // The save succeeds, but each slash becomes an underscore, so the name can no longer climb out
    // of the preset folder.
    EXPECT_TRUE (presets.saveUserPreset ("../../../evil"));
    EXPECT_FALSE (home().getChildFile ("evil.rif1preset").exists());
    EXPECT_TRUE (presetFolder (home()).getChildFile (".._.._.._evil.rif1preset").existsAsFile());

    const auto xml = juce::parseXML (presetFolder (home()).getChildFile ("init.rif1preset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("rate"), 3);
    EXPECT_NE (xml->getChildByName ("RIF1Pattern"), nullptr);

    // Changed after the save, so the 3 can only come back from the file.
    engine.rate = 0;
    presets.loadPreset ("init");
    EXPECT_EQ (engine.rate.load(), 3);
}

TEST_F (RIF1Presets, DeletingTheUserPresetInUseFallsBackToInitByName)
{
    engine.octaves = 3;
    presets.saveUserPreset ("Pad");
    // A factory preset cannot be deleted, and the call says so by returning false.
    EXPECT_FALSE (presets.deleteUserPreset ("Cascade"));
    EXPECT_TRUE (presets.deleteUserPreset ("Pad"));

    EXPECT_FALSE (presetFolder (home()).getChildFile ("Pad.rif1preset").exists());
    EXPECT_TRUE (presets.userPresets.isEmpty());
    // Only the name falls back to Init. Init itself is not loaded, which would set the octaves to
    // 1.
    EXPECT_EQ (presets.currentPreset, "Init");
    EXPECT_EQ (engine.octaves.load(), 3) << "the engine keeps the deleted preset's settings";
}

TEST_F (RIF1Presets, UnreadablePresetsChangeNothing)
{
    writePresetFile (home(), "Garbage", "not xml at all <<<");
    writePresetFile (home(), "Foreign", "<SomethingElse rate=\"1\"/>");
    presets.rescanUserPresets();
    // Sets a known starting point with 2 octaves, so that the reset to 1 further down can be seen.
    presets.loadPreset ("Classic Up");

    int loaded = 0;
    presets.onPresetLoaded = [&] { ++loaded; };
    // One file cannot be parsed and the other does not exist. Either way the load stops before it
    // changes the name or calls back.
    presets.loadPreset ("Garbage");
    presets.loadPreset ("Missing");
    EXPECT_EQ (presets.currentPreset, "Classic Up");
    EXPECT_EQ (loaded, 0);

    // This file does parse, so the load goes through: the name is taken over, but the settings
    // come out as Init's.
    presets.loadPreset ("Foreign");
    EXPECT_EQ (engine.octaves.load(), 1) << "a foreign root resets to Init";
    EXPECT_EQ (presets.currentPreset, "Foreign");
    presets.onPresetLoaded = nullptr;
}
