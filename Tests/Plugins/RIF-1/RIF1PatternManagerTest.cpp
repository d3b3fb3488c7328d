/*
 * Runs the pattern library against real files in the test's home folder and checks both ends of
 * each operation: the step values in the ArpEngine and the XML on disk. A PatternManager is built
 * on an engine it reads from and writes into, so an edit is made on the engine and then announced
 * with markDirty(), after which a pause, a flush() or a switch of pattern saves it. Tests that
 * need existing patterns write the files before they construct the manager. The cases cover
 * defaults, clamping, naming, delayed saving, hostile names, damaged files and failed writes.
 */
#include "RIF1AudioProcessor.h"
#include "RIF1TestFolders.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using RIF1::ArpEngine;
using RIF1::PatternManager;

namespace
{
    // Puts name and attributes into the path and the XML as they are, so a test can store values
    // the library itself would not write. The caller supplies the quotes around each attribute
    // value.
    void writePatternFile (const juce::File& home, const juce::String& name, const juce::String& attributes)
    {
        const auto folder = patternFolder (home);
        folder.createDirectory();
        folder.getChildFile (name + ".rif1pattern").replaceWithText ("<?xml version=\"1.0\"?>\n<RIF1Pattern " + attributes + "/>\n");
    }

    // Parses the file afresh, past the manager, so a check sees what was really saved. The result
    // is null when the file is missing or is not well-formed XML.
    std::unique_ptr<juce::XmlElement> readPatternFile (const juce::File& home, const juce::String& name)
    {
        return juce::parseXML (patternFolder (home).getChildFile (name + ".rif1pattern"));
    }

    // Both lists have sixteen entries although the default pattern plays eight steps: a file
    // stores the values of all sixteen steps, whatever numSteps says.
    const juce::String defaultVels = "0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800";
    const juce::String defaultRatchets = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
}

class RIF1Patterns : public TemporaryHomeTest {};

TEST_F (RIF1Patterns, FirstUseWritesTheDefaultPattern)
{
    ArpEngine engine;
    PatternManager library (engine);
    EXPECT_FALSE (patternFolder (home()).exists()) << "construction only reads";
    EXPECT_EQ (library.currentPattern, "Default");

    library.ensureLibrary();
    const auto xml = readPatternFile (home(), "Default");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("RIF1Pattern"));
    EXPECT_EQ (xml->getStringAttribute ("name"), "Default");
    EXPECT_EQ (xml->getIntAttribute ("numSteps"), 8);
    EXPECT_EQ (xml->getStringAttribute ("on"), "1111111111111111");
    EXPECT_EQ (xml->getStringAttribute ("vels"), defaultVels);
    EXPECT_EQ (xml->getStringAttribute ("ratchets"), defaultRatchets);
    EXPECT_EQ (library.patternNames, juce::StringArray ("Default"));
    EXPECT_EQ (engine.numSteps.load(), 8);
}

