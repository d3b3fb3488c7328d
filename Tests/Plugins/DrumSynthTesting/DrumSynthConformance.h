/*
 * Plays notes and auditions through a drum synthesizer's processBlock, moves it between presets
 * and saved host states, and checks both the rendered samples and the atomics it publishes:
 * triggerCount, lastVelocity and auditionRequests. Each test builds its own processors, so trigger
 * counts start from zero and no sound carries over from another test. Audio needs prepareToPlay
 * first; renderHit calls it itself, the other tests do so by hand. The fixture takes two kinds of
 * snapshot, serialized state and plain parameter values, which the preset and state tests compare
 * before and after a change.
 */
#pragma once

#include "DrumRender.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

/** Behaviour every drum synthesizer shares, as typed tests. A plug-in's test
    instantiates them with its traits:

        struct Traits
        {
            using Processor = TK1AudioProcessor;
            static constexpr const char* stateType = "TK1State";
            static constexpr const char* folder = "TK-1";
            static constexpr int factoryPresetCount = 16;
            static constexpr float longestHitSeconds = 3.0f;   // the slowest factory preset falls silent by then
        };
        INSTANTIATE_TYPED_TEST_SUITE_P (TK1, DrumSynthConformance, Traits); */
template <typename Traits>
class DrumSynthConformance : public TemporaryHomeTest
{
protected:
    using Processor = typename Traits::Processor;

    // Serializes the processor the way a host does when it saves a project. Tests compare two such
    // blobs byte for byte, so equal settings have to serialize to equal bytes.
    static juce::MemoryBlock stateOf (Processor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    /** Every parameter's plain value, in layout order. */
    static std::vector<float> valuesOf (Processor& processor)
    {
        // Each normalized value goes through its parameter's own range, and parameters that are
        // not ranged are skipped. Several tests compare these vectors for exact equality, so both
        // sides have to come through this same conversion.
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        return values;
    }
};

// The fixture's base depends on the type parameter, so the test bodies reach inherited and static
// helpers through this->.
TYPED_TEST_SUITE_P (DrumSynthConformance);

TYPED_TEST_P (DrumSynthConformance, NotesStartOnTheirSampleAndOnlyNoteOnsPlay)
{
    for (auto sampleRate : DrumRender::sampleRates)
    {
        // A fresh processor for each rate keeps the expected trigger counts at 0 and 1 instead of
        // adding up over the loop.
        typename TypeParam::Processor processor;
        processor.prepareToPlay (sampleRate, 64);
        juce::AudioBuffer<float> buffer (2, 64);

        // Note-offs, velocity-0 note-ons, controllers and all-notes-off play nothing.
        juce::MidiBuffer ignored;
        ignored.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        ignored.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 0), 3);
        ignored.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 5);
        ignored.addEvent (juce::MidiMessage::allNotesOff (1), 7);
        processor.processBlock (buffer, ignored);
        EXPECT_EQ (DrumRender::peak ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + 64 }), 0.0f) << sampleRate;
        EXPECT_EQ (processor.triggerCount.load(), 0);

        // A note-on at 10 of any note and channel: silence before, sound from sample 10.
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (16, 100, (juce::uint8) 127), 10);
        // A 64-sample block has positions 0 to 63, so 64 is the first one outside. Were this note
        // played, triggerCount would read 2 and lastVelocity about 0.709 (90 / 127) instead of 1.
        note.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 64);   // beyond the block: never played
        processor.processBlock (buffer, note);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ (buffer.getSample (channel, i), 0.0f) << sampleRate << " sample " << i;
            // Looks at samples 10 to 13 together, because a waveform may well start from zero on
            // its very first sample.
            EXPECT_GT (buffer.getMagnitude (channel, 10, 4), 0.0f) << sampleRate;
        }
        EXPECT_EQ (processor.triggerCount.load(), 1);
        EXPECT_FLOAT_EQ (processor.lastVelocity.load(), 1.0f);
    }
}

