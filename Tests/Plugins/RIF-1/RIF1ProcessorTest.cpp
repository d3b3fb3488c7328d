/*
 * Tests the processor as a host sees it: its buses and MIDI answers, prepareToPlay(), and above
 * all saving and restoring its state. A state is JUCE's binary wrapping of an XML tree that holds
 * the settings, the pattern's name, a copy of the pattern and the preset's name. Restoring one
 * passes these to the engine, the pattern manager and the preset manager, so the tests look at all
 * three and at the files in the home folder. Damaged, foreign and hostile states are put together
 * by hand.
 */
#include "RIF1AudioProcessor.h"
#include "RIF1TestFolders.h"

#include "PresetFiles.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    // Saving has a side effect that tests must reckon with: a pattern edit that is still waiting
    // is written to its file.
    juce::MemoryBlock stateOf (RIF1AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Null when the block does not have JUCE's header or its text does not parse.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    // Builds the layout that getXmlFromBinary() expects, without needing valid XML: four marker
    // bytes, the length of the text as a little-endian int, the UTF-8 text and a closing zero that
    // the length does not count. A text of 25 bytes thus gives a block of 34.
    juce::MemoryBlock blobWithXml (const juce::String& xmlText)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

}

class RIF1Processor : public TemporaryHomeTest {};

TEST_F (RIF1Processor, AnswersTheHostAsAMidiEffectWithAudioBuses)
{
    RIF1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "RIF-1");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    // JUCE treats a pure MIDI effect as having no audio buses. This plug-in handles MIDI in both
    // directions but keeps its stereo input and output, so the answer must be no.
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct LayoutCase { Set input, output; bool supported; };
    // Input and output must be the same, and either mono or stereo. A matching pair is not enough,
    // as the 5.1 row shows, and the output cannot be switched off.
    const LayoutCase layouts[] {
        { Set::mono(), Set::mono(), true }, { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& layout : layouts)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.input);
        buses.outputBuses.add (layout.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (buses), layout.supported)
            << layout.input.getDescription() << " -> " << layout.output.getDescription();
    }
}

TEST_F (RIF1Processor, ConstructionWritesNothingAndPreparingCreatesDefault)
{
    {
        RIF1AudioProcessor processor;
        // Checked before prepareToPlay(), which is the first call here that may create the pattern
        // folder.
        EXPECT_EQ (listHomeContents(), "")
            << "constructing the plug-in (as building the LV2 bundle does) leaves the home alone";
        processor.prepareToPlay (44100.0, 512);
    }

    const auto xml = juce::parseXML (patternFolder (home()).getChildFile ("Default.rif1pattern"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("numSteps"), 8);
    EXPECT_EQ (xml->getStringAttribute ("on"), "1111111111111111");
}

TEST_F (RIF1Processor, AFreshStateHoldsTheDefaultsAndInit)
{
    RIF1AudioProcessor processor;
    const auto state = stateOf (processor);
    const auto* bytes = static_cast<const char*> (state.getData());
    // The marker, the length and the closing zero take 4 + 4 + 1 = 9 bytes, so anything above that
    // means there is text.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");

    const auto xml = xmlOf (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("RIF1Preset"));
    // The arrays are compared in order, so a new, renamed or moved attribute in the state needs a
    // change here too.
    const juce::StringArray expectedAttributes { "enabled", "rate", "octaves", "direction", "gate", "swing", "hold", "patternName", "currentPreset" };
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));
    EXPECT_EQ (attributes, expectedAttributes);
    EXPECT_EQ (xml->getStringAttribute ("enabled"), "1");
    EXPECT_EQ (xml->getIntAttribute ("rate"), 6);
    EXPECT_EQ (xml->getIntAttribute ("octaves"), 1);
    // The engine keeps the gate as a float, and 0.7f is not exactly the double 0.7, so a small
    // tolerance is needed.
    EXPECT_NEAR (xml->getDoubleAttribute ("gate"), 0.7, 1.0e-6);
    EXPECT_EQ (xml->getStringAttribute ("patternName"), "Default");
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "Init");

    // The state carries the pattern itself as well as its name, so it can be restored where the
    // library has no such file.
    const auto* pattern = xml->getChildByName ("RIF1Pattern");
    ASSERT_NE (pattern, nullptr);
    EXPECT_EQ (pattern->getIntAttribute ("numSteps"), 8);
    EXPECT_EQ (pattern->getStringAttribute ("on"), "1111111111111111");
}