// Loads one hand-written file per case and compares the whole engine, so a value that leaks into
// the wrong step shows up as well as one that is clamped wrongly.
TEST_F (RIF1Patterns, ReadsFilesWithClampsAndDefaults)
{
    struct ReadCase
    {
        const char* what;
        const char* attributes;
        int numSteps;
        const char* on;                  ///< first steps' on states, the rest must be off
        std::vector<float> vels;         ///< first steps, the rest 0.8
        std::vector<int> ratchets;       ///< first steps, the rest 1
    };

    // A missing attribute and a bad one differ: without numSteps the length is 8, but "lots"
    // counts as 0 and is raised to 1. In "2,0,,0.333" the 2 drops to 1.0, while the 0 and the
    // blank entry both rise to 0.05. Entries that are nan or infinite take the default 0.8,
    // whereas the finite 1e308 is clamped to 1.0. Ratchets stay within 1 to 4, so "9,0,x,3" gives
    // 4, 1, 1, 3. Without an "on" attribute every step is off.
    const ReadCase cases[] {
        { "steps 0 reads 1",      "numSteps=\"0\" on=\"1111111111111111\"", 1, "1111111111111111", {}, {} },
        { "steps 40 reads 16",    "numSteps=\"40\" on=\"1\"", 16, "1", {}, {} },
        { "steps not a number",   "numSteps=\"lots\"", 1, "", {}, {} },
        { "no steps at all",      "on=\"01\"", 8, "01", {}, {} },
        { "short vels",           "vels=\"0.5\"", 8, "", { 0.5f }, {} },
        { "vels out of range",    "vels=\"2,0,,0.333\"", 8, "", { 1.0f, 0.05f, 0.05f, 0.333f }, {} },
        { "ratchets clamped",     "ratchets=\"9,0,x,3\"", 8, "", {}, { 4, 1, 1, 3 } },
        { "vels not finite",      "vels=\"nan,inf,-inf,1e308,-1e308\"", 8, "", { 0.8f, 0.8f, 0.8f, 1.0f, 0.05f }, {} },
        { "ratchets with blanks", "ratchets=\" 2,-3,4x\"", 8, "", {}, { 2, 1, 4 } },
    };

    for (const auto& testCase : cases)
    {
        // Each case overwrites the same file and gets a new engine and manager, so no value from
        // the case before can make a check pass.
        writePatternFile (home(), "Case", testCase.attributes);
        ArpEngine engine;
        PatternManager library (engine);
        ASSERT_TRUE (library.loadPatternFromDisk ("Case")) << testCase.what;

        EXPECT_EQ (engine.numSteps.load(), testCase.numSteps) << testCase.what;
        const juce::String on (testCase.on);
        for (int i = 0; i < 16; ++i)
        {
            const auto& step = engine.steps[(size_t) i];
            // The length test comes first, so a step past the end of the expected text is expected
            // to be off.
            EXPECT_EQ (step.isOn(), i < on.length() && on[i] == '1') << testCase.what << ", step " << i;
            EXPECT_FLOAT_EQ (step.velocity(), i < (int) testCase.vels.size() ? testCase.vels[(size_t) i] : 0.8f) << testCase.what << ", step " << i;
            EXPECT_EQ (step.ratchetCount(), i < (int) testCase.ratchets.size() ? testCase.ratchets[(size_t) i] : 1) << testCase.what << ", step " << i;
        }
    }
}

TEST_F (RIF1Patterns, UniqueNameNumbersTakenNames)
{
    // These names are on disk before the manager is constructed and ensureLibrary() is not called,
    // so uniqueName() has to know them without it.
    for (const auto* name : { "Bass", "Bass 1", "Lead" })
        writePatternFile (home(), name, "numSteps=\"4\"");
    ArpEngine engine;
    PatternManager library (engine);

    // "Bass" and "Bass 1" are both taken, so the count moves on to 2. A free name such as "Pad"
    // comes back without a number.
    EXPECT_EQ (library.uniqueName ("Bass"), "Bass 2");
    EXPECT_EQ (library.uniqueName ("Pad"), "Pad");
    EXPECT_EQ (library.uniqueName ("Lead"), "Lead 1");

    // The copy takes its name by the same numbering and becomes the current pattern.
    library.duplicatePattern ("Bass");
    EXPECT_EQ (library.currentPattern, "Bass 2");
    EXPECT_TRUE (library.patternNames.contains ("Bass 2"));
    EXPECT_EQ (readPatternFile (home(), "Bass")->getIntAttribute ("numSteps"), 4) << "the existing pattern is never replaced";
}

// Shows that each markDirty() starts the wait again. The third check comes about 900 ms after the
// first edit and still finds the old file; the last one comes about 650 ms after the third edit
// and finds all three changes. The pause must therefore be longer than 300 ms and shorter than 650
// ms, so a change to it has to keep to these numbers or adapt them.
TEST_F (RIF1Patterns, EditsAreSavedOnceAfterThePause)
{
    ArpEngine engine;
    PatternManager library (engine);
    library.ensureLibrary();
    const auto file = patternFolder (home()).getChildFile ("Default.rif1pattern");

    for (int edit = 0; edit < 3; ++edit)
    {
        engine.steps[(size_t) edit].set (false, 0.8f, 1);
        library.markDirty();
        wirebank::test::runMessageLoopFor (300);
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("on"), "1111111111111111") << "not yet written after edit " << edit;
    }

    wirebank::test::runMessageLoopFor (350);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("on"), "0001111111111111");
    EXPECT_FALSE (library.dirty);
}

