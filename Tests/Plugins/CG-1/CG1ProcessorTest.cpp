/*
 * Drives the whole plug-in as a host does: it reads the parameter list, offers bus layouts,
 * prepares and processes blocks, and saves and restores state. Tests change parameters in plain
 * units and then look at the audio, the reported latency, the meters or the state blob. The
 * fixture supplies a temporary home folder, since loading a preset writes files. processBlock
 * limits only between prepareToPlay and releaseResources; outside that span the audio passes
 * through.
 */
#include "CG1AudioProcessor.h"
#include "Support/PluginParameters.h"
#include "CG1Parameters.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    // Returns a reference, so an unknown id throws with its name and fails the test instead of
    // being dereferenced as a null pointer.
    juce::RangedAudioParameter& parameter (CG1AudioProcessor& processor, const char* id)
    {
        auto* found = processor.apvts.getParameter (id);
        if (found == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *found;
    }

    juce::MemoryBlock stateOf (CG1AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Wraps XML text in the binary form that setStateInformation receives from a host. The text
    // must be well formed: parseXML returns null otherwise, and the result is dereferenced
    // unchecked.
    juce::MemoryBlock binaryOf (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }
}

using CG1Processor = TemporaryHomeTest;

TEST_F (CG1Processor, HasTenParametersWithTheirRangesDefaultsAndLabels)
{
    struct Row
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        const char* label;
    };

    // The row order is part of the test, because rows are matched to parameters by index. The skew
    // of 0.4 gives short release times more of the control's travel: halfway is 1 + 999 x 0.5^2.5,
    // about 178 ms instead of about 500.
    const Row rows[] = {
        { "threshold", "Threshold", -30.0f, 0.0f, 0.01f, 1.0f, -1.0f, "dB" },
        { "ceiling", "Ceiling", -3.0f, 0.0f, 0.01f, 1.0f, -0.3f, "dB" },
        { "release", "Release", 1.0f, 1000.0f, 0.1f, 0.4f, 120.0f, "ms" },
        { "knee", "Knee", 0.0f, 12.0f, 0.01f, 1.0f, 2.0f, "dB" },
        { "inGain", "Input Gain", -12.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB" },
        { "outGain", "Output Gain", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, "dB" },
        { "lookahead", "Lookahead", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
        { "autoRelease", "Auto Release", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
        { "stereoLink", "Stereo Link", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
        { "bypass", "Bypass", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" },
    };

    CG1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "CG-1");
    // Asserted rather than expected, because the loop below indexes ten parameters.
    ASSERT_EQ (processor.getParameters().size(), 10);

    for (int index = 0; index < 10; ++index)
    {
        const auto& row = rows[index];
        // The processor lists its parameters by a base type without id or range, hence the cast
        // and the null check.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (row.id);

        EXPECT_EQ (ranged->getParameterID(), row.id) << "parameters are in table order";
        EXPECT_EQ (ranged->getName (64), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, row.start);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, row.end);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().interval, row.interval);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().skew, row.skew);
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, row.id), row.defaultValue);
    }

    // The text has as many decimals as the interval: two for 0.01 and one for 0.1. Units are left
    // to the label, and a switch reads as a word.
    EXPECT_EQ (parameter (processor, "threshold").getText (parameter (processor, "threshold").convertTo0to1 (-6.5f), 32), "-6.50");
    EXPECT_EQ (parameter (processor, "release").getText (parameter (processor, "release").convertTo0to1 (120.0f), 32), "120.0");
    EXPECT_EQ (parameter (processor, "bypass").getText (1.0f, 32), "On");
    EXPECT_EQ (processor.getBypassParameter(), nullptr) << "bypass is an ordinary parameter";
}

// Input and output must match and be mono or stereo. Equal layouts with more channels are refused,
// and so are disabled buses.
TEST_F (CG1Processor, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    struct Case
    {
        Set input, output;
        bool accepted;
    };

    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    // One processor serves all the cases, since checkBusesLayoutSupported only answers and applies
    // nothing.
    CG1AudioProcessor processor;
    for (const auto& testCase : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (testCase.input);
        layout.outputBuses.add (testCase.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), testCase.accepted)
            << testCase.input.getDescription() << " -> " << testCase.output.getDescription();
    }
}

TEST_F (CG1Processor, ReportsItsLookaheadAsLatency)
{
    CG1AudioProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0) << "nothing before the first prepare";

    // Five milliseconds at each rate; the 220.5 samples at 44100 Hz are reported as 221. Each
    // prepareToPlay has to update the figure.
    const std::pair<double, int> cases[] = { { 44100.0, 221 }, { 48000.0, 240 }, { 96000.0, 480 } };
    for (const auto& [rate, samples] : cases)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), samples) << rate;
    }

    // The latency depends on the sample rate alone, so flipping the switch does not change what
    // the host compensates for.
    wirebank::test::setPlain (processor, "lookahead", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 240) << "also with the look-ahead switched off";
}

