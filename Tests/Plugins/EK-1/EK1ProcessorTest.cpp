/*
 * Runs a real echo processor through its public interface and checks its parameters, bus layouts,
 * saved state, tempo sync and heap use. The timing test feeds an impulse through the processor and
 * reads the delay back as the position of the loudest output sample, so it needs settings that
 * leave one undisturbed echo. The state tests write a block from one processor or build it from
 * XML, load it into another and compare plain parameter values and the preset name. Work that a
 * restore hands to the message thread becomes visible only after the message loop has run.
 */
#include "EK1AudioProcessor.h"

#include "Support/AllocationCounter.h"
#include "Support/MessageLoop.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace wirebank::test;

namespace
{
    // A play head with a constant tempo. The processor keeps only a pointer to it, so it has to
    // outlive its use in processBlock.
    class FixedTempo : public juce::AudioPlayHead
    {
    public:
        explicit FixedTempo (std::optional<double> tempo) : bpm (tempo) {}
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // Without a tempo the position is still returned, only with its BPM unset. That
            // differs from having no position at all, and it is the case the sync test needs.
            if (bpm)
                info.setBpm (*bpm);
            return info;
        }
        std::optional<double> bpm;
    };

    /** The index of the first echo's peak of an impulse, with full wet and the given settings. */
    int echoSamples (EK1AudioProcessor& processor, double rate)
    {
        // Preparing again on each call lets one processor be measured twice, and shows that what
        // it remembers, such as the last tempo, outlives a new prepare.
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // At least 0.3 s of silence comes before the impulse. At 48 kHz, 0.3 * 48000 / 512 is
        // 28.125, so 29 blocks run.
        for (int block = 0; block < (int) (0.3 * rate / 512) + 1; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        // The search window has to exceed the longest expected delay: 2500 ms at 48 kHz is sample
        // 120000, and 2.6 s reaches 124800.
        const auto length = (int) (2.6 * rate);
        int peakAt = -1;
        float peak = 0.0f;
        for (int start = 0; start < length; start += 512)
        {
            buffer.clear();
            // Only the left channel gets the impulse, and only the left is searched, so the result
            // depends on the left time and division.
            if (start == 0)
                buffer.setSample (0, 0, 1.0f);
            processor.processBlock (buffer, midi);
            // The strict comparison keeps the first of equally loud samples. A fully silent output
            // never passes it, so the result stays -1 and fails any timing check.
            for (int i = 0; i < 512; ++i)
                if (std::abs (buffer.getSample (0, i)) > peak)
                {
                    peak = std::abs (buffer.getSample (0, i));
                    peakAt = start + i;
                }
        }
        return peakAt;
    }

    void makeFullyWet (EK1AudioProcessor& processor)
    {
        // With dry signal in the mix, the impulse itself at index 0 could be louder than its echo
        // and be taken for the peak.
        setPlain (processor, "mix", 1.0f);
        // No feedback leaves no repeats to compete with the first echo. Without modulation, drive
        // and narrow filters its peak stays sharp and in place.
        setPlain (processor, "feedback", 0.0f);
        setPlain (processor, "modDepth", 0.0f);
        setPlain (processor, "drive", 0.0f);
        setPlain (processor, "highCut", 20000.0f);
        setPlain (processor, "lowCut", 20.0f);
    }
}

// Every test gets its own temporary home, because some of them save presets.
class EK1Processor : public TemporaryHomeTest
{
};

TEST_F (EK1Processor, ListsItsEighteenParametersWithTheirDefaults)
{
    EK1AudioProcessor processor;
    struct Expected { const char* id; const char* name; float defaultValue; };
    // The order matters: entry i is compared with the processor's parameter i, so a parameter
    // inserted or moved in the plug-in fails here even if its ID and default are right.
    const Expected expected[] {
        { "inGain", "Input Gain", 0.0f }, { "outGain", "Output Gain", 0.0f }, { "timeL", "Time L", 350.0f },
        { "timeR", "Time R", 525.0f }, { "linkTimes", "Link Times", 0.0f }, { "sync", "Tempo Sync", 0.0f },
        { "divisionL", "Division L", 6.0f }, { "divisionR", "Division R", 6.0f }, { "feedback", "Feedback", 0.4f },
        { "crossfeed", "Crossfeed", 0.0f }, { "highCut", "High Cut", 10000.0f }, { "lowCut", "Low Cut", 80.0f },
        { "modRate", "Mod Rate", 0.3f }, { "modDepth", "Mod Depth", 0.1f }, { "drive", "Drive", 0.1f },
        { "width", "Width", 1.0f }, { "ducking", "Ducking", 0.0f }, { "mix", "Mix", 0.35f },
    };

    const auto& parameters = processor.getParameters();
    // This has to stop the test, not just record a failure, since the loop below indexes both
    // lists up to 17.
    ASSERT_EQ (parameters.size(), 18);
    for (int i = 0; i < 18; ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (64), expected[i].name);
        // Defaults are compared in plain units, not in the host's 0 to 1 range, so a changed range
        // or skew alone doesn't alter the expected numbers.
        EXPECT_NEAR (plainValue (processor, expected[i].id), expected[i].defaultValue, 1.0e-5f) << expected[i].id;
    }
    // The division parameters hold an index; the text shows which note value index 6 selects.
    EXPECT_EQ (processor.apvts.getParameter ("divisionL")->getCurrentValueAsText(), "1/8");
    EXPECT_EQ (processor.apvts.getParameter ("divisionR")->getCurrentValueAsText(), "1/8");
    EXPECT_EQ (processor.getName(), "EK-1");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
}