TYPED_TEST_P (DrumSynthConformance, NoteOffsNeverCutAHitAndIdleOutputIsExactSilence)
{
    // The reference plays the same hit without any note-off, which gives the level the interrupted
    // hit is held against.
    typename TypeParam::Processor reference, processor;
    const auto uncut = DrumRender::renderHit (reference, 44100.0, 127, 0.1);

    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 0);
    processor.processBlock (buffer, midi);
    juce::MidiBuffer offs;
    offs.addEvent (juce::MidiMessage::noteOff (1, 38), 0);
    offs.addEvent (juce::MidiMessage::allSoundOff (1), 1);
    processor.processBlock (buffer, offs);

    // The block after the note-off carries on at the level of a hit left alone.
    const auto afterOff = DrumRender::rms ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + 512 });
    // Measures the undisturbed hit from sample 512, where the second block starts, so that both
    // levels come from the same stage of the decay.
    const auto alone = DrumRender::rms (uncut.left, 512, 1024);
    // A factor of two either way leaves room for the difference between two hits, while a hit cut
    // or faded by the note-off would fall below the lower bound.
    EXPECT_GT (afterOff, 0.5 * alone);
    EXPECT_LT (afterOff, 2.0 * alone);
    EXPECT_EQ (processor.triggerCount.load(), 1);

    // Long after the default hit ends: exact zeros, on every channel.
    for (int block = 0; block < 200; ++block)
        processor.processBlock (buffer, offs);
    // The buffer now holds the last of 200 further blocks, about 2.3 s of audio at 44.1 kHz. Every
    // one of them carried the note-off and all-sound-off again, so these must not wake the voice
    // either.
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 512), 0.0f);
}

TYPED_TEST_P (DrumSynthConformance, VelocityScalesTheHitDownToAFloor)
{
    // The ratio is the level relative to velocity 127, with 12 % tolerance. Velocity 64 expects 64
    // / 127, about 0.504, and passes from 0.443 to 0.564. Velocity 1 would give 0.008 on the same
    // line, so its 0.05 is the floor.
    struct Case { int velocityByte; double expectedRatio; };
    const Case cases[] { { 127, 1.0 }, { 64, 64.0 / 127.0 }, { 1, 0.05 } };

    // Noise and random phases make two hits differ a little: each level is the
    // mean of several fresh hits, so one unlucky hit cannot fail the comparison.
    const auto meanLevel = [] (double sampleRate, int velocityByte)
    {
        constexpr int hits = 6;
        double sum = 0.0;
        for (int hit = 0; hit < hits; ++hit)
        {
            // A new processor for every hit, so no tail of the previous one adds to the level.
            typename TypeParam::Processor processor;
            sum += DrumRender::rms (DrumRender::renderHit (processor, sampleRate, velocityByte, 0.3).left);
        }
        return sum / hits;
    };

    for (auto sampleRate : { 44100.0, 96000.0 })
    {
        // This level is the divisor of every ratio below, so a silent synthesizer has to stop the
        // test here. The loop measures velocity 127 once more, which compares two independent
        // means with each other.
        const auto full = meanLevel (sampleRate, 127);
        ASSERT_GT (full, 0.001);

        for (const auto& testCase : cases)
        {
            const auto level = meanLevel (sampleRate, testCase.velocityByte);
            EXPECT_NEAR (level / full, testCase.expectedRatio, 0.12 * testCase.expectedRatio)
                << "velocity " << testCase.velocityByte << " at " << sampleRate;
        }
    }
}

