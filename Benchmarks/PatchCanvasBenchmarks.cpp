// The patch canvas's repaint tick on a 100-module patch with 99 cables: one
// paint of the whole canvas with its modules and cables on an offscreen image
// and one pin-activity pass, each as a fraction of the 33 ms tick on one core.
// Half the audio pins carry a signal and glow.

#include "RealTimeFraction.h"
#include "WiredPatch.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "ui/patch/CableGeometry.h"
#include "ui/patch/ModulePicture.h"
#include "ui/patch/PinActivityMeter.h"
#include "ui/patch/SynthEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int numModules = 100;
    constexpr int sineId = 71;
    constexpr int gainId = 100;

    /** Ten rows of sine -> gain pairs, each pair wired, each gain into the next sine's neighbour. */
    void buildPatch (SynthEditor& editor)
    {
        auto& root = *editor.root;

        for (int k = 0; k < numModules; ++k)
        {
            auto* module = PrefabFactory::getInstance()->getPrefab (k % 2 == 0 ? sineId : gainId, 44100.0f, 512);
            module->setTopLeftPosition (40 + (k % 10) * 170, 40 + (k / 10) * 170);
            module->patchPosition = module->getPosition();
            root.modules->push_back (module);
            editor.addAndMakeVisible (module);
        }

        wireNeighbours (root);

        // Half the audio pins carry a signal, so the pass does real work.
        for (auto* module : *root.modules)
            for (auto* pin : module->pins)
                if (pin->getType() == Terminal::AUDIO && (module->index % 2) == 0)
                {
                    pin->buffer->setNotClear();
                    pin->buffer->setSample (0, 100, 0.5f);
                }
    }

    void paintHundredModulePatch (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SynthEditor editor (44100.0, 512);
        editor.setSize (1800, 1800);
        buildPatch (editor);
        PinActivityMeter::update (*editor.root);  // the pins with a signal glow
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        // The tick repaints a canvas already shown: its first paint (the
        // modules' kept pictures drawn, fonts loaded) is measured apart.
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        reportRealTimeFraction (state, 0.033);
        editor.clearPatch();
    }

    /** The first paint of a patch just opened: every module's kept picture is drawn. */
    void paintHundredModulePatchFirstTime (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::Image image (juce::Image::ARGB, 1800, 1800, true);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto editor = std::make_unique<SynthEditor> (44100.0, 512);
            editor->setSize (1800, 1800);
            buildPatch (*editor);
            PinActivityMeter::update (*editor->root);
            state.ResumeTiming();

            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, true);
            }

            state.PauseTiming();
            editor->clearPatch();
            editor.reset();
            state.ResumeTiming();
        }
    }

    /** The common look of the 100 modules (no subclass drawing, no children),
        from the kept pictures or drawn straight, for comparing the two in one run. */
    void commonModuleLook (benchmark::State& state, bool kept)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SynthEditor editor (44100.0, 512);
        editor.setSize (1800, 1800);
        buildPatch (editor);
        PinActivityMeter::update (*editor.root);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        std::vector<ModulePicture> pictures (editor.root->modules->size());

        for (auto _ : state)
        {
            juce::Graphics g (image);

            for (size_t k = 0; k < pictures.size(); ++k)
            {
                auto& module = *(*editor.root->modules)[k];
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (module.getPosition());
                g.reduceClipRegion (module.getLocalBounds());

                if (kept)
                    pictures[k].paint (module, g);
                else
                    ModulePicture::paintDirectly (module, g);
            }
        }

        reportRealTimeFraction (state, 0.033);
        editor.clearPatch();
    }

    void commonModuleLookKept (benchmark::State& state) { commonModuleLook (state, true); }
    void commonModuleLookDrawnStraight (benchmark::State& state) { commonModuleLook (state, false); }

    void pinActivityPass (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SynthEditor editor (44100.0, 512);
        buildPatch (editor);

        for (auto _ : state)
            PinActivityMeter::update (*editor.root);

        reportRealTimeFraction (state, 0.033);
        editor.clearPatch();
    }
}

BENCHMARK (paintHundredModulePatch)->Unit (benchmark::kMillisecond);
BENCHMARK (paintHundredModulePatchFirstTime)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (commonModuleLookKept)->Unit (benchmark::kMillisecond);
BENCHMARK (commonModuleLookDrawnStraight)->Unit (benchmark::kMillisecond);
BENCHMARK (pinActivityPass)->Unit (benchmark::kMicrosecond);
