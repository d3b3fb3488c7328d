/*
 * Tests the QZ-1 processor without a host or an editor: how values turn into text and back, which
 * layouts it accepts, and how states and presets move its parameters. Several tests compare whole
 * states from getStateInformation, so an unwanted change to a saved value or to the preset name
 * shows as a mismatch. Restores go into a second processor, and states that must be refused go
 * into one already moved off its defaults, so a silent reset would be noticed too.
 */
#include <gtest/gtest.h>

#include "QZ1AudioProcessor.h"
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

    // Packs a tree in JUCE's binary XML form, the one getXmlFromBinary reads, so that tests can
    // hand over states the processor would not write itself.
    juce::MemoryBlock blobOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        return block;
    }

    // Gives the value in the parameter's own units, not the normalized one. The id must exist, as
    // getRawParameterValue returns null for an unknown one.
    float valueOf (QZ1AudioProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
}

class QZ1Processor : public TemporaryHomeTest {};

TEST_F (QZ1Processor, ShowsValuesAsTheKnobsReadThem)
{
    QZ1AudioProcessor processor;
    struct Case { const char* id; float value; const char* text; };
    // Tone is shown at 9 dB per unit: 0.5 reads +4.5 dB, while 0.004 would be only 0.036 dB and
    // reads Flat. The rate changes from Hz to kHz at 1000.
    const Case cases[] {
        { "drive", -12.0f, "-12.0 dB" }, { "bits", 16.0f, "16.00 bit" }, { "rate", 1000.0f, "1.00 kHz" },
        { "rate", 999.0f, "999 Hz" }, { "rate", 50000.0f, "50.00 kHz" }, { "tone", 0.004f, "Flat" },
        { "tone", 0.5f, "+4.5 dB" }, { "tone", -0.5f, "-4.5 dB" }, { "dither", 0.125f, "12 %" }, { "mix", 1.0f, "100 %" },
        { "output", 6.0f, "6.0 dB" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor.apvts.getParameter (c.id);
        // getText expects a normalized value, so the plain one is converted first.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 64), c.text) << c.id << " " << c.value;
    }
}

TEST_F (QZ1Processor, ReadsTypedValuesIntoTheRange)
{
    QZ1AudioProcessor processor;
    struct Case { const char* id; const char* text; float value; };
    // Percentages are typed as shown and stored as fractions, so 25 % becomes 0.25. A mix of 150
    // would be 1.5 and is held at the top of the range, 1.0.
    const Case cases[] {
        { "drive", "3.5 dB", 3.5f }, { "dither", "25 %", 0.25f }, { "mix", "150", 1.0f }, { "tone", "Flat", 0.0f },
        { "tone", "+4.5 dB", 1.0f }, { "rate", "2.5 kHz", 200.0f }, { "bits", "6", 6.0f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor.apvts.getParameter (c.id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, 1.0e-3f) << c.id << " " << c.text;
    }

    // The skews put 6 bits and 2000 Hz at the middle of the travel.
    EXPECT_NEAR (processor.apvts.getParameter ("bits")->convertFrom0to1 (0.5f), 6.0f, 0.01f);
    // Without a skew the middle would be (200 + 50000) / 2 = 25100 Hz.
    EXPECT_NEAR (processor.apvts.getParameter ("rate")->convertFrom0to1 (0.5f), 2000.0f, 1.0f);
}

TEST_F (QZ1Processor, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    QZ1AudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    // The 5.1 case has equal input and output and is still refused, so matching sides alone are
    // not enough.
    const Case cases[] { { mono, mono, true }, { stereo, stereo, true }, { stereo, mono, false }, { mono, stereo, false },
                         { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (QZ1Processor, FreshStateHoldsTheDefaultsAndInit)
{
    QZ1AudioProcessor processor;
    const auto state = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QZ1State");
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "Init");

    std::map<juce::String, double> values;
    for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");
    const std::map<juce::String, double> defaults { { "bits", 16 }, { "bypass", 0 }, { "dither", 0 }, { "drive", 0 },
                                                    { "mix", 1 }, { "output", 0 }, { "rate", 50000 }, { "tone", 0 } };
    // Comparing whole maps also catches a parameter that is missing, added or renamed. The
    // defaults are whole numbers, so they can be compared exactly.
    EXPECT_EQ (values, defaults);
}

TEST_F (QZ1Processor, RestoresMovedValuesAndThePresetName)
{
    QZ1AudioProcessor source;
    source.presetManager.loadPreset ("Crushed Bass");
    // Moved after the preset is loaded, so the state has to carry the values themselves and not
    // just the name of a preset to load again.
    setParameter (source.apvts, "drive", 7.5f);
    const auto state = stateOf (source);

    QZ1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (valueOf (restored, "drive"), 7.5f, 0.01f);
    EXPECT_NEAR (valueOf (restored, "bits"), 4.0f, 0.01f);
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Crushed Bass");

    // Preparing touches no parameter and no name.
    restored.prepareToPlay (48000.0, 256);
    EXPECT_EQ (stateOf (restored), state);
}

TEST_F (QZ1Processor, RestoresInitWhenTheNameIsEmptyOrMissing)
{
    // "(absent)" is a marker and is never stored: it selects the branch that removes the property,
    // while the other entry is stored as it stands.
    for (const auto* name : { "", "(absent)" })
    {
        QZ1AudioProcessor source;
        source.presetManager.loadPreset ("Telephone");
        auto tree = source.apvts.copyState();
        if (juce::String (name) == "(absent)")
            tree.removeProperty ("currentPreset", nullptr);
        else
            tree.setProperty ("currentPreset", name, nullptr);

        QZ1AudioProcessor restored;
        // Starting from another preset shows that the restore sets both things: the name falls
        // back to Init, while the 10 bits still come from the Telephone values in the tree.
        restored.presetManager.loadPreset ("Destroyed");
        const auto blob = blobOf (tree);
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Init") << name;
        EXPECT_NEAR (valueOf (restored, "bits"), 10.0f, 0.01f) << name;
    }
}

TEST_F (QZ1Processor, RefusesForeignOrDamagedState)
{
    QZ1AudioProcessor processor;
    setParameter (processor.apvts, "bits", 5.0f);
    const auto before = stateOf (processor);

    // A well-formed state under another root tag. Its 12 bits differ from the 5 set above, so
    // applying it would show.
    juce::ValueTree foreign ("DY1State");
    foreign.setProperty ("currentPreset", "Other", nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "bits", nullptr).setProperty ("value", 12.0f, nullptr);
    foreign.appendChild (param, nullptr);
    const auto foreignBlob = blobOf (foreign);

    // The length is given explicitly because the literal contains null bytes, at which a search
    // for its end would stop.
    const juce::MemoryBlock garbage ("VC2!\x05\x00\x00\x00<abc", 12);
    for (const auto* blob : { &foreignBlob, &garbage })
    {
        processor.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_EQ (stateOf (processor), before);
    }
    // A null pointer with size 0 has to leave the processor unchanged as well.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (QZ1Processor, OffersElevenFactoryPresetsThatLeaveBypassAlone)
{
    QZ1AudioProcessor processor;
    const juce::StringArray expected { "Init", "Subtle Glue", "Vintage Warmth", "Lo-Fi Tape", "Crunchy Drums", "Aliased Air",
                                       "Telephone", "Retro Synth", "8-Bit Hero", "Crushed Bass", "Destroyed" };
    // The comparison goes item by item, so the order of the presets is checked along with their
    // names.
    EXPECT_EQ (processor.presetManager.getCombinedNames(), expected);

    // Switched on before the load, so a preset that reset the bypass would be noticed.
    setParameter (processor.apvts, "bypass", 1.0f);
    processor.presetManager.loadPreset ("Destroyed");
    EXPECT_EQ (valueOf (processor, "bypass"), 1.0f);
    EXPECT_NEAR (valueOf (processor, "drive"), 18.0f, 0.01f);
    EXPECT_NEAR (valueOf (processor, "rate"), 3500.0f, 0.5f);
    EXPECT_NEAR (valueOf (processor, "output"), -6.0f, 0.01f);

    // "Init" lists exactly the defaults.
    processor.presetManager.loadPreset ("Init");
    // The bypass is still on from above and presets leave it alone, so it is kept out of the
    // comparison with the defaults.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() != "bypass")
        {
            // Both values are normalized, so one tolerance serves a drive in dB as well as a rate
            // in Hz.
            EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1.0e-6f) << ranged->getParameterID();
        }
}