TEST_F (EK1Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    EK1AudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool accepted; };
    // Both sides have to agree and have one or two channels. Matching alone is not enough, as the
    // 5.1 and disabled pairs show.
    const Case cases[] {
        { Set::mono(), Set::mono(), true }, { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::disabled(), Set::disabled(), false },
    };
    for (const auto& testCase : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (testCase.input);
        layout.outputBuses.add (testCase.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), testCase.accepted)
            << testCase.input.getDescription() << " -> " << testCase.output.getDescription();
    }
}

TEST_F (EK1Processor, StateRestoresParametersAndPresetNameAndSurvivesPrepare)
{
    EK1AudioProcessor source;
    setPlain (source, "timeL", 777.0f);
    setPlain (source, "sync", 1.0f);
    setPlain (source, "divisionR", 11.0f);
    setPlain (source, "feedback", 0.9f);
    // Saving comes after the changes and before the state is taken, so the state carries the name
    // "Mine" with values equal to the preset's, and the restored processor can report itself
    // unmodified.
    ASSERT_TRUE (source.presetManager->savePreset ("Mine"));
    const auto state = stateOf (source);

    EK1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (plainValue (restored, "timeL"), 777.0f);
    EXPECT_FLOAT_EQ (plainValue (restored, "sync"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (restored, "divisionR"), 11.0f);
    EXPECT_NEAR (plainValue (restored, "feedback"), 0.9f, 1.0e-6f);
    EXPECT_EQ (restored.presetManager->getCurrentPresetName(), "Mine");
    EXPECT_FALSE (restored.presetManager->isModified());

    // Hosts restore before they prepare: preparing changes nothing.
    restored.prepareToPlay (48000.0, 256);
    // Gives updates queued by the restore or the prepare time to run, so that a late change to the
    // state would show in the comparison.
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (stateOf (restored), state);
}

TEST_F (EK1Processor, StateBlocksAreCheckedBeforeAnythingChanges)
{
    struct Case { const char* name; juce::MemoryBlock block; bool accepted; const char* presetName; };
    const char* param = "<PARAM id=\"timeL\" value=\"123.0\"/>";
    // The size of 16 is the literal's 15 characters plus its terminating zero.
    juce::MemoryBlock garbage ("VC2!\xff\xff\xff\x7fnot xml", 16);
    // An accepted block sets timeL to 123 and takes the preset name from the block, or "Init" when
    // it has none. A refused one has to leave both the default 350 and the name "Mine".
    const Case cases[] {
        { "other letter case", stateBlockWithXml (juce::String ("<ek1 ek1_currentPreset=\"Slap-Back\">") + param + "</ek1>"), true, "Slap-Back" },
        { "no preset name", stateBlockWithXml (juce::String ("<EK1>") + param + "</EK1>"), true, "Init" },
        { "another plug-in", stateBlockWithXml (juce::String ("<PARAMETERS ek1_currentPreset=\"X\">") + param + "</PARAMETERS>"), false, "Mine" },
        { "garbage", garbage, false, "Mine" },
        { "empty", juce::MemoryBlock(), false, "Mine" },
    };

    for (const auto& testCase : cases)
    {
        EK1AudioProcessor processor;
        // Saving first gives the processor a name other than "Init", so a refused block that
        // resets the name can be told from one that leaves it alone.
        ASSERT_TRUE (processor.presetManager->savePreset ("Mine"));
        processor.setStateInformation (testCase.block.getData(), (int) testCase.block.getSize());
        EXPECT_FLOAT_EQ (plainValue (processor, "timeL"), testCase.accepted ? 123.0f : 350.0f) << testCase.name;
        EXPECT_EQ (processor.presetManager->getCurrentPresetName(), testCase.presetName) << testCase.name;
    }
}

TEST_F (EK1Processor, ARestoreFromAnotherThreadTellsListenersOnTheMessageThread)
{
    EK1AudioProcessor processor;
    struct Recorder : PresetManager::Listener
    {
        void currentPresetChanged (const juce::String& name) override
        {
            names.add (name);
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }
        juce::StringArray names;
        // Starts true and can only turn false, so without any callback it would pass; the check of
        // the recorded names rules that out.
        bool onMessageThread = true;
    } recorder;
    processor.presetManager->addListener (&recorder);

    const auto block = stateBlockWithXml ("<EK1 ek1_currentPreset=\"Cosmic Drift\"><PARAM id=\"mix\" value=\"0.6\"/></EK1>");
    std::thread host ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
    // Joining before the first check means the restore has returned. The name is expected to be
    // current by then, although the message loop hasn't run yet.
    host.join();
    EXPECT_EQ (processor.presetManager->getCurrentPresetName(), "Cosmic Drift");
    wirebank::test::runMessageLoopFor (50);

    // The exact list also fails on a second notification for the same restore.
    EXPECT_EQ (recorder.names, juce::StringArray ("Cosmic Drift"));
    EXPECT_TRUE (recorder.onMessageThread);
    // The recorder is destroyed before the processor, which was declared first, so it must not
    // stay registered.
    processor.presetManager->removeListener (&recorder);
}

TEST_F (EK1Processor, SyncedTimesFollowTheHostTempoAndKeepTheLastOne)
{
    // One beat lasts 60000 / bpm ms. Division 9 is one beat: 60000 / 90 = 666.67 ms. Division 7 is
    // three quarters of one: 60000 / 140 * 0.75 = 321.43 ms.
    struct Case { double rate; int division; std::optional<double> bpm; double expectedMs; };
    const Case cases[] {
        { 44100.0, 9, std::nullopt, 500.0 },    // no tempo yet: 120 BPM
        { 48000.0, 9, 90.0, 666.6667 },
        { 96000.0, 7, 140.0, 321.4286 },        // 1/8D
        { 48000.0, 13, 10.0, 2500.0 },          // below 20 BPM counts as 20; 12 s is clamped
    };
    for (const auto& testCase : cases)
    {
        // A fresh processor per case keeps the tempo of the case before from standing in for the
        // 120 BPM fallback.
        EK1AudioProcessor processor;
        makeFullyWet (processor);
        setPlain (processor, "sync", 1.0f);
        setPlain (processor, "divisionL", (float) testCase.division);
        FixedTempo tempo (testCase.bpm);
        processor.setPlayHead (&tempo);
        // The expected time is turned into samples: 666.6667 ms at 48 kHz is 32000, and the peak
        // may lie 1.5 samples off.
        EXPECT_NEAR (echoSamples (processor, testCase.rate), testCase.expectedMs * 0.001 * testCase.rate, 1.5)
            << testCase.expectedMs << " ms at " << testCase.rate;

        // A play head without tempo, or none at all, keeps the last tempo.
        FixedTempo noTempo (std::nullopt);
        processor.setPlayHead (&noTempo);
        EXPECT_NEAR (echoSamples (processor, testCase.rate), testCase.expectedMs * 0.001 * testCase.rate, 1.5);
        // Both play heads go out of scope before the processor does, so the pointer is cleared.
        processor.setPlayHead (nullptr);
    }
}

TEST_F (EK1Processor, APreparedProcessBlockAllocatesNothing)
{
    EK1AudioProcessor processor;
    setPlain (processor, "sync", 1.0f);
    setPlain (processor, "drive", 0.5f);
    setPlain (processor, "ducking", 0.5f);
    FixedTempo tempo (133.0);
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (48000.0, 1024);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    {
        // Proves with one known allocation that counting works; a counter stuck at zero would make
        // the real check below pass for nothing.
        wirebank::test::ScopedAllocationCounter counter;
        auto sample = std::make_unique<float> (0.0f);
        ASSERT_EQ (counter.getCount(), 1) << "the counter sees allocations";
    }

    int allocations = 0;
    for (int block = 0; block < 50; ++block)
    {
        // The sample index runs on across blocks, so the sine has no jump at block borders.
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (0, i, (float) std::sin (0.01 * (block * 1024 + i)));
        buffer.copyFrom (1, 0, buffer, 0, 0, 1024);
        setPlain (processor, "timeL", 100.0f + (float) block);   // automation on the way
        // The counter starts after the parameter change and is read right after processBlock, so
        // only allocations of the audio call are added up.
        wirebank::test::ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
}
