/*
 * Runs the preset manager of a real processor against real files and checks three things together:
 * what is on disk, what the parameters hold and which events listeners receive. Tests either let
 * ensurePresetList() write the factory files or place their own files and call rescanPresets(),
 * which writes none. Parameter changes reach the manager's modified flag through the parameter
 * tree's timer, so a test that checks the flag or its event waits for the tree first.
 */
#include "EK1AudioProcessor.h"

#include "Support/MessageLoop.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace wirebank::test;

// EK-1's preset files and the preset row's actions, on real files in a temporary home.
namespace
{
    /** The parameter tree takes changed values on its own timer. */
    void letTheTreeCatchUp()
    {
        wirebank::test::runMessageLoopFor (250);
    }

    // Keeps both kinds of callback as text in one list, so a single comparison covers which events
    // came, how often and in what order. Tests remove it before they end, because the manager
    // outlives the local recorder.
    struct Recorder : PresetManager::Listener
    {
        void presetListChanged() override { events.add ("list"); }
        void currentPresetChanged (const juce::String& name) override { events.add ("current " + name); }
        juce::StringArray events;
    };

    const juce::StringArray factoryNamesInOrder { "Ambient Hall", "Cosmic Drift", "Dotted Eighths", "Init",
                                                  "Pingpong Dream", "Slap-Back", "Tape Saturated", "Velvet Quarter" };
}

class EK1Presets : public TemporaryHomeTest
{
protected:
    juce::File folder() const { return home().getChildFile (".config/EK-1/Presets"); }
    juce::File fileOf (const juce::String& name) const { return folder().getChildFile (name + ".ek1preset"); }

    EK1AudioProcessor processor;
    // Bound to the processor's manager, so it must be declared after the processor.
    PresetManager& presets = *processor.presetManager;
};

TEST_F (EK1Presets, FactoryFilesAreWrittenWhenTheListIsFirstNeededAndNeverOverwritten)
{
    EXPECT_FALSE (folder().exists());
    presets.ensurePresetList();
    EXPECT_EQ (presets.getPresetNames(), factoryNamesInOrder);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 8);

    // The user's own Init survives; a deleted factory file comes back with the next instance.
    fileOf ("Init").replaceWithText ("<EK1><PARAM id=\"mix\" value=\"0.9\"/></EK1>");
    fileOf ("Slap-Back").deleteFile();
    const auto untouched = fileOf ("Cosmic Drift");
    // An old date makes a rewrite visible, since writing the file would move its time forward. The
    // stamp is read back because the file system may store it less precisely.
    untouched.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const auto stamp = untouched.getLastModificationTime();

    presets.ensurePresetList();
    EXPECT_FALSE (fileOf ("Slap-Back").exists()) << "written once per instance";

    // A second instance shares the folder and fills in just what is missing: Slap-Back returns,
    // while Cosmic Drift keeps its date and Init its edited text.
    EK1AudioProcessor second;
    second.presetManager->ensurePresetList();
    EXPECT_TRUE (fileOf ("Slap-Back").existsAsFile());
    EXPECT_EQ (untouched.getLastModificationTime(), stamp);
    EXPECT_EQ (fileOf ("Init").loadFileAsString(), "<EK1><PARAM id=\"mix\" value=\"0.9\"/></EK1>");
}

TEST_F (EK1Presets, FactoryPresetsLoadTheirValuesAndInitIsTheDefaults)
{
    presets.ensurePresetList();
    for (const auto& factory : PresetManager::factoryPresets())
    {
        ASSERT_TRUE (presets.loadPreset (factory.name)) << factory.name;
        EXPECT_EQ (factory.values.size(), 18u);
        for (const auto& [parameterId, value] : factory.values)
            EXPECT_NEAR (plainValue (processor, parameterId.toRawUTF8()), value, 1.0e-4f) << factory.name << " " << parameterId;
    }

    ASSERT_TRUE (presets.loadPreset ("Init"));
    for (auto* parameter : processor.getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f)
            << parameter->getName (64);
}

