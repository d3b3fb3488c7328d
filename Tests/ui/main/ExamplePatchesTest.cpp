#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "modules/control/MidiGate.h"
#include "modules/control/PadModule.h"
#include "project/Project.h"
#include "ui/main/ExamplePatches.h"
#include "ui/main/MainMenuIds.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

    /** What a patch sounds like when it runs by itself, or after play. */
    struct Rendering
    {
        double rms = 0.0;
        bool finite = true;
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
            engine.mixerPanel.reset();
            editor.clearPatch();
            Mixer::getInstance()->clearChannels();
        }

        Rendering render (double seconds, const std::function<void (Module&)>& play = {})
        {
            engine.patchEditor = &editor;
            engine.mixerPanel = editor.mixerPanel;
            engine.engineRunning = true;
            engine.prepareToPlay (512, 44100.0);

            if (play)
                for (auto* module : *editor.root->modules)
                    if (module != nullptr)
                        play (*module);

            Rendering result;
            double sum = 0.0;
            juce::int64 count = 0;
            juce::AudioBuffer<float> block (2, 512);

            for (int done = 0; done < (int) (seconds * 44100.0); done += block.getNumSamples())
            {
                block.clear();
                engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, block.getNumSamples()));

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                    {
                        const auto x = block.getSample (channel, i);
                        result.finite = result.finite && std::isfinite (x);
                        sum += (double) x * x;
                        ++count;
                    }
            }

            result.rms = std::sqrt (sum / (double) juce::jmax ((juce::int64) 1, count));
            return result;
        }

        AudioEngine engine;
        SynthEditor editor { 44100.0, 512 };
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
// modules and cables, and renders: sound where the patch plays by itself or
// once a note is played into it, finite silence where it waits for input.
TEST_F (ExamplePatchTest, EachExampleLoadsCompletelyAndSoundsAsItsNameSays)
{
    const auto playNote = [] (Module& module)
    {
        if (auto* gate = dynamic_cast<MidiGate*> (&module))
            gate->liveNoteOn (57, 100);
        else if (auto* pad = dynamic_cast<PadModule*> (&module))
            pad->gateOn (100, 57);
    };

    enum class Expect { playsAlone, playsANote, waits };
    const std::map<juce::String, Expect> expectations {
        { "_2osc_gate_wrk", Expect::playsANote }, { "_3osc_broad_wrk", Expect::playsAlone },
        { "_3oscV2_wrk", Expect::playsAlone },    { "_4osctest_wrk", Expect::playsAlone },
        { "_4osctest2_wrk", Expect::playsAlone }, { "audiorecorder_wrk", Expect::waits },
        { "dual_macro_wrk", Expect::playsAlone }, { "padtest_wrk", Expect::playsANote },
        { "pitchbend_wrk", Expect::playsAlone },  { "sh_echo_wrk", Expect::playsAlone },
        { "step1_wrk", Expect::waits },           { "step2_wrk", Expect::waits },
        { "step3_wrk", Expect::waits },
    };

    int tested = 0;

    for (const auto& [name, text] : ExamplePatches::getAll())
    {
        if (! name.contains ("wrk"))
            continue;

        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (expectations.count (name), 1u);
        const auto expect = expectations.at (name);
        ++tested;

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);

        editor.clearPatch();
        const auto result = editor.loadFromString (text);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_EQ (countModules (*editor.root), countModules (*xml)) << "a module is missing";
        EXPECT_EQ ((int) editor.root->connections->size(), countCables (*xml)) << "a cable is missing";

        if (expect == Expect::waits)
        {
            const auto quiet = render (1.0);
            EXPECT_TRUE (quiet.finite);
            EXPECT_LT (quiet.rms, 1.0e-4);
        }
        else
        {
            const auto sound = render (1.5, expect == Expect::playsANote ? playNote : std::function<void (Module&)>());
            EXPECT_TRUE (sound.finite);
            EXPECT_GT (sound.rms, 0.01);
            EXPECT_LT (sound.rms, 1.0);
        }
    }

    EXPECT_EQ (tested, 13);
}
