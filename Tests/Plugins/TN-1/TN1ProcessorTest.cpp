/*
 * Tests the TN-1 processor without an editor: its parameters and bus layouts, its saved state, the
 * hand-over of parameters to the engine, and its factory and user presets. Parameters live in the
 * value tree, and processing a block takes them into the pitch shifter, so tests that look at the
 * engine run an empty block first. State is compared as whole memory blocks, which also catches a
 * change in a parameter that no test names.
 */
#include <gtest/gtest.h>

#include "TN1AudioProcessor.h"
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

    float valueOf (TN1AudioProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // Lets the processor take over its parameters without rendering a sample.
    void runEmptyBlock (juce::AudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 0);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
}

class TN1Processor : public TemporaryHomeTest
{
protected:
    juce::File folder() const { return home().getChildFile (".config/TN-1/Presets"); }
};

TEST_F (TN1Processor, ShowsItsParametersLayoutsAndTail)
{
    TN1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "TN-1");
    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.acceptsMidi());

    juce::StringArray names;
    for (auto* parameter : processor.getParameters())
        names.add (parameter->getName (32));
    EXPECT_EQ (names, (juce::StringArray { "Pitch", "Fine", "Mix", "Feedback", "Formant", "Width", "Drive",
                                           "Low Cut", "High Cut", "Quality", "Character" }));
    EXPECT_EQ (processor.apvts.getParameter ("pitch")->getLabel(), "st");
    EXPECT_EQ (processor.apvts.getParameter ("fine")->getLabel(), "ct");
    // The skews put 200 Hz and 5000 Hz at mid travel.
    EXPECT_NEAR (processor.apvts.getParameterRange ("lowcut").convertFrom0to1 (0.5f), 200.0f, 0.5f);
    EXPECT_NEAR (processor.apvts.getParameterRange ("highcut").convertFrom0to1 (0.5f), 5000.0f, 1.0f);

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // Input and output must match and be mono or stereo: mono to stereo fails on the first rule,
    // 5.1 to 5.1 on the second.
    for (const auto& [in, out, accepted] : { std::tuple { mono, mono, true }, std::tuple { stereo, stereo, true },
                                             std::tuple { mono, stereo, false }, std::tuple { stereo, mono, false },
                                             std::tuple { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted) << in.getDescription() << " " << out.getDescription();
    }
}

TEST_F (TN1Processor, StateSurvivesPrepareBothWays)
{
    TN1AudioProcessor source;
    EXPECT_EQ (source.apvts.copyState().getType().toString(), "PARAMETERS");
    // The values mix whole, fractional, negative and choice parameters, so a loss in any of these
    // forms would show after the round trip.
    setParameter (source.apvts, "pitch", -7.0f);
    setParameter (source.apvts, "fine", 12.5f);
    setParameter (source.apvts, "character", 2.0f);
    setParameter (source.apvts, "highcut", 6000.0f);
    const auto state = stateOf (source);

    // A host that prepares after saving keeps what it saved ...
    source.prepareToPlay (48000.0, 64);
    EXPECT_EQ (stateOf (source), state);

    // ... and one that restores before preparing keeps what it restored.
    TN1AudioProcessor restored;
    // Restored before prepareToPlay(), the order in which preparing could overwrite the loaded
    // values with defaults.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    restored.prepareToPlay (44100.0, 512);
    // The engine fields checked below are read after this block, which passes the restored
    // parameters on.
    runEmptyBlock (restored);
    EXPECT_EQ (stateOf (restored), state);
    EXPECT_EQ (valueOf (restored, "pitch"), -7.0f);
    EXPECT_EQ (restored.pitchShifter.character, 2) << "a choice of 2.0 reaches the engine as \"Wide\"";
    EXPECT_NEAR (restored.pitchShifter.fine, 12.5f, 1.0e-4f);
    EXPECT_EQ (restored.presetManager.currentPresetName, "Default");
}

TEST_F (TN1Processor, RefusesForeignAndDamagedStates)
{
    TN1AudioProcessor source;
    // A pitch of 12 makes the source differ from the target, so a state that was wrongly accepted
    // would change the target.
    setParameter (source.apvts, "pitch", 12.0f);
    auto xml = source.apvts.copyState().createXml();

    TN1AudioProcessor target;
    const auto before = stateOf (target);

    // The values stay valid and only the tag is foreign, so the refusal has to come from the tag.
    xml->setTagName ("SW1");
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (*xml, foreign);
    target.setStateInformation (foreign.getData(), (int) foreign.getSize());
    // This is the header of JUCE's binary XML with a length of zero. The size is passed by hand
    // because the literal contains null bytes.
    target.setStateInformation ("VC2!\x00\x00\x00\x00", 8);
    // Well-formed XML with the right tag, but without the binary header that JUCE puts before it.
    target.setStateInformation ("<PARAMETERS/>", 13);
    target.setStateInformation (nullptr, 0);
    // One comparison covers the four attempts, since none of them may change anything.
    EXPECT_EQ (stateOf (target), before);

    // The tag is compared without regard to case, and the state keeps its own type.
    xml->setTagName ("parameters");
    juce::MemoryBlock lowerCase;
    juce::AudioProcessor::copyXmlToBinary (*xml, lowerCase);
    target.setStateInformation (lowerCase.getData(), (int) lowerCase.getSize());
    EXPECT_EQ (valueOf (target, "pitch"), 12.0f);
    EXPECT_EQ (target.apvts.state.getType().toString(), "PARAMETERS");
}