TEST_F (EK1Presets, TheListIsInNaturalOrderOfEveryFileWithTheExtension)
{
    folder().createDirectory();
    // The names cover the order and the filter. Numbers compare by value and case is ignored, so
    // a1, A2, a10. The extension matches in capitals too, and only the last one is dropped, giving
    // "Lead.old". The text file, the .bak file and the folder created below must not appear.
    for (const auto* name : { "A2.ek1preset", "a10.ek1preset", "a1.ek1preset", "Lead.old.ek1preset", "Loud.EK1PRESET",
                              "notes.txt", "x.ek1preset.bak" })
        folder().getChildFile (name).replaceWithText ("<EK1/>");
    folder().getChildFile ("Sub.ek1preset").createDirectory();

    presets.rescanPresets();
    EXPECT_EQ (presets.getPresetNames(), juce::StringArray ({ "a1", "A2", "a10", "Lead.old", "Loud" }));
}

TEST_F (EK1Presets, SavingCleansTheNameAndMakesItCurrent)
{
    presets.ensurePresetList();
    Recorder recorder;
    presets.addListener (&recorder);
    setPlain (processor, "timeL", 999.0f);
    letTheTreeCatchUp();
    ASSERT_TRUE (presets.isModified());
    // The change above has already sent its own event; clearing leaves only those of the save.
    recorder.events.clear();

    ASSERT_TRUE (presets.savePreset (" Dub Echo?"));
    EXPECT_TRUE (fileOf ("Dub Echo").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Dub Echo");
    EXPECT_FALSE (presets.isModified());
    // The list event comes first, so a listener can have the new entry before it is told that the
    // entry is current.
    EXPECT_EQ (recorder.events, juce::StringArray ({ "list", "current Dub Echo" }));
    EXPECT_TRUE (presets.getPresetNames().contains ("Dub Echo"));

    // Only characters a file name cannot hold: nothing written, nothing changed.
    const auto filesBefore = folder().getNumberOfChildFiles (juce::File::findFiles);
    EXPECT_FALSE (presets.savePreset (" ?*:<> "));
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
    EXPECT_EQ (presets.getCurrentPresetName(), "Dub Echo");

    // Moving the value away first shows that 999 comes from the file.
    setPlain (processor, "timeL", 10.0f);
    ASSERT_TRUE (presets.loadPreset ("Dub Echo"));
    EXPECT_FLOAT_EQ (plainValue (processor, "timeL"), 999.0f);
    presets.removeListener (&recorder);
}

TEST_F (EK1Presets, BrokenOrForeignFilesChangeNothing)
{
    presets.ensurePresetList();
    ASSERT_TRUE (presets.loadPreset ("Slap-Back"));
    fileOf ("Broken").replaceWithText ("<EK1><PARAM id=");
    fileOf ("Empty").create();
    fileOf ("Foreign").replaceWithText ("<PARAMETERS><PARAM id=\"timeL\" value=\"5.0\"/></PARAMETERS>");
    home().getChildFile (".config/EK-1/Outside.ek1preset").replaceWithText ("<EK1><PARAM id=\"timeL\" value=\"5.0\"/></EK1>");
    presets.rescanPresets();

    // Slap-Back holds 95 ms and the planted files 5 ms, so a wrong load would show in timeL.
    // "Foreign" is valid XML under another root tag. "../Outside" has loadable content one folder
    // up, so it has to be refused because of its name.
    for (const auto* name : { "Broken", "Empty", "Foreign", "Missing", "../Outside", "" })
    {
        EXPECT_FALSE (presets.loadPreset (name)) << name;
        EXPECT_FLOAT_EQ (plainValue (processor, "timeL"), 95.0f) << name;
        EXPECT_EQ (presets.getCurrentPresetName(), "Slap-Back") << name;
        EXPECT_FALSE (presets.isModified()) << name;
    }
}

TEST_F (EK1Presets, TheFirstChangeAfterALoadMarksThePresetModifiedOnce)
{
    presets.ensurePresetList();
    Recorder recorder;
    presets.addListener (&recorder);

    ASSERT_TRUE (presets.loadPreset ("Ambient Hall"));
    EXPECT_FALSE (presets.isModified()) << "the load's own replacement is no change";
    setPlain (processor, "mix", 0.1f);
    letTheTreeCatchUp();
    setPlain (processor, "mix", 0.2f);
    setPlain (processor, "drive", 0.7f);
    letTheTreeCatchUp();
    EXPECT_TRUE (presets.isModified());
    // The first event is the load and the second the step to modified. The later mix and drive
    // changes find the preset already modified and send nothing.
    EXPECT_EQ (recorder.events, juce::StringArray ({ "current Ambient Hall", "current Ambient Hall" }));
    presets.removeListener (&recorder);
}

TEST_F (EK1Presets, DeletingTheCurrentPresetLeavesInitModified)
{
    presets.ensurePresetList();
    ASSERT_TRUE (presets.savePreset ("Gone"));
    const auto timeBefore = plainValue (processor, "timeL");
    Recorder recorder;
    presets.addListener (&recorder);

    ASSERT_TRUE (presets.deletePreset ("Gone"));
    EXPECT_FALSE (fileOf ("Gone").exists());
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_TRUE (presets.isModified());
    EXPECT_FALSE (presets.getPresetNames().contains ("Gone"));
    EXPECT_FLOAT_EQ (plainValue (processor, "timeL"), timeBefore);
    // The name falls back to Init before the list is announced. Init's values are not reported as
    // loaded: the parameters stay as they were and the preset counts as modified.
    EXPECT_EQ (recorder.events, juce::StringArray ({ "current Init", "list" }));

    // Another preset's deletion keeps the current one; a missing file deletes nothing.
    recorder.events.clear();
    ASSERT_TRUE (presets.deletePreset ("Slap-Back"));
    EXPECT_EQ (recorder.events, juce::StringArray ({ "list" }));
    EXPECT_FALSE (presets.deletePreset ("Slap-Back"));
    presets.removeListener (&recorder);
}

TEST_F (EK1Presets, PresetRowActionsStepWrapAndAskForANameForInit)
{
    folder().createDirectory();
    for (const auto* name : { "A", "B", "C" })
        fileOf (name).replaceWithText ("<EK1><PARAM id=\"timeL\" value=\"100.0\"/></EK1>");
    presets.rescanPresets();   // the factory files are not written: the row works on what is there

    struct Step { const char* startAt; bool forward; const char* expected; };
    const Step steps[] {
        { "A", true, "B" }, { "C", true, "A" }, { "A", false, "C" }, { "B", false, "A" },
        { "Elsewhere", true, "B" }, { "Elsewhere", false, "C" },
    };
    for (const auto& step : steps)
    {
        // Deleting the file directly, not through deletePreset(), keeps "Elsewhere" as the current
        // name while the list holds only A, B and C. The expected steps treat such a name like the
        // first entry: forward gives B, and backward wraps round to C.
        if (juce::String (step.startAt) == "Elsewhere")
        {
            ASSERT_TRUE (presets.savePreset ("Elsewhere"));
            ASSERT_TRUE (fileOf ("Elsewhere").deleteFile());
            presets.rescanPresets();
        }
        else
        {
            ASSERT_TRUE (presets.loadPreset (step.startAt));
        }
        EXPECT_TRUE (step.forward ? presets.loadNext() : presets.loadPrevious());
        EXPECT_EQ (presets.getCurrentPresetName(), step.expected) << step.startAt << (step.forward ? " >" : " <");
    }

    // Item IDs are list positions counted from 1, so with three names 0 and 4 are out of range.
    EXPECT_TRUE (presets.loadByItemId (3));
    EXPECT_EQ (presets.getCurrentPresetName(), "C");
    EXPECT_FALSE (presets.loadByItemId (0));
    EXPECT_FALSE (presets.loadByItemId (4));

    // "Save" overwrites the current preset's file, but never one named Init.
    setPlain (processor, "timeL", 321.0f);
    // There is no wait for the tree's timer here: the save itself must pick up the value just set,
    // or the file would miss 321.
    EXPECT_TRUE (presets.saveCurrent());
    EXPECT_TRUE (fileOf ("C").loadFileAsString().contains ("321"));
    ASSERT_TRUE (presets.deletePreset ("C"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    // Refusing to save under Init is what leads the editor's Save button to ask for a name.
    EXPECT_FALSE (presets.saveCurrent());
    EXPECT_FALSE (fileOf ("Init").exists());
}