TYPED_TEST_P (DrumSynthConformance, EveryFactoryPresetRingsOutCleanlyAtEveryRate)
{
    // One processor goes through all presets and rates, so this also covers preparing again at a
    // new rate after a preset has already played.
    typename TypeParam::Processor processor;
    ASSERT_EQ (processor.presetManager.factoryPresets.size(), TypeParam::factoryPresetCount);

    for (const auto& preset : processor.presetManager.factoryPresets)
    {
        processor.presetManager.loadPreset (preset.name);
        for (auto sampleRate : DrumRender::sampleRates)
        {
            const auto hit = DrumRender::renderHit (processor, sampleRate, 127, TypeParam::longestHitSeconds);
            for (const auto* channel : { &hit.left, &hit.right })
            {
                // Stops the test at the first bad channel, since a NaN or infinity would make the
                // peak and the mean below meaningless.
                ASSERT_TRUE (DrumRender::allFinite (*channel)) << preset.name << " at " << sampleRate;
                const auto level = DrumRender::peak (*channel);
                EXPECT_GT (level, 0.05f) << preset.name << " at " << sampleRate;
                EXPECT_LT (level, 4.0f) << preset.name << " at " << sampleRate;

                // No offset left behind: the hit ends in exact silence.
                EXPECT_LT (DrumRender::silentFrom (*channel), channel->size() - 512) << preset.name << " at " << sampleRate;
                // Summed in double, as hundreds of thousands of float samples would lose
                // precision. The mean over the whole render, silent end included, must stay below
                // 1 % of the peak: a peak of 0.5 allows a mean of 0.005.
                double sum = 0.0;
                for (auto sample : *channel)
                    sum += sample;
                EXPECT_LT (std::abs (sum / (double) channel->size()), 0.01 * level) << preset.name << " at " << sampleRate;
            }
        }
    }
}

TYPED_TEST_P (DrumSynthConformance, AuditionRequestsCollapseIntoOneHitAtFullVelocity)
{
    typename TypeParam::Processor processor;
    processor.prepareToPlay (44100.0, 256);
    for (int request = 0; request < 3; ++request)
    {
        // The velocity is stored before the request is counted, so an audio thread that sees the
        // request also finds its velocity.
        processor.auditionVelocity.store (1.0f);
        processor.auditionRequests.fetch_add (1);
    }

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    // With no samples to render there is no place to start a hit, so the requests have to survive
    // this call and not be cleared by it.
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.auditionRequests.load(), 3);   // an empty block leaves them waiting

    juce::AudioBuffer<float> buffer (2, 256);
    processor.processBlock (buffer, midi);
    // One block takes all three requests at once and turns them into a single trigger.
    EXPECT_EQ (processor.auditionRequests.load(), 0);
    EXPECT_EQ (processor.triggerCount.load(), 1);
    EXPECT_FLOAT_EQ (processor.lastVelocity.load(), 1.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 4), 0.0f);   // from the block's first sample

    // An audition and a note-on at 0 in one block: two triggers, the note's velocity last.
    processor.auditionRequests.fetch_add (1);
    // The count goes from 1 to 3 because the audition and the note each trigger. Velocity byte 1
    // ends up as the floor of 0.05, and finding that in lastVelocity shows that the note is
    // handled after the audition.
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 1), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.triggerCount.load(), 3);
    EXPECT_FLOAT_EQ (processor.lastVelocity.load(), 0.05f);
}