TEST_F (TN1Processor, AnEmptyBlockStillTakesChangedParametersIntoTheEngine)
{
    TN1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // Set after prepareToPlay(), so the engine can learn of the changes only from the empty block.
    setParameter (processor.apvts, "pitch", 5.0f);
    setParameter (processor.apvts, "quality", 0.0f);
    setParameter (processor.apvts, "character", 1.0f);
    runEmptyBlock (processor);
    EXPECT_EQ (processor.pitchShifter.pitch, 5.0f);
    // 0.0275 x 44100 = 1212.75, rounded to 1213 samples.
    EXPECT_EQ (processor.pitchShifter.windowSamples.load(), 1213) << "27.5 ms of Tight at 44.1 kHz";
}

TEST_F (TN1Processor, BuildsTwentyFiveFactoryPresetsOnceWithDefaultCurrent)
{
    TN1AudioProcessor processor;
    auto& presets = processor.presetManager;
    // Stops on a wrong count, because the lines below read fixed places in the list.
    ASSERT_EQ (presets.factoryPresets.size(), 25u);
    EXPECT_EQ (presets.factoryPresets.front().name, "Default");
    EXPECT_EQ (presets.factoryPresets[13].name, "Crystal Cascade");
    EXPECT_EQ (presets.factoryPresets.back().name, "Glass Bells");
    EXPECT_EQ (presets.currentPresetName, "Default");
    EXPECT_TRUE (presets.currentIsFactory);

    // Every preset sets all eleven parameters within their ranges; "Default" is the defaults.
    for (const auto& preset : presets.factoryPresets)
    {
        EXPECT_TRUE (preset.isFactory);
        // A preset that left out a parameter would keep the value of whichever preset came before
        // it.
        EXPECT_EQ (preset.values.size(), 11u) << preset.name;
        for (const auto& [id, value] : preset.values)
        {
            const auto range = processor.apvts.getParameterRange (id);
            EXPECT_TRUE (value >= range.start && value <= range.end) << preset.name << " " << id;
        }
        EXPECT_LE (preset.values.at ("feedback"), 0.78f);
    }
    // getDefaultValue() is normalised, so it is converted back to real units before it is compared
    // with the preset's value.
    for (const auto& [id, value] : presets.factoryPresets.front().values)
        EXPECT_NEAR (processor.apvts.getParameter (id)->convertFrom0to1 (processor.apvts.getParameter (id)->getDefaultValue()), value, 1.0e-4f) << id;

    // Preparing keeps the list, the current preset and every parameter.
    ASSERT_TRUE (presets.selectPresetByName ("Monster Voice"));
    EXPECT_EQ (valueOf (processor, "fine"), -25.0f);
    EXPECT_EQ (valueOf (processor, "character"), 0.0f);
    processor.prepareToPlay (44100.0, 512);
    // Prepared twice, at different rates, since a host may do so at any time. A list built while
    // preparing would grow to more than 25 here.
    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (presets.factoryPresets.size(), 25u);
    EXPECT_EQ (presets.currentPresetName, "Monster Voice");
    EXPECT_EQ (valueOf (processor, "pitch"), -12.0f);

    ASSERT_TRUE (presets.selectPresetByName ("Two Octaves Up"));
    EXPECT_EQ (valueOf (processor, "pitch"), 24.0f);
    EXPECT_EQ (valueOf (processor, "character"), 4.0f);

    // Coming from a preset far from the defaults, this shows that "Default" really sets the
    // parameters back.
    ASSERT_TRUE (presets.selectPresetByName ("Default"));
    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (32);
}

TEST_F (TN1Processor, UserPresetsAreReadFromTheFolderAndSavedAsTN1PresetFiles)
{
    TN1AudioProcessor processor;
    EXPECT_TRUE (processor.presetManager.userPresets.empty());
    EXPECT_FALSE (folder().exists()) << "a missing folder lists nothing and is not created";

    setParameter (processor.apvts, "pitch", 3.0f);
    setParameter (processor.apvts, "lowcut", 150.0f);
    // The name is trimmed before it is used, both for the file and for the name stored inside it.
    ASSERT_TRUE (processor.presetManager.saveUserPreset ("  My Third  ").wasOk());
    const auto xml = juce::XmlDocument::parse (folder().getChildFile ("My Third.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TN1Preset");
    EXPECT_EQ (xml->getStringAttribute ("name"), "My Third");
    // The name and the eleven parameters make twelve attributes. Values are stored in real units,
    // so a pitch of 3 semitones reads 3.0.
    EXPECT_EQ (xml->getNumAttributes(), 12);
    EXPECT_EQ (xml->getDoubleAttribute ("pitch"), 3.0);
    EXPECT_EQ (xml->getDoubleAttribute ("lowcut"), 150.0);

    // A new instance reads it back (and skips files of another plug-in).
    ASSERT_TRUE (folder().getChildFile ("other.xml").replaceWithText ("<SW1 name=\"x\" pitch=\"1\"/>"));
    // The folder is read during construction, so both files have to be there before this line.
    TN1AudioProcessor another;
    // The foreign file has a name and a pitch as well; its tag is what keeps it out of the list.
    ASSERT_EQ (another.presetManager.userPresets.size(), 1u);
    EXPECT_EQ (another.presetManager.userPresets[0].name, "My Third");
    EXPECT_EQ (another.presetManager.userPresets[0].values.at ("pitch"), 3.0f);
}
