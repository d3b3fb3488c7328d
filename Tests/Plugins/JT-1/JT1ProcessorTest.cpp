/*
 * Tests the processor and its preset manager directly, without an editor or a host. States are
 * compared as whole memory blocks, so a change to any stored value shows. Preset tests work on
 * real files in the user's documents folder, which the fixture's helpers locate and fill. The
 * manager reads that folder when a processor is constructed, so files must be written before the
 * processor under test is created.
 */
#include <gtest/gtest.h>

#include "JT1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/SignalMeasures.h"

using SignalMeasures::setParameter;

namespace
{
    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    float valueOf (JT1AudioProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
}

class JT1Processor : public TemporaryHomeTest
{
protected:
    juce::File folder() const { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("JT-1/Presets"); }
    // A failed ASSERT returns only from this helper, not from the calling test, which goes on with
    // the failure recorded.
    void writeFile (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (folder().createDirectory().wasOk());
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText (text));
    }
};

TEST_F (JT1Processor, ShowsItsParametersProgramsAndTail)
{
    JT1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "JT-1");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.1);
    // The host is offered no dedicated bypass parameter; "bypass" is one of the twelve ordinary
    // ones.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getParameters().size(), 12);
    EXPECT_EQ (valueOf (processor, "stages"), 1.0f);
    EXPECT_EQ (processor.apvts.getParameter ("gain")->getName (16), "Output");
    EXPECT_EQ (processor.apvts.getParameter ("tone")->getLabel(), "Hz");

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // Input and output must have the same channel set: mono to mono and stereo to stereo pass, and
    // the mixed pairs are refused.
    for (const auto& [in, out, accepted] : { std::tuple { mono, mono, true }, std::tuple { stereo, stereo, true },
                                             std::tuple { mono, stereo, false }, std::tuple { stereo, mono, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted);
    }
}

TEST_F (JT1Processor, StateSurvivesPrepareAndRefusesForeignTrees)
{
    JT1AudioProcessor source;
    setParameter (source.apvts, "feedback", -40.0f);
    setParameter (source.apvts, "mode", 2.0f);
    const auto state = stateOf (source);
    // Preparing at another rate and block size must leave the stored state identical, byte for
    // byte.
    source.prepareToPlay (48000.0, 64);
    EXPECT_EQ (stateOf (source), state);

    JT1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (valueOf (restored, "feedback"), -40.0f, 1.0e-3f);
    EXPECT_EQ (valueOf (restored, "mode"), 2.0f);

    // Another plug-in's tree with the same parameter names changes nothing.
    auto xml = source.apvts.copyState().createXml();
    // Only the root tag changes, so the parameters inside are still valid for this processor. The
    // refusal therefore has to come from checking the tag.
    xml->setTagName ("SW1");
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (*xml, foreign);
    JT1AudioProcessor untouched;
    const auto before = stateOf (untouched);
    untouched.setStateInformation (foreign.getData(), (int) foreign.getSize());
    // The length is given explicitly because the data contains zero bytes: four letters and four
    // zeros, with no XML after them.
    untouched.setStateInformation ("VC2!\x00\x00\x00\x00", 8);
    EXPECT_EQ (stateOf (untouched), before);
}

