/*
 * Runs the preset manager against a real processor's parameters and a temporary home folder.
 * Indices 0 to 9 are the factory presets and user files follow from 10 in name order, so a test
 * that writes files first and then builds a manager knows which index each file gets. A recorder
 * logs the listener calls in order, which shows who was told as well as what changed. Refused
 * loads, saves and deletions are checked for leaving parameters, files or listeners untouched.
 */
#include <gtest/gtest.h>

#include "PresetManager.h"
#include "SW1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/SignalMeasures.h"

using SignalMeasures::setParameter;

class SW1Presets : public TemporaryHomeTest
{
protected:
    juce::File folder() const { return home().getChildFile (".config/SW-1/Presets"); }
    // Creates the folder when needed, because opening the presets does not. A failed ASSERT_TRUE
    // leaves this helper but not the test that called it.
    void writeFile (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (folder().createDirectory().wasOk());
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText (text));
    }
    // The plain value, such as 555 Hz, not the normalised 0 to 1.
    float valueOf (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // GoogleTest builds a new fixture for each test, so the parameters start at their defaults
    // every time.
    SW1AudioProcessor processor;

    // Keeps both kinds of call in one list, so that their order can be compared too. A test
    // removes it from the manager before it goes out of scope, as the manager would otherwise be
    // left with a dangling pointer.
    struct Recorder : PresetManager::Listener
    {
        void presetListChanged() override { calls.add ("list"); }
        void currentPresetChanged (const juce::String& name) override { calls.add ("current " + name); }
        juce::StringArray calls;
    };
};

TEST_F (SW1Presets, ListsTenFactoryPresetsThenUserFilesByName)
{
    PresetManager empty (processor.apvts);
    EXPECT_FALSE (folder().exists()) << "opening the presets creates no folder";
    EXPECT_EQ (empty.getAllPresetNames().size(), 10);
    EXPECT_EQ (empty.getAllPresetNames()[0], "[F]  Init");
    EXPECT_EQ (empty.getAllPresetNames()[9], "[F]  Disco Bass");

    const auto state = processor.apvts.copyState().createXml()->toString();
    for (const auto* name : { "beta.swpreset", "Alpha.swpreset", "gamma.swpreset", "alpha.swpreset", "other.xml" })
        writeFile (name, state);
    // A directory with the right extension must not pass for a preset.
    ASSERT_TRUE (folder().getChildFile ("folder.swpreset").createDirectory().wasOk());

    PresetManager manager (processor.apvts);
    const auto names = manager.getAllPresetNames();
    // Ten factory presets and four files: "other.xml" has the wrong extension and
    // "folder.swpreset" is no file. Where the file system ignores case, the two spellings of
    // "alpha" would be one file and the count 13.
    ASSERT_EQ (names.size(), 14);
    // Case is ignored in the order; both spellings of "alpha" are separate files here.
    EXPECT_EQ (names[10], "Alpha");
    // Names that differ in case alone still need a fixed order: the capital comes first.
    EXPECT_EQ (names[11], "alpha");
    EXPECT_EQ (names[12], "beta");
    EXPECT_EQ (names[13], "gamma");
}

TEST_F (SW1Presets, LoadsFactoryAndUserPresetsAndIgnoresIndicesOutside)
{
    PresetManager manager (processor.apvts);
    Recorder recorder;
    manager.addListener (&recorder);

    manager.loadByIndex (6);   // "Vintage Drums": its LFO rate of 0 is clamped
    EXPECT_NEAR (valueOf ("lfoRate"), 0.02f, 1.0e-4f);
    EXPECT_EQ (valueOf ("slope"), 0.0f);
    EXPECT_NEAR (valueOf ("drive"), 9.0f, 0.01f);
    EXPECT_EQ (manager.getCurrentIndex(), 6);
    // The "[F]  " mark belongs to the list entries and is not part of the current name.
    EXPECT_EQ (manager.getCurrentName(), "Vintage Drums");
    EXPECT_EQ (recorder.calls, juce::StringArray { "current Vintage Drums" });

    // With no user files, 10 is the first index past the end, and -1 is the value that stands for
    // no preset.
    for (const auto index : { -1, 10, 11 })
        manager.loadByIndex (index);
    EXPECT_EQ (manager.getCurrentIndex(), 6);
    EXPECT_EQ (recorder.calls.size(), 1);
    manager.removeListener (&recorder);
}

