#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/AudioIn.h"
#include "engine/AudioRecorderModule.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Event.h"
#include "graph/Module.h"
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/PadModule.h"
#include "modules/control/PitchBendModule.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/ExamplePatches.h"
#include "ui/main/MainMenuIds.h"
#include "ui/main/TransportActions.h"
#include "ui/patch/SequenceEditor.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
    /** Modules of a patch level and of every level below it. */
    int countModules (const juce::XmlElement& level)
    {
        int count = 0;

        if (auto* list = level.getChildByName ("Modules"))
            for (auto* child : list->getChildIterator())
                count += 1 + countModules (*child);

        return count;
    }

    int countCables (const juce::XmlElement& level)
    {
        auto* list = level.getChildByName ("Connections");
        return list != nullptr ? list->getNumChildElements() : 0;
    }

    int countModules (const Module& level)
    {
        int count = 0;

        for (auto* child : *level.modules)
            if (child != nullptr)
                count += 1 + countModules (*child);

        return count;
    }

    constexpr double sampleRate = 44100.0;
    constexpr int blockFrames = 441;         // 10 ms, so the clock's ticks fall on block starts
    constexpr int framesPerTick = 882;       // the live clock's 20 ms between ticks
    constexpr int framesPerStep = SequenceEditor::ticksPerStep * framesPerTick;
    constexpr double silence = 1.0e-4;

    /** The output, both channels. */
    struct Sound
    {
        std::vector<float> left, right;
        size_t size() const noexcept { return left.size(); }
    };

    /** Mean power of both channels over frames [from, to). */
    double power (const Sound& sound, size_t from = 0, size_t to = SIZE_MAX)
    {
        to = juce::jmin (to, sound.size());
        double sum = 0.0;

        for (auto i = from; i < to; ++i)
            sum += 0.5 * ((double) sound.left[i] * sound.left[i] + (double) sound.right[i] * sound.right[i]);

        return to > from ? sum / (double) (to - from) : 0.0;
    }

    double rms (const Sound& sound, size_t from = 0, size_t to = SIZE_MAX)
    {
        return std::sqrt (power (sound, from, to));
    }

    /** The sound's change from frame to frame: it weighs a note's harmonics
        above slow swells, such as the super saw's voices make when they
        resume, so that a note's start stands out from the tails under it. */
    Sound changesOf (const Sound& sound)
    {
        Sound changes;

        for (size_t i = 1; i < sound.size(); ++i)
        {
            changes.left.push_back (sound.left[i] - sound.left[i - 1]);
            changes.right.push_back (sound.right[i] - sound.right[i - 1]);
        }

        return changes;
    }

    int upwardZeroCrossings (const Sound& sound)
    {
        int count = 0;

        for (size_t i = 1; i < sound.size(); ++i)
            count += sound.left[i - 1] < 0.0f && sound.left[i] >= 0.0f ? 1 : 0;

        return count;
    }

    /** How each example is played, as its line in ExamplePatches.txt says. */
    enum class Play
    {
        byItself,       // sounds as soon as it is loaded
        noteOnGate,     // waits for a note on its MIDI gate, sounds through an envelope
        padHit,         // waits for a hit on its pad, sounds through an envelope
        pitchWheel,     // sounds by itself and follows the pitch wheel
        audioInput,     // passes the audio input on and records it
        transport       // the step sequencer plays its pattern once the transport runs
    };

    class ExamplePatchTest : public TemporaryHomeTest
    {
    protected:
        ExamplePatchTest()
        {
            editor.mixerPanel = std::make_shared<MixerPanel>();
            editor.askToDiscard = [] { return true; };
        }

        ~ExamplePatchTest() override
        {
            TransportActions::stop (arrangement, &editor, nullptr);
            engine.mixerPanel.reset();
            editor.clearPatch();
            Mixer::getInstance()->clearChannels();
        }

        void startEngine()
        {
            engine.patchEditor = &editor;
            engine.mixerPanel = editor.mixerPanel;
            engine.arrangement = &arrangement;
            engine.engineRunning = true;
            engine.prepareToPlay (blockFrames, sampleRate);
            position = 0;
        }

        /** Renders seconds of the patch with the live clock ticking for the
            patch's clocks every 20 ms, as it does while the engine runs;
            input, when given, is fed to the device input. */
        Sound render (double seconds, const std::function<float (int)>& input = {})
        {
            Sound sound;
            juce::AudioBuffer<float> block (2, blockFrames);

            for (int done = 0; done < (int) (seconds * sampleRate); done += blockFrames, position += blockFrames)
            {
                if (position % framesPerTick == 0)
                    for (auto* module : *editor.root->modules)
                        if (auto* clock = dynamic_cast<MidiClock*> (module); clock != nullptr && ! clock->isInternal())
                            clock->sendToOutputs (Event::CLOCK);

                block.clear();

                if (input)
                    for (int i = 0; i < blockFrames; ++i)
                        for (int channel = 0; channel < 2; ++channel)
                            block.setSample (channel, i, input (position + i));

                engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockFrames));

                for (int i = 0; i < blockFrames; ++i)
                {
                    const auto l = block.getSample (0, i), r = block.getSample (1, i);
                    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << "at frame " << position + i;
                    sound.left.push_back (std::isfinite (l) ? l : 0.0f);
                    sound.right.push_back (std::isfinite (r) ? r : 0.0f);
                }
            }

            return sound;
        }

        template <typename ModuleType>
        ModuleType* find()
        {
            for (auto* module : *editor.root->modules)
                if (auto* found = dynamic_cast<ModuleType*> (module))
                    return found;

            return nullptr;
        }

        void expectSound (const Sound& sound, const char* when)
        {
            EXPECT_GT (rms (sound), 0.01) << when;
            EXPECT_LT (rms (sound), 1.0) << when;
        }

        void checkNotePlayed (const std::function<void (bool)>& note)
        {
            EXPECT_LT (rms (render (0.5)), silence) << "sounds before a note is played";
            note (true);
            expectSound (render (1.0), "while a note is held");
            note (false);
            const auto release = render (1.0);
            EXPECT_LT (rms (release, release.size() / 2), silence) << "the envelope does not close after the note";
        }

        void checkPitchWheel()
        {
            const auto straight = render (1.0);
            expectSound (straight, "before the wheel moves");

            auto* wheel = find<PitchBendModule>();
            ASSERT_NE (wheel, nullptr);
            wheel->liveBend (16383);
            render (0.1);
            const auto bent = render (1.0);
            expectSound (bent, "with the wheel up");
            EXPECT_GT (upwardZeroCrossings (bent), upwardZeroCrossings (straight) * 1.05) << "the pitch does not follow the wheel";
        }

        void checkAudioInput()
        {
            // No device runs here: the input gets the strip that a device's
            // first input channel gives it when the patch is loaded.
            auto* input = find<AudioIn>();
            ASSERT_NE (input, nullptr);
            input->channelId = editor.mixerPanel->addChannel ("In 1", Mixer::Channel::inputs);
            editor.mixerPanel->setModule (input->channelId, input);
            editor.mixerPanel->audioInputs.push_back (input);

            EXPECT_LT (rms (render (0.5)), silence) << "sounds without input";

            const auto tone = [] (int at)
            {
                return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * at / sampleRate);
            };
            render (0.1, tone);  // the input reaches the patch a block late
            const auto through = render (0.5, tone);
            EXPECT_GT (rms (through), 0.05) << "the input does not reach the output";
            EXPECT_NEAR (upwardZeroCrossings (through), 220, 2) << "the output is not the input's tone";

            auto* recorder = find<AudioRecorderModule>();
            ASSERT_NE (recorder, nullptr);
            recorder->toggleRecording();
            render (0.5, tone);
            recorder->toggleRecording();
            EXPECT_GT (recorder->getTakeLength(), (int) (0.4 * sampleRate)) << "the input was not recorded";

            recorder->setTransportState (AudioRecorderModule::playing);
            const auto playback = render (0.3);
            EXPECT_GT (rms (playback), 0.1) << "the take does not play back";
        }

        /** Silent with the clock ticking but the transport stopped; after
            Play, the power of the sound's changes jumps (a note starts) on
            exactly the steps of the loaded pattern that hold an active cell,
            for two rounds. Power, not level, so that a reverb's or a delay's
            tail under a new note does not hide it. */
        void checkPatternWithTransport()
        {
            EXPECT_LT (rms (render (0.5)), silence) << "sounds before the transport runs";

            const int steps = SequenceEditor::gridWidth.load();
            std::vector<bool> pattern;

            for (int step = 0; step < steps; ++step)
            {
                bool active = false;

                for (int row = 0; row < SequenceEditor::gridHeight.load(); ++row)
                    active = active || SequenceEditor::getCell (step, row)->active.load();

                pattern.push_back (active);
            }

            // The next tick after Play starts the first step.
            TransportActions::play (arrangement, &editor);
            ASSERT_TRUE (arrangement.isPlaying());
            const int silentFrames = (framesPerTick - position % framesPerTick) % framesPerTick;
            const auto played = render ((silentFrames + 2 * steps * framesPerStep + framesPerStep) / sampleRate);
            expectSound (played, "with the transport running");
            ASSERT_NE (std::count (pattern.begin(), pattern.end(), true), 0) << "the pattern holds no note";

            const auto changes = changesOf (played);
            std::vector<double> rises;

            for (int step = 0; step < 2 * steps; ++step)
            {
                const auto start = (size_t) (silentFrames + step * framesPerStep);
                const auto before = power (changes, start - juce::jmin (start, (size_t) framesPerTick), start);
                rises.push_back (power (changes, start, start + 2 * (size_t) framesPerTick) - before);
            }

            const auto strongest = *std::max_element (rises.begin(), rises.end());
            std::vector<bool> heard, expected;

            for (int step = 0; step < 2 * steps; ++step)
            {
                heard.push_back (rises[(size_t) step] > 0.15 * strongest);
                expected.push_back (pattern[(size_t) (step % steps)]);
            }

            EXPECT_EQ (heard, expected) << "the notes heard do not follow the pattern";
        }

        AudioEngine engine;
        SynthEditor editor { 44100.0, 512 };
        TrackNavigator arrangement;
        int position = 0;
    };
}

