#include "CanvasTestSupport.h"

#include "graph/PrefabFactory.h"
#include "ui/patch/ModulePicture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Change = std::function<void (Module&)>;

/** A 120 x 140 module with a named audio input, value input and audio output. */
std::unique_ptr<Module> makeModule()
{
    auto module = std::make_unique<Module> ("Osc");
    module->setBounds (0, 0, 120, 140);

    for (auto [direction, type, name] : { std::tuple (Terminal::IN, Terminal::AUDIO, "In"),
                                          std::tuple (Terminal::IN, Terminal::VALUE, "Freq"),
                                          std::tuple (Terminal::OUT, Terminal::AUDIO, "Out") })
    {
        auto* pin = new Pin (type);
        pin->name = name;
        module->addPin (direction, pin);
    }

    return module;
}

/** A module with a symbol of its own, as the gain module's arcs: a stroke
    that crosses its output pin and a line of text. */
class SymbolModule : public Module
{
public:
    SymbolModule() : Module ("Symbol") {}

    void paintKeptDrawing (juce::Graphics& g) override
    {
        g.setColour (colour);
        juce::Path stroke;
        stroke.startNewSubPath (10.0f, 30.0f);
        stroke.quadraticTo ((float) getWidth() * 0.5f, 5.0f, (float) getWidth(), 40.0f);
        g.strokePath (stroke, juce::PathStrokeType (2.0f));
        g.setFont (12.0f);
        g.drawText (label, 20, 70, 80, 16, juce::Justification::centred);
    }

    juce::uint64 describeKeptDrawing() const override { return (juce::uint64) label.hashCode64() ^ colour.getARGB(); }

    juce::String label = "EQ";
    juce::Colour colour = juce::Colours::white;
};

std::unique_ptr<Module> makeSymbolModule()
{
    auto module = std::make_unique<SymbolModule>();
    module->setBounds (0, 0, 120, 140);
    module->addPin (Terminal::IN, new Pin (Terminal::AUDIO));
    module->addPin (Terminal::OUT, new Pin (Terminal::AUDIO));
    module->pins[1]->y = 30;  // under the stroke
    return module;
}

/** The module's own painting (not its children) over the canvas colour, at a scale. */
juce::Image paintOf (Module& module, float scale, const std::function<void (Module&, juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) module.getWidth() * scale) + 8,
                       juce::roundToInt ((float) module.getHeight() * scale) + 8, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff222222));
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (module.getLocalBounds());  // as the canvas clips its children
    paint (module, g);
    return image;
}

/** The module's common look drawn straight onto the canvas, keeping nothing. */
juce::Image paintDirect (Module& module, float scale = 1.0f)
{
    return paintOf (module, scale, [] (Module& m, juce::Graphics& g) { ModulePicture::paintDirectly (m, g); });
}

juce::Image paintKept (Module& module, float scale = 1.0f)
{
    return paintOf (module, scale, [] (Module& m, juce::Graphics& g) { m.paint (g); });
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;

    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  juce::jmax (std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())));
        }
    return largest;
}

bool samePixels (const juce::Image& a, const juce::Image& b) { return largestChannelDifference (a, b) == 0; }
}

//==============================================================================
// The kept picture must look like the module drawn straight onto the canvas:
// anti-aliased edges composited twice may differ by a step or two of 255.
TEST (ModulePicture, LooksLikeTheModuleDrawnStraightOntoTheCanvas)
{
    const struct { const char* what; Change change; float scale; } cases[] = {
        { "resting", [] (Module&) {}, 1.0f },
        { "selected", [] (Module& m) { m.selected = true; }, 1.0f },
        { "an instrument", [] (Module& m) { m.isInstrument = true; }, 1.0f },
        { "a glowing input", [] (Module& m) { m.pins[0]->activityLevel = 0.2f; }, 1.0f },
        { "a pin picked for wiring", [] (Module& m) { m.pins[2]->selected = true; }, 1.0f },
        { "zoomed in", [] (Module& m) { m.pins[2]->activityLevel = 0.1f; }, 2.0f },
        { "zoomed out", [] (Module&) {}, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto module = makeModule();
        c.change (*module);

        const auto kept = paintKept (*module, c.scale);
        const auto direct = paintDirect (*module, c.scale);
        EXPECT_LE (largestChannelDifference (kept, direct), 2) << c.what;
        EXPECT_TRUE (samePixels (paintKept (*module, c.scale), kept)) << c.what << ": drawn again from the kept image";
    }
}

// After every change, the long-lived module must look exactly like a new
// module in the same state: a kept picture that misses a change shows up here.
TEST (ModulePicture, IsDrawnAnewExactlyWhenItsStillPartChanges)
{
    const struct { const char* what; Change change; bool drawnAnew; } steps[] = {
        { "nothing changed", [] (Module&) {}, false },
        { "an input starts to glow", [] (Module& m) { m.pins[0]->activityLevel = 0.2f; }, true },
        { "its glow changes", [] (Module& m) { m.pins[0]->activityLevel = 0.1f; }, false },
        { "its glow ends", [] (Module& m) { m.pins[0]->activityLevel = 0.0f; }, true },
        { "the module is selected", [] (Module& m) { m.selected = true; }, true },
        { "a pin is renamed", [] (Module& m) { m.pins[1]->name = "Fm"; }, true },
        { "the module becomes an instrument", [] (Module& m) { m.isInstrument = true; }, true },
        { "the module is widened", [] (Module& m) { m.setSize (160, 140); }, true },
        { "a pin is picked for wiring", [] (Module& m) { m.pins[2]->selected = true; }, true },
    };

    auto module = makeModule();
    paintKept (*module);
    ModulePicture probe;  // the module's own picture is not reachable; count on a second one
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        probe.paint (*module, g);
    }

    std::vector<Change> applied;

    for (const auto& step : steps)
    {
        step.change (*module);
        applied.push_back (step.change);

        const auto before = probe.getStillRenderCount();
        {
            juce::Image image (juce::Image::ARGB, 200, 200, true);
            juce::Graphics g (image);
            probe.paint (*module, g);
        }
        EXPECT_EQ (probe.getStillRenderCount() - before, step.drawnAnew ? 1 : 0) << step.what;

        auto twin = makeModule();
        for (const auto& change : applied)
            change (*twin);

        EXPECT_TRUE (samePixels (paintKept (*module), paintKept (*twin))) << step.what;
    }
}

