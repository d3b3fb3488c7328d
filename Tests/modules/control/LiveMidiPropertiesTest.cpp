/*
 * Checks the property rows of the gate, clock and output modules without a window, and the icons
 * that five catalogue modules paint. Rows are reduced to a name, kind and range by describe and
 * compared with a table. Edits are simulated by writing to a module's juce::Value, running the
 * message loop through settle, and then reading both the module's own state and the Value, since a
 * corrected input has to show up in both.
 */
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "graph/PrefabFactory.h"
#include "graph/PrefabIcons.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // The numbers stay 0 for rows that are not sliders, so a table entry such as { "Internal",
    // "switch" } matches without spelling them out.
    struct Row
    {
        juce::String name;
        juce::String kind;   // "slider", "choice" or "switch"
        double minimum = 0.0, maximum = 0.0, step = 0.0;
    };

    // Tells the kind by the JUCE class of the row. A slider row whose child is no slider gets a
    // kind of its own, so the comparison fails there instead of a null pointer being followed.
    Row describe (juce::PropertyComponent& component)
    {
        Row row { component.getName(), "other" };

        if (dynamic_cast<juce::SliderPropertyComponent*> (&component) != nullptr)
        {
            // The row's slider is its only child.
            auto* slider = dynamic_cast<juce::Slider*> (component.getChildComponent (0));
            row.kind = slider != nullptr ? "slider" : "slider without its control";
            if (slider != nullptr)
            {
                row.minimum = slider->getMinimum();
                row.maximum = slider->getMaximum();
                row.step = slider->getInterval();
            }
        }
        else if (dynamic_cast<juce::ChoicePropertyComponent*> (&component) != nullptr)
        {
            row.kind = "choice";
        }
        else if (dynamic_cast<juce::BooleanPropertyComponent*> (&component) != nullptr)
        {
            row.kind = "switch";
        }

        return row;
    }

    /** The rows a module offers; the caller owns them, as a property panel does. */
    juce::OwnedArray<juce::PropertyComponent> rowsOf (Module& module)
    {
        juce::OwnedArray<juce::PropertyComponent> rows;
        for (auto* row : *module.getProperties())
            rows.add (row);
        return rows;
    }

    // juce::Value tells its listeners asynchronously, so a module reacts to a written Value only
    // once the message loop has run.
    void settle() { wirebank::test::runMessageLoopFor (50); }
}