TEST (ExamplePatches, TheSamplesMenuOffersThirteenPatchesAsItems1001To1013)
{
    const auto patches = ExamplePatches::getAll();
    const juce::StringArray expected { "_2osc_gate_wrk", "_3osc_broad_wrk", "_3oscV2_wrk", "_4osctest_wrk", "_4osctest2_wrk",
                                       "audiorecorder_wrk", "dual_macro_wrk", "padtest_wrk", "pitchbend_wrk", "sh_echo_wrk",
                                       "step1_wrk", "step2_wrk", "step3_wrk" };
    juce::StringArray offered;

    for (size_t i = 0; i < patches.size(); ++i)
        if (patches[i].first.contains ("wrk"))
        {
            EXPECT_EQ (MainMenuIds::firstExample + (int) i, 1001 + offered.size()) << patches[i].first;
            offered.add (patches[i].first);
        }

    EXPECT_EQ (offered, expected);
}

// Every example loads through the patch editor's text loader with all its
// modules and cables, and does what its line in ExamplePatches.txt says when
// played as a user plays it.
TEST_F (ExamplePatchTest, EachExampleLoadsCompletelyAndDoesWhatItsDescriptionSays)
{
    const std::map<juce::String, Play> howToPlay {
        { "_2osc_gate_wrk", Play::noteOnGate },   { "_3osc_broad_wrk", Play::byItself },
        { "_3oscV2_wrk", Play::byItself },        { "_4osctest_wrk", Play::byItself },
        { "_4osctest2_wrk", Play::byItself },     { "audiorecorder_wrk", Play::audioInput },
        { "dual_macro_wrk", Play::byItself },     { "padtest_wrk", Play::padHit },
        { "pitchbend_wrk", Play::pitchWheel },    { "sh_echo_wrk", Play::byItself },
        { "step1_wrk", Play::transport },         { "step2_wrk", Play::transport },
        { "step3_wrk", Play::transport },
    };

    int tested = 0;

    for (const auto& [name, text] : ExamplePatches::getAll())
    {
        if (! name.contains ("wrk"))
            continue;

        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (howToPlay.count (name), 1u);
        ++tested;

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);

        TransportActions::stop (arrangement, &editor, nullptr);
        editor.clearPatch();
        const auto result = editor.loadFromString (text);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_EQ (countModules (*editor.root), countModules (*xml)) << "a module is missing";
        EXPECT_EQ ((int) editor.root->connections->size(), countCables (*xml)) << "a cable is missing";

        startEngine();

        switch (howToPlay.at (name))
        {
            case Play::byItself:
                expectSound (render (1.5), "by itself");
                break;

            case Play::noteOnGate:
            {
                auto* gate = find<MidiGate>();
                ASSERT_NE (gate, nullptr);
                EXPECT_EQ (gate->getChannel(), 1);
                checkNotePlayed ([gate] (bool on) { on ? gate->liveNoteOn (57, 100) : gate->liveNoteOff (57); });
                break;
            }

            case Play::padHit:
            {
                auto* pad = find<PadModule>();
                ASSERT_NE (pad, nullptr);
                checkNotePlayed ([pad] (bool on) { on ? pad->gateOn (100, 57) : pad->gateOff (57); });
                break;
            }

            case Play::pitchWheel:  checkPitchWheel(); break;
            case Play::audioInput:  checkAudioInput(); break;
            case Play::transport:   checkPatternWithTransport(); break;
        }
    }

    EXPECT_EQ (tested, 13);
}