TEST_F (SW1Presets, UserFilesOfAnotherPlugInChangeNothing)
{
    // 777 serves as a mark that is easy to find in the saved text. It is replaced with 555 there,
    // so a cutoff of 555 after loading can only have come from the file.
    setParameter (processor.apvts, "cutoff", 777.0f);
    const auto lower = processor.apvts.copyState().createXml()->toString().replace ("<SW1>", "<sw1>").replace ("</SW1>", "</sw1>")
                           .replace ("777", "555");
    // The letters in front fix the order: these files get the indices 10, 11 and 12. The first
    // differs in the case of its root tag, the second is well-formed XML with a foreign root, and
    // the third does not parse.
    writeFile ("a-lower.swpreset", lower);
    writeFile ("b-foreign.swpreset", "<PARAM id=\"cutoff\" value=\"1234\"/>");
    writeFile ("c-broken.swpreset", "<SW1><PARAM id=");

    PresetManager manager (processor.apvts);
    Recorder recorder;
    manager.addListener (&recorder);

    manager.loadByIndex (10);
    EXPECT_NEAR (valueOf ("cutoff"), 555.0f, 0.01f);
    EXPECT_EQ (manager.getCurrentName(), "a-lower");

    // Neither sound nor current preset moves, and nobody is told.
    for (const auto index : { 11, 12 })
    {
        manager.loadByIndex (index);
        EXPECT_NEAR (valueOf ("cutoff"), 555.0f, 0.01f) << index;
        EXPECT_EQ (manager.getCurrentIndex(), 10) << index;
    }
    // The single call comes from loading "a-lower".
    EXPECT_EQ (recorder.calls.size(), 1);
    manager.removeListener (&recorder);
}

TEST_F (SW1Presets, SavesUnderCleanNamesAndOverwritesOnlyWhenAsked)
{
    PresetManager manager (processor.apvts);
    Recorder recorder;
    manager.addListener (&recorder);

    setParameter (processor.apvts, "resonance", 0.61f);
    // The colon and the slash are dropped, not replaced, and the returned file shows the name
    // really used. False means that an existing file must be left alone.
    const auto written = manager.saveAs ("My:Preset/1", false);
    EXPECT_EQ (written, folder().getChildFile ("MyPreset1.swpreset"));
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (manager.getCurrentName(), "MyPreset1");
    EXPECT_EQ (manager.getCurrentIndex(), 10);
    EXPECT_FALSE (manager.isCurrentFactory());
    // The list is announced before the current preset, so a listener can refill its entries first
    // and then find the new name among them.
    EXPECT_EQ (recorder.calls, (juce::StringArray { "list", "current MyPreset1" }));

    // The file is a whole SW-1 state: it loads back to the same values.
    const auto xml = juce::XmlDocument::parse (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SW1");
    // One child for each of the processor's 13 parameters.
    EXPECT_EQ (xml->getNumChildElements(), 13);
    // Moves the value away from 0.61, so that finding it again proves that the file was read.
    setParameter (processor.apvts, "resonance", 0.1f);
    manager.loadByIndex (10);
    EXPECT_NEAR (valueOf ("resonance"), 0.61f, 1.0e-4f);

    const auto before = written.loadFileAsString();
    setParameter (processor.apvts, "resonance", 0.2f);
    recorder.calls.clear();
    // An empty juce::File reports the refusal. The file keeps its text and no listener is called.
    EXPECT_EQ (manager.saveAs ("MyPreset1", false), juce::File());
    EXPECT_EQ (written.loadFileAsString(), before);
    EXPECT_TRUE (recorder.calls.isEmpty());

    EXPECT_EQ (manager.saveAs ("MyPreset1", true), written);
    EXPECT_NE (written.loadFileAsString(), before);
    EXPECT_EQ (recorder.calls, (juce::StringArray { "list", "current MyPreset1" }));

    // A name of blanks leaves nothing to save under, and permission to overwrite makes no
    // difference. The count below shows that no nameless file was written.
    for (const auto overwrite : { false, true })
        EXPECT_EQ (manager.saveAs ("   ", overwrite), juce::File());
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 1);
    manager.removeListener (&recorder);
}

TEST_F (SW1Presets, DeletesTheFileItWasGivenOnly)
{
    const auto state = processor.apvts.copyState().createXml()->toString();
    writeFile ("One.swpreset", state);
    writeFile ("Two.swpreset", state);
    PresetManager manager (processor.apvts);
    // "One" has index 10 and "Two" 11. The deletions below name a file and not an index, because
    // an index shifts as soon as an earlier file goes.
    manager.loadByIndex (11);   // "Two"
    ASSERT_EQ (manager.getCurrentName(), "Two");

    // "One" is deleted while "Two" is current: "Two" stays current, at its new index.
    EXPECT_TRUE (manager.deleteUserPreset (folder().getChildFile ("One.swpreset")));
    EXPECT_FALSE (folder().getChildFile ("One.swpreset").exists());
    EXPECT_TRUE (folder().getChildFile ("Two.swpreset").exists());
    EXPECT_EQ (manager.getUserFiles().size(), 1);
    EXPECT_EQ (manager.getCurrentIndex(), 10);
    EXPECT_EQ (manager.getCurrentName(), "Two");

    // A file no longer in the list deletes nothing.
    EXPECT_FALSE (manager.deleteUserPreset (folder().getChildFile ("One.swpreset")));

    EXPECT_TRUE (manager.deleteUserPreset (folder().getChildFile ("Two.swpreset")));
    // Deleting the current preset selects no neighbour: the index becomes -1 and the name empty.
    EXPECT_EQ (manager.getCurrentIndex(), -1);
    EXPECT_EQ (manager.getCurrentName(), "");
}