// The engine holds one pattern at a time, so loading "Other" replaces the steps that carry the
// unsaved edit. It has to reach Default's file before the load, or it would be lost.
TEST_F (RIF1Patterns, SwitchingPatternsWritesThePendingEditFirst)
{
    writePatternFile (home(), "Other", "numSteps=\"3\" on=\"111\"");
    ArpEngine engine;
    PatternManager library (engine);
    library.ensureLibrary();

    engine.steps[0].set (true, 0.25f, 2);
    library.markDirty();
    library.loadPatternByIndex (library.patternNames.indexOf ("Other"));

    EXPECT_EQ (library.currentPattern, "Other");
    EXPECT_EQ (engine.numSteps.load(), 3);
    EXPECT_TRUE (readPatternFile (home(), "Default")->getStringAttribute ("vels").startsWith ("0.250,"));
    EXPECT_TRUE (readPatternFile (home(), "Default")->getStringAttribute ("ratchets").startsWith ("2,"));

    // One below the first index and one past the last: both are ignored and the current pattern
    // stays.
    library.loadPatternByIndex (-1);
    library.loadPatternByIndex (library.patternNames.size());
    EXPECT_EQ (library.currentPattern, "Other");
}

TEST_F (RIF1Patterns, EnsureAndLoadTrimsAndPrefersTheLibrarysFile)
{
    writePatternFile (home(), "Lead", "numSteps=\"5\"");
    ArpEngine engine;
    PatternManager library (engine);

    juce::ValueTree offered ("RIF1Pattern");
    offered.setProperty ("numSteps", 12, nullptr);
    // The trimmed name matches the existing file, so its 5 steps are used and the offered tree's
    // 12 are not.
    library.ensureAndLoad ("  Lead ", offered);
    EXPECT_EQ (library.currentPattern, "Lead");
    EXPECT_EQ (engine.numSteps.load(), 5) << "the library's file wins";

    // No file has this name, so the offered tree supplies the pattern, which goes into the engine
    // and is also written to disk.
    library.ensureAndLoad ("Fresh", offered);
    EXPECT_EQ (engine.numSteps.load(), 12);
    EXPECT_EQ (readPatternFile (home(), "Fresh")->getIntAttribute ("numSteps"), 12);

    // A name of blanks is empty once trimmed and stands for Default; with no usable tree offered,
    // the length is the standard 8.
    library.ensureAndLoad ("   ", {});
    EXPECT_EQ (library.currentPattern, "Default");
    EXPECT_EQ (engine.numSteps.load(), 8);
}

TEST_F (RIF1Patterns, HostileNamesStayInsideTheFolder)
{
    ArpEngine engine;
    PatternManager library (engine);

    juce::ValueTree offered ("RIF1Pattern");
    offered.setProperty ("numSteps", 3, nullptr);
    // Four kinds of bad name: one that climbs out of the folder, an absolute path, one of dots
    // only and one with a line break. Each must still end up as a file directly in the pattern
    // folder.
    for (const auto* hostile : { "../../escape", "/tmp/absolute", "..", "a\nb" })
    {
        library.ensureAndLoad (hostile, offered);
        EXPECT_TRUE (library.fileFor (library.currentPattern).existsAsFile()) << hostile;
        EXPECT_EQ (library.fileFor (library.currentPattern).getParentDirectory(), patternFolder (home())) << hostile;
    }

    EXPECT_FALSE (home().getChildFile ("escape.rif1pattern").exists());
    EXPECT_FALSE (home().getChildFile (".config/escape.rif1pattern").exists());
    EXPECT_FALSE (juce::File ("/tmp/absolute.rif1pattern").exists());
    for (const auto& name : library.patternNames)
        EXPECT_FALSE (name.containsAnyOf ("/\\\n")) << name;

    // A delete whose name climbs out of the folder must leave the list with four entries, as many
    // as the loop above loaded names.
    library.deletePattern ("../../../.bashrc");
    EXPECT_EQ (library.patternNames.size(), 4);
}