TEST (LiveMidiProperties, EachModuleOffersOnlyItsOwnRows)
{
    MidiGate gate;
    MidiClock clock;
    MidiOut out;

    const struct { Module* module; std::vector<Row> rows; } cases[] {
        { &gate,  { { "channel", "slider", 1, 16, 1 } } },
        { &clock, { { "channel", "slider", 1, 16, 1 }, { "Tempo", "slider", 1, 240, 0.1 }, { "Internal", "switch" } } },
        { &out,   { { "MIDI Device", "choice" }, { "MIDI Channel", "slider", 1, 16, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module->getName());

        // Asked twice, as a panel does on each selection: fresh rows each time, never doubled.
        rowsOf (*c.module);
        // The rows of the first call are already deleted here, as its returned array was a
        // temporary. A module that kept adding to one list would now offer the clock's three rows
        // as six.
        const auto rows = rowsOf (*c.module);
        ASSERT_EQ (rows.size(), (int) c.rows.size());

        for (int k = 0; k < rows.size(); ++k)
        {
            const auto row = describe (*rows[k]);
            EXPECT_EQ (row.name, c.rows[(size_t) k].name);
            EXPECT_EQ (row.kind, c.rows[(size_t) k].kind);
            EXPECT_DOUBLE_EQ (row.minimum, c.rows[(size_t) k].minimum);
            EXPECT_DOUBLE_EQ (row.maximum, c.rows[(size_t) k].maximum);
            EXPECT_NEAR (row.step, c.rows[(size_t) k].step, 1e-9);
        }
    }

    // The device choices are the names listed at construction, "None" first.
    const auto rows = rowsOf (out);
    auto& choice = dynamic_cast<juce::ChoicePropertyComponent&> (*rows[0]);
    EXPECT_EQ (choice.getChoices(), out.getDeviceNames());
    EXPECT_EQ (choice.getChoices()[0], "None");
}

TEST (LiveMidiProperties, EditedValuesReachTheModuleAndStayInRange)
{
    MidiGate gate;
    MidiClock clock;
    MidiOut out;

    // One edit: typed is written to value, then stored reads the module back. It is a function
    // because the state has to be read after the edit, not when the table is built. shownAfter is
    // compared as text, so "12" and 12 count as equal.
    struct Case
    {
        const char* what;
        juce::Value* value;
        juce::var typed;
        std::function<double()> stored;
        double expected;
        juce::var shownAfter;
    };

    // The order matters, since the cases share the three modules. The gate and the tempo pull a
    // bad input to the lowest value, so channel 0 becomes 1. The output module keeps what it had:
    // channel 20 leaves the 5 set by the case before it.
    const Case cases[] {
        { "gate channel",           &gate.channelValue, 7,        [&] { return gate.getChannel(); }, 7, 7 },
        { "gate channel 0",         &gate.channelValue, 0,        [&] { return gate.getChannel(); }, 1, 1 },
        { "gate channel as text",   &gate.channelValue, "12",     [&] { return gate.getChannel(); }, 12, 12 },
        { "gate channel not a number", &gate.channelValue, "abc", [&] { return gate.getChannel(); }, 1, 1 },
        { "clock tempo",            &clock.tempoValue, 90.5,      [&] { return clock.getTempo(); }, 90.5, 90.5 },
        { "clock tempo 0",          &clock.tempoValue, 0.0,       [&] { return clock.getTempo(); }, 1, 1.0 },
        { "out channel",            &out.channelValue, 5,         [&] { return out.getMidiChannel(); }, 5, 5 },
        { "out channel 20",         &out.channelValue, 20,        [&] { return out.getMidiChannel(); }, 5, 5 },
        { "out device beyond list", &out.deviceValue, out.getDeviceNames().size() + 3,
                                                                  [&] { return out.getSelectedMidiOutput(); }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        *c.value = c.typed;
        settle();
        EXPECT_DOUBLE_EQ (c.stored(), c.expected);
        EXPECT_EQ (c.value->getValue().toString(), c.shownAfter.toString());
    }

    // The switch starts and stops the clock's own ticking.
    clock.internalValue = true;
    // Value notifications are merged until delivered, so without this run the switch could go on
    // and off again with the module seeing only the last state.
    settle();
    EXPECT_TRUE (clock.isInternal());
    EXPECT_TRUE (clock.isRunning());
    clock.internalValue = false;
    settle();
    EXPECT_FALSE (clock.isRunning());

    // A direct call shows in the row without being applied twice.
    out.setMidiChannel (9);
    settle();
    EXPECT_EQ ((int) out.channelValue.getValue(), 9);
    EXPECT_EQ (out.getMidiChannel(), 9);
}

TEST (LiveMidiModules, DrawTheirCatalogueIconUnscaledAtTwentyFiveForty)
{
    for (const int id : { 61, 62, 63, 86, 89 })   // gate, out, note, pitch bend, clock
    {
        SCOPED_TRACE (id);
        std::unique_ptr<Module> module (PrefabFactory::getInstance()->getPrefab (id, 44100.0f, 512));
        ASSERT_NE (module, nullptr);
        const auto icon = PrefabIcons::forPrefab (id);
        ASSERT_TRUE (icon.isValid());

        juce::Image painted (juce::Image::ARGB, module->getWidth(), module->getHeight(), true);
        {
            // The Graphics object is closed before any pixel is read, so that the drawing has
            // reached the image.
            juce::Graphics g (painted);
            module->paint (g);
        }

        int opaque = 0, matching = 0;
        // Only fully opaque icon pixels are compared; a translucent one would be blended with the
        // background the module paints. Each colour component may differ by up to 7.
        for (int y = 0; y < icon.getHeight(); ++y)
            for (int x = 0; x < icon.getWidth(); ++x)
                if (const auto wanted = icon.getPixelAt (x, y); wanted.getAlpha() == 255)
                {
                    ++opaque;
                    const auto got = painted.getPixelAt (25 + x, 40 + y);
                    matching += std::abs (got.getRed() - wanted.getRed()) < 8 && std::abs (got.getGreen() - wanted.getGreen()) < 8
                             && std::abs (got.getBlue() - wanted.getBlue()) < 8 ? 1 : 0;
                }

        // Keeps a nearly blank icon from passing on a handful of pixels.
        ASSERT_GT (opaque, 20);
        // More than nine tenths must match: of 400 opaque pixels, at least 361.
        EXPECT_GT (matching, opaque * 9 / 10);
    }
}