TEST_F (JT1Processor, ListsTwelveFactoryPresetsThenJT1FilesInPathOrder)
{
    JT1AudioProcessor source;
    const auto state = source.apvts.copyState().createXml()->toString();
    writeFile ("Bravo.preset", state);
    writeFile ("alpha.preset", state);
    writeFile ("Init Flanger.preset", state);
    // Only the last extension is removed, so this one is listed as "double.preset". The foreign
    // root, the malformed XML and the .xml file below are all left out of the list.
    writeFile ("double.preset.preset", state);
    writeFile ("foreign.preset", "<SW1><PARAM id=\"mix\" value=\"0\"/></SW1>");
    writeFile ("broken.preset", "<JT1><PARAM");
    writeFile ("other.xml", state);

    JT1AudioProcessor processor;
    juce::StringArray names;
    for (const auto& preset : processor.presetManager.presets)
        names.add (preset->name);
    // Twelve factory entries come first, then four files. Case is ignored in the order, so "alpha"
    // precedes "Bravo". A file sharing a factory name is kept as a separate entry.
    EXPECT_EQ (names, (juce::StringArray { "Init Flanger", "Jet Stream", "Tape Through-Zero", "Subtle Shimmer", "Metal Sweep",
                                           "Init Phaser 6-stage", "Vintage 4-stage", "Slow & Wide", "Twelve Stage Lush", "Liquid Funk",
                                           "Hybrid Cinematic", "Hybrid Glass", "alpha", "Bravo", "double.preset", "Init Flanger" }));
    EXPECT_EQ (processor.presetManager.currentIndex, 0);

    // Every factory preset turns the bypass off; "Metal Sweep" alone lowers the output.
    setParameter (processor.apvts, "bypass", 1.0f);
    // Indices start at 0, so 4 is the fifth preset, "Metal Sweep".
    processor.presetManager.loadPreset (4);
    EXPECT_EQ (valueOf (processor, "bypass"), 0.0f);
    EXPECT_NEAR (valueOf (processor, "gain"), -1.0f, 1.0e-4f);
    EXPECT_EQ (valueOf (processor, "lfoShape"), 1.0f);
    EXPECT_EQ (processor.presetManager.currentIndex, 4);

    // An index past the end is ignored, and the current preset stays as it was.
    processor.presetManager.loadPreset (99);
    EXPECT_EQ (processor.presetManager.currentIndex, 4);
}

TEST_F (JT1Processor, SavesCleanNamesCreatingTheFolderAndDeletesTheNamedFile)
{
    JT1AudioProcessor processor;
    auto& manager = processor.presetManager;
    EXPECT_FALSE (folder().exists());

    // Nothing usable is left of this name once illegal characters and spaces are removed, so
    // saving fails.
    EXPECT_EQ (manager.saveUserPreset (" :/ ").getErrorMessage(), "Please enter a valid name.");
    setParameter (processor.apvts, "rate", 3.0f);
    // The colon is dropped from the name, and the saved preset becomes the current one.
    ASSERT_TRUE (manager.saveUserPreset ("Lead: Wide").wasOk());
    EXPECT_TRUE (folder().getChildFile ("Lead Wide.preset").existsAsFile());
    EXPECT_EQ (manager.presets[(size_t) manager.currentIndex]->name, "Lead Wide");

    ASSERT_TRUE (manager.saveUserPreset ("Lead Wide").wasOk());
    ASSERT_TRUE (manager.saveUserPreset ("Zed").wasOk());
    // Twelve factory presets plus "Lead Wide" and "Zed" make 14; the second save of "Lead Wide"
    // replaced its file.
    EXPECT_EQ (manager.presets.size(), 14u) << "saving twice keeps one entry";

    // The question named "Lead Wide"; "Zed" is current when the answer comes.
    const auto named = folder().getChildFile ("Lead Wide.preset");
    ASSERT_TRUE (manager.deleteUserPreset (named).wasOk());
    EXPECT_FALSE (named.exists());
    EXPECT_TRUE (folder().getChildFile ("Zed.preset").exists());
    // Once deleted, the file no longer belongs to a listed user preset, so a repeated request gets
    // an error.
    EXPECT_EQ (manager.deleteUserPreset (named).getErrorMessage(), "Only user presets can be deleted.");

    // Deleting the last entry moves the current position onto the last factory preset.
    manager.loadPreset (12);
    ASSERT_TRUE (manager.deleteUserPreset (folder().getChildFile ("Zed.preset")).wasOk());
    EXPECT_EQ (manager.currentIndex, 11);
}