// A module's own still drawing is kept too, and still lies over every pin,
// glowing ones included, as when the module drew it after the common look.
TEST (ModulePicture, KeepsTheModulesOwnDrawingOverItsPins)
{
    const struct { const char* what; Change change; float scale; } cases[] = {
        { "resting", [] (Module&) {}, 1.0f },
        { "the output glows under the drawing", [] (Module& m) { m.pins[1]->activityLevel = 0.2f; }, 1.0f },
        { "selected, output picked", [] (Module& m) { m.selected = true; m.pins[1]->selected = true; }, 1.0f },
        { "zoomed in, glowing", [] (Module& m) { m.pins[1]->activityLevel = 0.1f; }, 2.0f },
        { "zoomed out", [] (Module&) {}, 0.5f },
        { "narrowed past the drawing", [] (Module& m) { m.setSize (60, 140); }, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto module = makeSymbolModule();
        c.change (*module);

        const auto kept = paintKept (*module, c.scale);
        const auto direct = paintDirect (*module, c.scale);
        EXPECT_LE (largestChannelDifference (kept, direct), 2) << c.what;
        EXPECT_FALSE (samePixels (kept, paintOf (*makeModule(), c.scale, [] (Module&, juce::Graphics&) {})))
            << c.what << ": something was drawn";
        EXPECT_TRUE (samePixels (paintKept (*module, c.scale), kept)) << c.what << ": drawn again from the kept image";
    }

    juce::ScopedJuceInitialiser_GUI gui;
    for (const int prefab : { 100, 46 })  // the gain module's arcs, the 3-band EQ's curve and letters
    {
        std::unique_ptr<Module> module (PrefabFactory::getInstance()->getPrefab (prefab, 44100.0f, 512));
        ASSERT_NE (module, nullptr) << prefab;
        EXPECT_NE (module->describeKeptDrawing(), 0u) << prefab;

        for (auto* pin : module->pins)
            pin->activityLevel = 0.2f;

        const auto direct = paintDirect (*module);
        EXPECT_LE (largestChannelDifference (paintKept (*module), direct), 2) << prefab;
    }
}

// The kept drawing is drawn anew when what it shows changes, not when a pin glows.
TEST (ModulePicture, DrawsTheModulesOwnDrawingAnewExactlyWhenItChanges)
{
    const struct { const char* what; std::function<void (SymbolModule&)> change; bool drawnAnew; } steps[] = {
        { "nothing changed", [] (SymbolModule&) {}, false },
        { "the output glows", [] (SymbolModule& m) { m.pins[1]->activityLevel = 0.2f; }, false },
        { "the module is selected", [] (SymbolModule& m) { m.selected = true; }, false },
        { "its text changes", [] (SymbolModule& m) { m.label = "LP"; }, true },
        { "its colour changes", [] (SymbolModule& m) { m.colour = juce::Colours::orange; }, true },
        { "the module is widened", [] (SymbolModule& m) { m.setSize (160, 140); }, true },
    };

    auto module = makeSymbolModule();
    auto& symbol = static_cast<SymbolModule&> (*module);
    auto twin = makeSymbolModule();
    ModulePicture probe;
    const auto paintProbe = [&]
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        probe.paint (*module, g);
    };
    paintProbe();
    paintKept (*module);

    for (const auto& step : steps)
    {
        step.change (symbol);
        step.change (static_cast<SymbolModule&> (*twin));

        const auto before = probe.getKeptRenderCount();
        paintProbe();
        EXPECT_EQ (probe.getKeptRenderCount() - before, step.drawnAnew ? 1 : 0) << step.what;
        EXPECT_TRUE (samePixels (paintKept (*module), paintKept (*twin))) << step.what;
    }
}
