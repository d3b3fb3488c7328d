#include "engine/AudioEngine.h"
#include "engine/AudioOut.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Pin.h"
#include "modules/sound/ADSRModule.h"
#include "modules/sound/ChorusModule.h"
#include "modules/sound/DelayModule.h"
#include "modules/sound/DistortionModule.h"
#include "modules/sound/GainModule.h"
#include "modules/sound/LPFilterModule.h"
#include "modules/sound/OscillatorModule.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"
#include "ui/patch/SynthEditor.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

// The audio callback's cost per 512-frame block at 44.1 kHz, as the fraction of
// the block's real-time duration (11.6 ms) on one core ("realtime" counter).
// The engine's own overhead is the empty graph, and the difference between
// the 40-module patch run by the engine and the same modules run directly.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;


/** The engine with a patch editor, a mixer panel and a stereo device block. */
struct EngineRig
{
    EngineRig()
    {
        engine.patchEditor = &editor;
        engine.mixerPanel = panel;
        engine.engineRunning = true;
        engine.prepareToPlay (blockSize, rate);
    }

    ~EngineRig() { Mixer::getInstance()->clearChannels(); }

    /** Eight voices of five modules: oscillator, envelope, low-pass filter,
        distortion and an effect, each audio input fed by the voice's previous
        audio output and each value input by a constant; the first voice goes
        to an "Audio out". */
    void buildFortyModules()
    {
        auto& root = *editor.root;
        constant = std::make_unique<Pin> (Terminal::VALUE);
        constant->direction = Terminal::OUT;
        constant->value = 0.5f;

        using Maker = std::function<Module*()>;
        const std::vector<Maker> effects = {
            [] { return new DelayModule (rate, blockSize); },
            [] { return new ChorusModule (rate, blockSize); },
            [] { return new GainModule ((float) rate, blockSize); },
        };

        Pin* firstVoiceOutput = nullptr;

        for (int voice = 0; voice < 8; ++voice)
        {
            Module* oscillator = nullptr;

            if (voice % 2 == 0)
            {
                auto* sine = new OscillatorModule<Sine> (rate, blockSize, nullptr);
                sine->configurePins();
                sine->setMono (true);
                oscillator = sine;
            }
            else
            {
                auto* saw = new OscillatorModule<Sawtooth> (rate, blockSize, nullptr);
                saw->configurePins();
                saw->setMono (true);
                oscillator = saw;
            }

            const std::vector<Module*> chain = { oscillator, new ADSRModule (rate, blockSize), new LPFilterModule (rate, blockSize),
                                                 new DistortionModule (rate, blockSize), effects[(size_t) voice % effects.size()]() };
            Pin* previousAudio = nullptr;

            for (auto* module : chain)
            {
                if (module != oscillator)
                    module->configurePins();

                Pin* audioOut = nullptr;

                for (auto* pin : module->pins)
                {
                    if (pin->direction == Terminal::IN && pin->getType() == Terminal::VALUE)
                        pin->connections.push_back (constant.get());
                    else if (pin->direction == Terminal::IN && pin->getType() == Terminal::AUDIO && previousAudio != nullptr)
                        pin->connections.push_back (previousAudio);
                    else if (pin->direction == Terminal::OUT && pin->getType() == Terminal::AUDIO && audioOut == nullptr)
                        audioOut = pin;
                }

                if (audioOut != nullptr)
                    previousAudio = audioOut;

                root.modules->push_back (module);
                modules.push_back (module);
            }

            if (voice == 0)
                firstVoiceOutput = previousAudio;
        }

        auto* output = new AudioOut();
        output->configurePins();
        output->pins[0]->connections.push_back (firstVoiceOutput);
        output->pins[1]->connections.push_back (firstVoiceOutput);
        root.modules->push_back (output);

        const int id = panel->addChannel ("Out 1", Mixer::Channel::outputs);
        output->channelId = id;
        panel->setModule (id, output);
        panel->audioOutputs.push_back (output);

        engine.prepareToPlay (blockSize, rate);
    }

    void runBlock()
    {
        engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&device, 0, blockSize));
        benchmark::DoNotOptimize (device.getReadPointer (0));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    SynthEditor editor { rate, blockSize };
    std::shared_ptr<MixerPanel> panel = std::make_shared<MixerPanel>();
    AudioEngine engine;
    juce::AudioBuffer<float> device { 2, blockSize };
    std::unique_ptr<Pin> constant;
    std::vector<Module*> modules;  // owned by the root
};

void BM_EngineEmptyGraph (benchmark::State& state)
{
    EngineRig rig;

    for (auto _ : state)
        rig.runBlock();

    reportRealTimeFraction (state, blockSeconds);
}

void BM_EngineFortyModules (benchmark::State& state)
{
    EngineRig rig;
    rig.buildFortyModules();

    for (auto _ : state)
        rig.runBlock();

    reportRealTimeFraction (state, blockSeconds);
}

// The same forty modules called one after the other without the engine.
void BM_FortyModulesDirect (benchmark::State& state)
{
    EngineRig rig;
    rig.buildFortyModules();

    for (auto _ : state)
    {
        for (auto* module : rig.modules)
            module->process();

        benchmark::DoNotOptimize (rig.modules.front()->pins[3]->buffer->getReadPointer (0));
    }

    reportRealTimeFraction (state, blockSeconds);
}
}

BENCHMARK (BM_EngineEmptyGraph);
BENCHMARK (BM_EngineFortyModules);
BENCHMARK (BM_FortyModulesDirect);