TEST_F (RIF1Processor, StateRoundTripsIntoAFreshInstance)
{
    RIF1AudioProcessor first;
    first.prepareToPlay (48000.0, 256);
    first.presetManager.loadPreset ("Swung Octaves");
    // The step and the hold setting are changed after the preset is loaded, so the state has to
    // record what the engine holds now and not what the preset says.
    first.engine.steps[2].set (false, 0.3f, 3);
    first.patternManager.markDirty();
    first.engine.hold = true;
    const auto state = stateOf (first);
    EXPECT_FALSE (first.patternManager.dirty) << "saving the state writes the waiting edit";
    // Step 2 was switched off, so the saved text begins with 110.
    EXPECT_FALSE (juce::parseXML (patternFolder (home()).getChildFile ("Swung Octaves.rif1pattern"))->getStringAttribute ("on").startsWith ("111"));

    // Shares the home folder with the first instance, so it finds the edited pattern in the
    // library as well as in the state.
    RIF1AudioProcessor second;
    int presetLoaded = 0;
    second.presetManager.onPresetLoaded = [&] { ++presetLoaded; };
    second.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (second.presetManager.currentPreset, "Swung Octaves");
    EXPECT_EQ (presetLoaded, 1);
    EXPECT_EQ (second.engine.rate.load(), 4);
    EXPECT_EQ (second.engine.swing.load(), 0.55f);
    EXPECT_TRUE (second.engine.hold.load());
    EXPECT_EQ (second.patternManager.currentPattern, "Swung Octaves");
    EXPECT_FALSE (second.engine.steps[2].isOn());
    EXPECT_EQ (second.engine.steps[2].ratchetCount(), 3);
    // The strictest check: saving the restored instance must give the same bytes, so nothing is
    // lost, added or rounded differently on the way.
    EXPECT_EQ (stateOf (second), state);
}

TEST_F (RIF1Processor, DamagedOrForeignBlocksChangeNothing)
{
    RIF1AudioProcessor processor;
    // Two marks that differ from the defaults, so that a restore which only resets the processor
    // would be noticed too.
    processor.engine.octaves = 3;
    processor.presetManager.currentPreset = "Mine";

    // A correct marker and a length of zero, but no text after them.
    const char eightBytes[8] { 'V', 'C', '2', '!', 0, 0, 0, 0 };
    // A well-formed block at this point; only the first byte of the copy below is changed, so the
    // marker alone must be the reason for the refusal.
    const auto wrongMagic = blobWithXml ("<RIF1Preset octaves=\"1\"/>");
    auto wrong = wrongMagic;
    static_cast<char*> (wrong.getData())[0] = 'X';
    const auto unparsable = blobWithXml ("octaves=1, not XML");

    const std::pair<const char*, juce::MemoryBlock> blocks[] {
        { "eight bytes", juce::MemoryBlock (eightBytes, 8) }, { "wrong magic", wrong },
        { "unparsable XML", unparsable }, { "nothing", {} },
        { "another plug-in's tree", blobWithXml ("<TK1State currentPreset=\"Not Mine\" octaves=\"2\"/>") },
    };
    for (const auto& [what, block] : blocks)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.engine.octaves.load(), 3) << what;
        EXPECT_EQ (processor.presetManager.currentPreset, "Mine") << what;
    }
}

TEST_F (RIF1Processor, AnEmptyPresetNameRestoresAsInit)
{
    RIF1AudioProcessor processor;
    // An empty name and a missing one must both give Init. The octaves show that the rest of the
    // state is still applied.
    for (const auto* xml : { "<RIF1Preset octaves=\"2\" currentPreset=\"\"/>", "<RIF1Preset octaves=\"2\"/>" })
    {
        processor.presetManager.currentPreset = "Something";
        const auto blob = blobWithXml (xml);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (processor.presetManager.currentPreset, "Init") << xml;
        EXPECT_EQ (processor.engine.octaves.load(), 2) << xml;
    }
}