TEST_F (RIF1Patterns, ADamagedFileIsLeftIntactAndNeverWrittenOver)
{
    // The text breaks off inside an attribute value, so it cannot be parsed.
    const juce::String damaged ("<RIF1Pattern numSteps=\"4\" on=\"11");
    patternFolder (home()).createDirectory();
    const auto damagedFile = patternFolder (home()).getChildFile ("Broken.rif1pattern");
    damagedFile.replaceWithText (damaged);
    // This file has no "on" attribute, so the leading "0" found at the end of the test can only
    // come from the flush.
    writePatternFile (home(), "Default", "numSteps=\"6\"");

    ArpEngine engine;
    PatternManager library (engine);
    EXPECT_FALSE (library.loadPatternFromDisk ("Broken"));
    EXPECT_EQ (library.currentPattern, "Default");

    // A file of this name exists but cannot be read. The manager must stay on Default, because if
    // it made "Broken" current, the edit below would be saved over the damaged text.
    library.ensureAndLoad ("Broken", {});
    engine.steps[0].set (false, 0.5f, 1);
    library.markDirty();
    library.flush();
    EXPECT_EQ (damagedFile.loadFileAsString(), damaged);
    EXPECT_EQ (library.currentPattern, "Default");
    EXPECT_TRUE (readPatternFile (home(), "Default")->getStringAttribute ("on").startsWith ("0"));
}

TEST_F (RIF1Patterns, AFailedWriteKeepsTheEditWaiting)
{
    ArpEngine engine;
    PatternManager library (engine);
    library.ensureLibrary();
    // A folder in the file's place makes every write fail, also for root.
    const auto file = patternFolder (home()).getChildFile ("Default.rif1pattern");
    ASSERT_TRUE (file.deleteFile());
    // Creating a child also creates its parent, so the pattern's path is now a folder with
    // something in it.
    ASSERT_TRUE (file.getChildFile ("occupied").create().wasOk());

    engine.steps[0].set (false, 0.8f, 1);
    library.markDirty();
    library.flush();
    EXPECT_TRUE (library.dirty) << "the edit is not in the file";

    // With the folder gone, the second flush() succeeds without another markDirty(): the flag left
    // set by the failed write is what makes it try again.
    ASSERT_TRUE (file.deleteRecursively());
    library.flush();
    EXPECT_FALSE (library.dirty);
    EXPECT_TRUE (readPatternFile (home(), "Default")->getStringAttribute ("on").startsWith ("0"));
}

TEST_F (RIF1Patterns, DeletingTheLastPatternRecreatesDefault)
{
    ArpEngine engine;
    PatternManager library (engine);
    library.ensureLibrary();
    // These changes are not marked dirty. They are here so that the checks below can tell a real
    // reset from an engine that was left alone.
    engine.steps[3].set (false, 0.2f, 4);
    engine.numSteps = 5;

    int listChanges = 0, patternChanges = 0;
    // Hooked up after ensureLibrary(), so only the calls made by the delete are counted: one for
    // the list and one for the pattern, though the delete also creates a new Default.
    library.onPatternListChanged = [&] { ++listChanges; };
    library.onPatternChanged = [&] { ++patternChanges; };
    library.deletePattern ("Default");

    EXPECT_EQ (library.patternNames, juce::StringArray ("Default"));
    EXPECT_EQ (library.currentPattern, "Default");
    EXPECT_EQ (engine.numSteps.load(), 8);
    EXPECT_TRUE (engine.steps[3].isOn());
    EXPECT_EQ (readPatternFile (home(), "Default")->getStringAttribute ("on"), "1111111111111111");
    EXPECT_EQ (listChanges, 1);
    EXPECT_EQ (patternChanges, 1);
}