TEST_F (CG1Processor, ProcessesWithTheParametersOfTheBlock)
{
    CG1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A constant 2.0 is about 6 dB over full scale, so limited and untouched blocks are easy to
    // tell apart.
    const auto fill = [&buffer] { for (int channel = 0; channel < 2; ++channel) juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 2.0f, 512); };

    fill();
    processor.processBlock (buffer, midi);
    EXPECT_LE (buffer.getMagnitude (0, 512), juce::Decibels::decibelsToGain (-0.3f) * 1.000001f);

    // The change is made between two blocks and must already hold for the next one. The audio then
    // passes exactly, while the reduction meter still shows what the limiter would do.
    wirebank::test::setPlain (processor, "bypass", 1.0f);
    fill();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 2.0f);
    EXPECT_GT (processor.meters.gainReductionDb.load(), 0.0f);

    // After releaseResources the audio passes untouched (hosts should not call it then).
    processor.releaseResources();
    // Bypass is switched off again first, so the untouched output below is due to releaseResources
    // and not to bypass.
    wirebank::test::setPlain (processor, "bypass", 0.0f);
    fill();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 2.0f);
}

TEST_F (CG1Processor, StateRoundTripsEveryParameterAndNoPresetName)
{
    CG1AudioProcessor processor;
    // Each value differs from its parameter's default, so one that was not saved or not restored
    // would show.
    const std::pair<const char*, float> changes[] = {
        { "threshold", -12.5f }, { "ceiling", -1.2f }, { "release", 333.3f }, { "knee", 7.25f }, { "inGain", 18.0f },
        { "outGain", -20.0f }, { "lookahead", 0.0f }, { "autoRelease", 0.0f }, { "stereoLink", 0.0f }, { "bypass", 1.0f },
    };
    for (const auto& [id, value] : changes)
        wirebank::test::setPlain (processor, id, value);
    // Gives the processor a current preset name that could leak into the state. Loading overwrites
    // the parameters, so the changes are set again afterwards.
    ASSERT_TRUE (processor.presetManager->loadPreset ("Brickwall"));
    for (const auto& [id, value] : changes)
        wirebank::test::setPlain (processor, id, value);

    const auto state = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CG1State");
    EXPECT_FALSE (xml->toString().contains ("Brickwall")) << "the preset name is not part of the state";
    EXPECT_EQ (xml->getNumChildElements(), 10);

    CG1AudioProcessor fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    // The tolerance allows for the conversion to and from the normalised range, where float
    // rounding costs a little precision.
    for (const auto& [id, value] : changes)
        EXPECT_NEAR (wirebank::test::plainValue (fresh, id), value, 1.0e-4f) << id;

    // Saving the restored state must give the same bytes, so repeated saving and loading does not
    // drift.
    EXPECT_EQ (stateOf (fresh), state);
}

TEST_F (CG1Processor, RefusesStatesOfOtherPluginsAndDamagedBlobs)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        float expectedThreshold;
    };

    // The accepted and the foreign states share this payload, so the root tag alone decides
    // whether -9 arrives.
    const char* payload = "<PARAM id=\"threshold\" value=\"-9\"/>";
    juce::MemoryBlock truncated = binaryOf (juce::String ("<CG1State>") + payload + "</CG1State>");
    // Cut to eight bytes, the blob has lost its XML text.
    truncated.setSize (8);
    // The length is passed explicitly because the literal contains zero bytes: 8 bytes followed by
    // 16 characters make 24.
    juce::MemoryBlock garbage ("VC2!\x10\x00\x00\x00not xml at all!!", 24);

    const Case cases[] = {
        { "root in lower case", binaryOf (juce::String ("<cg1state>") + payload + "</cg1state>"), -9.0f },
        { "another plug-in's root", binaryOf (juce::String ("<PARAMS>") + payload + "</PARAMS>"), -1.0f },
        { "DY-1's state", binaryOf (juce::String ("<DY1State>") + payload + "</DY1State>"), -1.0f },
        { "eight bytes", truncated, -1.0f },
        { "not XML", garbage, -1.0f },
        { "empty", juce::MemoryBlock(), -1.0f },
    };

    for (const auto& testCase : cases)
    {
        // A new processor for each case, so a refused blob is measured against the default of -1
        // and not against the -9 of the first case.
        CG1AudioProcessor processor;
        processor.setStateInformation (testCase.blob.getData(), (int) testCase.blob.getSize());
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "threshold"), testCase.expectedThreshold) << testCase.name;
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ceiling"), -0.3f) << testCase.name << ": missing ids keep their values";
    }
}

// The factory and user presets are not offered to the host as programs: it sees a single program,
// index 0, with an empty name.
TEST_F (CG1Processor, HasOneUnnamedProgramAndNoMidi)
{
    CG1AudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
}