TYPED_TEST_P (DrumSynthConformance, InitIsTheDefaultsAndAFreshInstanceStartsOnIt)
{
    typename TypeParam::Processor processor;
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
    EXPECT_EQ (processor.presetManager.factoryPresets.getFirst().name, "Init");

    // Built from the parameters' declared defaults with the conversion valuesOf uses, so the two
    // vectors can be compared exactly.
    std::vector<float> defaults;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            defaults.push_back (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    EXPECT_EQ (this->valuesOf (processor), defaults);

    processor.presetManager.loadPreset (processor.presetManager.factoryPresets.getLast().name);
    // The last factory preset has to differ from the defaults, otherwise loading "Init" afterwards
    // would prove nothing.
    EXPECT_NE (this->valuesOf (processor), defaults);
    processor.presetManager.loadPreset ("Init");
    const auto restored = this->valuesOf (processor);
    ASSERT_EQ (restored.size(), defaults.size());
    // The tolerance is absolute near zero and relative for large values: a default of 0 may be off
    // by 0.001, a default of 440 by about 0.44.
    for (size_t index = 0; index < defaults.size(); ++index)
        EXPECT_NEAR (restored[index], defaults[index], 1.0e-3f * (1.0f + std::abs (defaults[index]))) << index;
}

TYPED_TEST_P (DrumSynthConformance, HostStateRoundTripsAndRefusesWhatIsNotItsOwn)
{
    typename TypeParam::Processor processor;
    const auto& factory = processor.presetManager.factoryPresets;
    // A preset from the middle of the list, so that neither the name nor the values can be
    // mistaken for the "Init" a fresh instance starts with.
    processor.presetManager.loadPreset (factory[factory.size() / 2].name);
    const auto state = this->stateOf (processor);

    const auto* bytes = static_cast<const char*> (state.getData());
    ASSERT_EQ (juce::String (bytes, 4), "VC2!");
    // JUCE's binary form of XML is a 4-byte mark, a 4-byte length, the UTF-8 text and a
    // terminating zero. The text therefore starts at byte 8 and is 9 bytes shorter than the blob.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) state.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), TypeParam::stateType);
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), factory[factory.size() / 2].name);

    typename TypeParam::Processor fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (this->valuesOf (fresh), this->valuesOf (processor));
    EXPECT_EQ (fresh.presetManager.getCurrentPresetName(), factory[factory.size() / 2].name);
    // Saving the restored instance again must give the same bytes, which also covers anything in
    // the state besides parameters and name.
    EXPECT_EQ (this->stateOf (fresh), state);

    // Garbage, a truncated blob and another plug-in's tree change nothing, the name included.
    const auto before = this->stateOf (fresh);
    const char garbage[] = "not a state at all";
    fresh.setStateInformation (garbage, (int) sizeof (garbage));
    // Eight bytes hold the mark and the length but none of the XML text.
    fresh.setStateInformation (state.getData(), 8);
    juce::MemoryBlock foreign;
    // This blob is framed correctly and parses, so it gets past the checks that stop the two
    // before it and has to be refused for its content.
    juce::XmlElement other ("XX9State");
    other.setAttribute ("currentPreset", "Elsewhere");
    juce::AudioProcessor::copyXmlToBinary (other, foreign);
    fresh.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (this->stateOf (fresh), before);

    // A missing or empty preset name restores the values under "Init".
    for (const char* name : std::initializer_list<const char*> { "", nullptr })
    {
        // Each round starts from a complete state of the preset loaded above and changes only the
        // name: first to an empty string, then by removing the property.
        auto tree = processor.presetManager.createHostState();
        if (name == nullptr)
            tree.removeProperty ("currentPreset", nullptr);
        else
            tree.setProperty ("currentPreset", name, nullptr);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (fresh.presetManager.getCurrentPresetName(), "Init");
    }
}

TYPED_TEST_P (DrumSynthConformance, MonoAndStereoOutputsOnly)
{
    typename TypeParam::Processor processor;
    for (const auto& [channels, accepted] : { std::pair { juce::AudioChannelSet::mono(), true },
                                              std::pair { juce::AudioChannelSet::stereo(), true },
                                              std::pair { juce::AudioChannelSet::quadraphonic(), false },
                                              std::pair { juce::AudioChannelSet::disabled(), false } })
    {
        // The layout has one output bus and no input bus. JUCE rejects a layout whose bus counts
        // differ from the processor's, so an accepted one also shows that the synthesizer has no
        // audio input.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (channels);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted) << channels.getDescription();
    }

    // A mono buffer carries the voice's left channel alone.
    juce::AudioBuffer<float> mono (1, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 0);
    // The checks above only asked about layouts and applied none, so processBlock has to go by the
    // single channel of the buffer it is given.
    processor.prepareToPlay (44100.0, 512);
    processor.processBlock (mono, midi);
    EXPECT_GT (mono.getMagnitude (0, 0, 512), 0.01f);
}

TYPED_TEST_P (DrumSynthConformance, ConstructingPreparingAndPlayingWritesNothing)
{
    {
        // The inner scope destroys the processor before the folder is listed, so anything written
        // on destruction would be found too.
        typename TypeParam::Processor processor;
        DrumRender::renderHit (processor, 48000.0, 100, 0.2);
        processor.presetManager.loadPreset ("Init");
        processor.presetManager.rescanUserPresets();
        this->stateOf (processor);
        processor.releaseResources();
    }
    EXPECT_EQ (this->listHomeContents(), "");
}