TEST_F (RIF1Processor, HostileNamesInAStateStayInTheirFolders)
{
    RIF1AudioProcessor processor;
    const auto blob = blobWithXml ("<RIF1Preset patternName=\"../../../x\" currentPreset=\"../y\">"
                                   "<RIF1Pattern numSteps=\"5\"/></RIF1Preset>");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    // An edit and a flush force a write after the restore, to see where a file with such a name
    // really lands.
    processor.engine.steps[0].set (false, 0.8f, 1);
    processor.patternManager.markDirty();
    processor.patternManager.flush();

    // Searches the whole home folder: each file must lie directly in the pattern folder, so
    // restoring a state may not write a preset file either.
    for (const auto& file : home().findChildFiles (juce::File::findFiles, true))
        EXPECT_EQ (file.getParentDirectory(), patternFolder (home())) << file.getFullPathName();
    EXPECT_FALSE (juce::File ("/tmp/x.rif1pattern").exists());
    EXPECT_EQ (processor.engine.numSteps.load(), 5);
}

TEST_F (RIF1Processor, StateCallbacksFromAnotherThreadReachTheMessageThread)
{
    RIF1AudioProcessor processor;
    // Atomic because the callbacks could run on the host thread, which is the very case the test
    // has to be able to count.
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
    const auto record = [&]
    {
        (juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere)++;
    };
    processor.presetManager.onPresetLoaded = record;
    processor.presetManager.onStateApplied = record;
    processor.patternManager.onPatternChanged = record;

    const auto blob = blobWithXml ("<RIF1Preset patternName=\"Restored\" currentPreset=\"Restored\"/>");
    // This thread waits in join() and handles no messages meanwhile, so setStateInformation() must
    // return without waiting for the message thread. The callbacks can only arrive afterwards,
    // while the loop runs.
    std::thread host ([&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); });
    host.join();
    wirebank::test::runMessageLoopFor (100);

    EXPECT_EQ (elsewhere.load(), 0);
    // Each of the three callbacks is expected once.
    EXPECT_EQ (onMessageThread.load(), 3);
    EXPECT_EQ (processor.presetManager.currentPreset, "Restored");
}

TEST_F (RIF1Processor, PrepareWithoutASampleRateRunsAt44100)
{
    RIF1AudioProcessor processor;
    // A rate of zero must not reach the engine; 44100 takes its place.
    processor.prepareToPlay (0.0, 512);
    EXPECT_EQ (processor.engine.sampleRate, 44100.0);
}

TEST_F (RIF1Processor, AMegabytePatternNameInAStateIsCutToAFileName)
{
    RIF1AudioProcessor processor;
    auto xml = xmlOf (stateOf (processor));
    ASSERT_NE (xml, nullptr);
    // 1 << 20 is 1,048,576 characters, far beyond what a file name can hold.
    const auto longName = juce::String::repeatedString ("p", 1 << 20);
    xml->setAttribute ("patternName", longName);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    processor.setStateInformation (state.getData(), (int) state.getSize());

    const auto current = processor.patternManager.currentPattern;
    // The limit counts bytes, not characters. The next two checks make sure that the name was
    // really cut and not replaced: it is still long, and it is the beginning of the original.
    EXPECT_LE ((int) current.getNumBytesAsUTF8(), PresetFiles::maxNameBytes);
    EXPECT_GT (current.length(), 100);
    EXPECT_TRUE (longName.startsWith (current));
    EXPECT_TRUE (processor.patternManager.fileFor (current).existsAsFile()) << "the pattern is kept under the cut name";
}

TEST_F (RIF1Processor, NonFiniteSettingsInAStateTakeTheirDefaults)
{
    RIF1AudioProcessor processor;
    // The gate and the swing have exact defaults to return to, 0.7 and 0. For the rate and the
    // octaves only the permitted range is checked, so the test does not fix which value within it
    // such text gives.
    const auto state = blobWithXml ("<RIF1Preset rate=\"nan\" octaves=\"1e308\" direction=\"-inf\" gate=\"nan\" swing=\"inf\">"
                                    "<RIF1Pattern numSteps=\"nan\" vels=\"nan,inf\"/></RIF1Preset>");
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FLOAT_EQ (processor.engine.gate.load(), 0.7f);
    EXPECT_FLOAT_EQ (processor.engine.swing.load(), 0.0f);
    EXPECT_TRUE (juce::isPositiveAndBelow (processor.engine.rate.load(), 64));
    EXPECT_TRUE (processor.engine.octaves.load() >= 1 && processor.engine.octaves.load() <= 4);
    EXPECT_FLOAT_EQ (processor.engine.steps[0].velocity(), 0.8f);
    EXPECT_FLOAT_EQ (processor.engine.steps[1].velocity(), 0.8f);
}