TYPED_TEST_P (DrumSynthConformance, UserPresetsSaveLoadAndDeleteInsideTheirFolder)
{
    typename TypeParam::Processor processor;
    auto& manager = processor.presetManager;
    // Everything lies below the temporary home, so the test neither sees nor touches the user's
    // own presets.
    const auto folder = this->home().getChildFile (".config").getChildFile (TypeParam::folder).getChildFile ("Presets");

    manager.loadPreset (manager.factoryPresets[2].name);
    const auto saved = this->valuesOf (processor);
    ASSERT_TRUE (manager.writeUserPreset ("Mine").wasOk());
    EXPECT_TRUE (folder.isDirectory());

    // A name that would leave the folder is refused and writes nothing outside.
    EXPECT_TRUE (manager.writeUserPreset ("../Escape").failed());
    // From the Presets folder "../Escape" leads one level up, which makes the file a sibling of
    // that folder.
    EXPECT_FALSE (folder.getSiblingFile ("Escape" + manager.format.fileExtension).exists());

    manager.rescanUserPresets();
    EXPECT_EQ (manager.userPresetNames, juce::StringArray { "Mine" });
    // Moves the parameters away from the saved values first, so that loading "Mine" has to bring
    // them back.
    manager.loadPreset ("Init");
    manager.loadPreset ("Mine");
    EXPECT_EQ (this->valuesOf (processor), saved);
    EXPECT_EQ (manager.getCurrentPresetName(), "Mine");

    // A preset folder that cannot hold files: the failure is reported.
    EXPECT_TRUE (manager.deleteUserPresetFile ("Mine"));
    ASSERT_TRUE (folder.deleteRecursively());
    // With an ordinary file in the folder's place, the directory can neither be used nor created
    // again.
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder was"));
    EXPECT_TRUE (manager.writeUserPreset ("Other").failed());
}

TYPED_TEST_P (DrumSynthConformance, StateRestoredOnAnotherThreadWhileAudioRuns)
{
    typename TypeParam::Processor processor;
    processor.presetManager.loadPreset (processor.presetManager.factoryPresets[1].name);
    const auto state = this->stateOf (processor);
    processor.presetManager.loadPreset ("Init");
    processor.prepareToPlay (44100.0, 128);

    std::atomic<bool> running { true };
    std::atomic<int> blocksPlayed { 0 };
    // The thread uses the processor and both atomics by reference, so it has to be joined before
    // they go out of scope.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        int block = 0;
        while (running.load())
        {
            ++blocksPlayed;
            juce::MidiBuffer midi;
            // A note in every fourth block, at a moving position. The modulo keeps it inside the
            // 128 samples: block 132 places its note at sample 4.
            if (++block % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), block % 128);
            processor.auditionRequests.fetch_add (1);
            processor.processBlock (buffer, midi);
        }
    });

    // Runs at least 50 rounds, and goes on until the audio thread has started 50 blocks. With the
    // round count alone, the loop could be over before that thread got going.
    for (int round = 0; round < 50 || blocksPlayed.load() < 50; ++round)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        processor.presetManager.loadPreset (round % 2 == 0 ? "Init" : processor.presetManager.factoryPresets[3].name);
    }
    running.store (false);
    audio.join();
    // Shows that audio really played during the restores. Beyond that, the test passes by getting
    // through them without a crash or a hang.
    EXPECT_GT (processor.triggerCount.load(), 0);
}

// Googletest instantiates the tests named in this list, so a new TYPED_TEST_P has to be added here
// as well.
REGISTER_TYPED_TEST_SUITE_P (DrumSynthConformance,
                             NotesStartOnTheirSampleAndOnlyNoteOnsPlay,
                             NoteOffsNeverCutAHitAndIdleOutputIsExactSilence,
                             VelocityScalesTheHitDownToAFloor,
                             EveryFactoryPresetRingsOutCleanlyAtEveryRate,
                             AuditionRequestsCollapseIntoOneHitAtFullVelocity,
                             InitIsTheDefaultsAndAFreshInstanceStartsOnIt,
                             HostStateRoundTripsAndRefusesWhatIsNotItsOwn,
                             MonoAndStereoOutputsOnly,
                             ConstructingPreparingAndPlayingWritesNothing,
                             UserPresetsSaveLoadAndDeleteInsideTheirFolder,
                             StateRestoredOnAnotherThreadWhileAudioRuns);
