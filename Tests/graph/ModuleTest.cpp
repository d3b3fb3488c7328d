/*
 * Checks the graph's basic building block from construction to destruction: defaults, pin layout
 * and numbering, block size limits, properties, painting and the order of teardown. A module is at
 * once a node with pins and a container that owns child modules and cables, so several tests use
 * it in both roles. Property edits and editor settings reach it through change messages, which the
 * tests deliver synchronously because no message loop runs. The last part uses subclasses that log
 * their own destruction to pin down the order in which a container takes itself apart.
 */
#include "GraphTestSupport.h"

#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A juce::Value normally tells its listeners later, from the message loop. Passing true sends
    // the change at once, so the result can be checked on the next line.
    void deliverValueChange (juce::Value& value)
    {
        value.getValueSource().sendChangeMessage (true);
    }
}

TEST (Module, NewModuleIsAnEmptyContainerWithEngineDefaults)
{
    Module module;

    EXPECT_EQ (module.getWidth(), 120);
    EXPECT_EQ (module.getHeight(), 140);
    EXPECT_TRUE (module.pins.empty());
    EXPECT_TRUE (module.getName().isEmpty());
    EXPECT_EQ (module.index, 0);
    EXPECT_EQ (module.getId(), 0);
    EXPECT_DOUBLE_EQ (module.sampleRate, 44100.0);
    EXPECT_EQ (module.bufferSize, 512);
    EXPECT_TRUE (module.isContainer);
    EXPECT_FALSE (module.isPrefab);
    // Both lists exist from the start, though empty, so children and cables can be added to a new
    // module straight away.
    ASSERT_NE (module.modules, nullptr);
    ASSERT_NE (module.connections, nullptr);
    EXPECT_TRUE (module.modules->empty());
    EXPECT_TRUE (module.connections->empty());
    EXPECT_EQ (module.getLayer(), Module::MODULES);
    EXPECT_EQ (module.getCategory(), "none");
    EXPECT_EQ (module.getDescription(), "not available");
    EXPECT_TRUE (module.image.isValid());
}

TEST (Module, NamedModuleShowsItsNameInTheLabel)
{
    Module module ("Filter");

    EXPECT_EQ (module.getName(), "Filter");
    EXPECT_EQ (module.nameLabel->getText(), "Filter");
    EXPECT_EQ (module.nameValue->toString(), "Filter");
}

TEST (Module, PinsArePlacedInTwoColumnsAndNumberedByModuleIndex)
{
    Module module;
    // Has to be set before the pins are added, because each pin takes its number from it at that
    // moment.
    module.index = 7;

    auto* out1 = addPinTo (module, Terminal::OUT, Terminal::AUDIO);
    auto* out2 = addPinTo (module, Terminal::OUT, Terminal::VALUE);
    auto* in1 = addPinTo (module, Terminal::IN, Terminal::EVENT);

    struct Expected { Pin* pin; int x, y; juce::int64 index; Terminal::TDirection direction; };
    // Outputs sit at the width minus 10, so 120 - 10 = 110, and inputs at 0. Each column starts at
    // y = 10 and steps by 20, while numbers run through both columns: the input is third and gets
    // 7 * 100 + 3 = 703, yet stands at the top of its own column.
    const Expected table[] = { { out1, 110, 10, 701, Terminal::OUT },
                               { out2, 110, 30, 702, Terminal::OUT },
                               { in1,    0, 10, 703, Terminal::IN } };

    for (auto& row : table)
    {
        EXPECT_EQ (row.pin->x, row.x);
        EXPECT_EQ (row.pin->y, row.y);
        EXPECT_EQ (row.pin->index, row.index);
        EXPECT_EQ (row.pin->direction, row.direction);
    }

    // Adding a pin without a direction leaves its number and position as they were, so both can be
    // chosen beforehand.
    auto* unplaced = new Pin (Terminal::AUDIO);
    unplaced->index = 4242;
    unplaced->x = 3;
    module.addPin (unplaced);

    EXPECT_EQ (module.pins.size(), 4u);
    EXPECT_EQ (unplaced->index, 4242);
    EXPECT_EQ (unplaced->x, 3);

    // The unplaced pin counts as an input (its direction is input by default).
    module.addPin (Terminal::IN);
    // Given just a direction, the module creates the pin itself, as an audio pin.
    EXPECT_EQ (module.pins.back()->getType(), Terminal::AUDIO);
    // Two inputs are already there, so the third goes to 10 + 2 * 20 = 50. It is the fifth pin
    // overall, hence 705.
    EXPECT_EQ (module.pins.back()->y, 50);
    EXPECT_EQ (module.pins.back()->index, 705);
}

TEST (Module, WideningMovesOutputPinsAndOutputTerminals)
{
    Module container;
    auto* input = addPinTo (container, Terminal::IN, Terminal::AUDIO);
    auto* output = addPinTo (container, Terminal::OUT, Terminal::AUDIO);

    // Terminals are child modules in the container's list, not pins, so a change of width has to
    // reach them separately.
    auto* outTerminal = new TerminalModule (Terminal::OUT, Terminal::VALUE);
    auto* inTerminal = new TerminalModule (Terminal::IN, Terminal::VALUE);
    outTerminal->setTopLeftPosition (10, 33);
    inTerminal->setTopLeftPosition (10, 77);
    container.modules->push_back (outTerminal);
    container.modules->push_back (inTerminal);

    container.setSize (200, 140);

    EXPECT_EQ (output->x, 190);
    EXPECT_EQ (input->x, 0);
    // An output terminal is moved to the right edge with a gap of 4: 200 - 120 - 4 = 76. Its
    // height in the container, 33, is kept, and input terminals do not move.
    EXPECT_EQ (outTerminal->getPosition(), juce::Point<int> (200 - 120 - 4, 33));
    EXPECT_EQ (outTerminal->getWidth(), 120);
    EXPECT_EQ (inTerminal->getPosition(), juce::Point<int> (10, 77));
    EXPECT_EQ (container.nameLabel->getBounds(), juce::Rectangle<int> (0, 140 - 32, 200, 24));
}

TEST (Module, ValueOutputPinIsTheFirstValueOutput)
{
    Module module;
    addPinTo (module, Terminal::IN, Terminal::VALUE);
    addPinTo (module, Terminal::OUT, Terminal::AUDIO);

    // An input of the right type and an output of the wrong type are both passed over. With no
    // match the result is null, which callers have to allow for.
    EXPECT_EQ (module.getValueOutputPin(), nullptr);

    auto* valueOut = addPinTo (module, Terminal::OUT, Terminal::VALUE);
    addPinTo (module, Terminal::OUT, Terminal::VALUE);

    EXPECT_EQ (module.getValueOutputPin(), valueOut);
}

TEST (Module, ConnectPinsIgnoresPositionsOutsideThePinList)
{
    Module module;
    auto* first = addPinTo (module, Terminal::IN, Terminal::AUDIO);
    auto* second = addPinTo (module, Terminal::IN, Terminal::AUDIO);
    Pin other (Terminal::AUDIO);

    // With two pins the valid positions are 0 and 1, so these calls try one far past the end, one
    // just past it and one below zero.
    module.connectPins (5, &other);
    module.connectPins (2, &other);
    module.connectPins (-1, &other);

    EXPECT_TRUE (first->connections.empty());
    EXPECT_TRUE (second->connections.empty());

    module.connectPins (1, &other);
    ASSERT_EQ (second->connections.size(), 1u);
    EXPECT_EQ (second->connections.front(), &other);
}

TEST (Module, BlockSizeNeverExceedsThePinBuffers)
{
    struct Case { int asked; int stored; };
    // The size is limited at both ends: anything above the maximum becomes the maximum and a
    // negative size becomes 0. A module that handles bufferSize frames therefore stays inside its
    // pins' buffers.
    const Case table[] = { { 256, 256 }, { Pin::maxBlockSize, Pin::maxBlockSize },
                           { Pin::maxBlockSize + 1, Pin::maxBlockSize }, { 8192, Pin::maxBlockSize }, { -5, 0 } };

    for (auto& row : table)
    {
        Module module;
        module.setBuffersize (row.asked);
        EXPECT_EQ (module.bufferSize, row.stored) << "asked " << row.asked;
    }

    // A pin allocates the full maximum at once, so a later change of block size needs no new
    // buffer.
    EXPECT_EQ (Pin (Terminal::AUDIO).buffer->getNumSamples(), Pin::maxBlockSize);
}

TEST (Module, TakesRateAndBlockSizeFromTheEditorBroadcastOnly)
{
    CapturedLog log;
    // The block size is larger than a pin can hold, so the same broadcast also shows the limit
    // being applied.
    SynthEditor editor (48000.0, 4096);
    Module module ("Osc");
    auto* pin = addPinTo (module, Terminal::OUT, Terminal::AUDIO);

    // A change message from a sender that is not the editor must leave the settings alone.
    pin->sendSynchronousChangeMessage();
    EXPECT_DOUBLE_EQ (module.sampleRate, 44100.0);
    EXPECT_EQ (module.bufferSize, 512);

    editor.addChangeListener (&module);
    editor.sendSynchronousChangeMessage();
    // The module is destroyed before the editor, which would otherwise keep a pointer to a dead
    // listener.
    editor.removeChangeListener (&module);

    EXPECT_DOUBLE_EQ (module.sampleRate, 48000.0);
    EXPECT_EQ (module.bufferSize, Pin::maxBlockSize);
    // The message gives the size after limiting, 1024, not the 4096 that the editor asked for.
    EXPECT_TRUE (log.lines.contains ("Module Osc using sample rate 48000 Hz and buffer size of 1024 samples."))
        << log.lines.joinIntoString ("\n");
}

TEST (Module, PropertyValuesDriveTheFlags)
{
    Module module ("Sub");

    struct Case { juce::var text; bool displayAtRoot; };
    // Text is read as a whole number and only a positive one counts as true, so "abc" reads as 0
    // and gives false.
    const Case table[] = { { "2", true }, { "abc", false }, { "1", true }, { "0", false }, { "-3", false } };

    for (auto& row : table)
    {
        module.displayRootValue->setValue (row.text);
        deliverValueChange (*module.displayRootValue);
        EXPECT_EQ (module.displayAtRootLevel, row.displayAtRoot) << row.text.toString();
        // The module also writes the cleaned-up flag back into the value. The row "-3" proves it:
        // juce::var would turn that text into true, as it is not zero.
        EXPECT_EQ (static_cast<bool> (module.displayRootValue->getValue()), row.displayAtRoot);
    }

    module.instrumentValue->setValue (true);
    deliverValueChange (*module.instrumentValue);
    EXPECT_TRUE (module.isInstrument);

    // Text that is no number switches the flag off; it does not keep the previous setting.
    module.instrumentValue->setValue ("nonsense");
    deliverValueChange (*module.instrumentValue);
    EXPECT_FALSE (module.isInstrument);

    // One edit has to reach both the module's name and its visible label.
    module.nameValue->setValue ("Renamed");
    deliverValueChange (*module.nameValue);
    EXPECT_EQ (module.getName(), "Renamed");
    EXPECT_EQ (module.nameLabel->getText(), "Renamed");
}

TEST (Module, GetPropertiesFillsTheSameListWithNewComponents)
{
    Module module;

    auto* first = module.getProperties();
    ASSERT_EQ (first->size(), 3);
    // The caller owns the components, normally a property panel; the module keeps just the list
    // and a pointer to the name field.
    std::unique_ptr<juce::PropertyComponent> a (first->getUnchecked (0)), b (first->getUnchecked (1)), c (first->getUnchecked (2));

    EXPECT_EQ (a->getName(), "Name");
    EXPECT_EQ (b->getName(), "Display at root");
    EXPECT_EQ (c->getName(), "Is instrument");
    EXPECT_EQ (module.nameProperty, a.get());

    // Asking again empties the same list and fills it anew. It must not delete the earlier
    // components, which still belong to a, b and c.
    auto* second = module.getProperties();
    EXPECT_EQ (second, first);
    ASSERT_EQ (second->size(), 3);
    std::unique_ptr<juce::PropertyComponent> d (second->getUnchecked (0)), e (second->getUnchecked (1)), f (second->getUnchecked (2));
    // The first component is still alive, so its address cannot have been reused and a different
    // address proves a new object.
    EXPECT_NE (d.get(), a.get());
    // The module's pointer follows the newest name field, so an older one is no longer reached
    // through it.
    EXPECT_EQ (module.nameProperty, d.get());
}

TEST (Module, PinGlowFollowsEventAgeAndAudioLevel)
{
    Pin eventPin (Terminal::EVENT);
    // A fixed time is passed in place of the clock, which makes the ages below exact.
    const juce::uint32 now = 100000;

    EXPECT_FLOAT_EQ (Module::getPinActivity (eventPin, now), 0.0f);  // never sent

    // An age of 100 ms gives half the glow. At now + 250 the age is 350 ms and the glow has gone
    // out.
    eventPin.lastEventTime = now - 100;
    EXPECT_NEAR (Module::getPinActivity (eventPin, now), 0.5f, 1.0e-6f);
    EXPECT_NEAR (Module::getPinActivity (eventPin, now) * 0.55f, 0.275f, 1.0e-6f);
    EXPECT_FLOAT_EQ (Module::getPinActivity (eventPin, now + 250), 0.0f);

    Pin audioPin (Terminal::AUDIO);
    // The audio level is multiplied by 4 and capped at 1: 0.1 gives 0.4, while 0.9 would give 3.6
    // and is cut to 1.
    audioPin.activityLevel = 0.1f;
    EXPECT_NEAR (Module::getPinActivity (audioPin, now), 0.4f, 1.0e-6f);
    audioPin.activityLevel = 0.9f;
    EXPECT_FLOAT_EQ (Module::getPinActivity (audioPin, now), 1.0f);

    Pin valuePin (Terminal::VALUE);
    // Even at full level a value pin shows no glow; its type decides that.
    valuePin.activityLevel = 1.0f;
    EXPECT_FLOAT_EQ (Module::getPinActivity (valuePin, now), 0.0f);
}

TEST (Module, PinColoursByTypeAndRingBrightensWithActivity)
{
    EXPECT_EQ (Module::getPinColour (0), juce::Colours::orange);
    EXPECT_EQ (Module::getPinColour (1), juce::Colours::lightblue);
    EXPECT_EQ (Module::getPinColour (2), juce::Colours::yellow);
    EXPECT_EQ (Module::getPinColour (3), juce::Colours::green);
    EXPECT_EQ (Module::getPinColour (4), juce::Colours::violet);
    // A number beyond the known types falls back to light blue, the same colour as type 1.
    EXPECT_EQ (Module::getPinColour (5), juce::Colours::lightblue);

    Pin pin (Terminal::AUDIO);
    EXPECT_EQ (Module::getPinRingColour (pin, 0.0f), juce::Colours::orange);

    const auto bright = Module::getPinRingColour (pin, 1.0f);
    EXPECT_EQ (bright.getRed(), 255);
    // Brightening moves each channel towards 255 and leaves 1 / 1.8 of the distance. From 0 that
    // is 255 - 141.7, rounded to 113. Red is already at 255 and stays there.
    EXPECT_EQ (bright.getBlue(), juce::roundToInt (255.0f - 255.0f / 1.8f));  // orange has no blue
    EXPECT_GT (bright.getGreen(), juce::Colours::orange.getGreen());

    // Selection overrides the type's colour, even with no activity.
    pin.selected = true;
    EXPECT_EQ (Module::getPinRingColour (pin, 0.0f), juce::Colours::white);
}

TEST (Module, InstrumentIconIsDrawnOnlyWhenMarked)
{
    Module module;
    // Inside the first white square of the centred 64 x 64 icon (top-left at 28, 38).
    const juce::Point<int> insideIcon (28 + 10, 38 + 18);

    // Paints into a fresh, cleared image on each call, so no window is needed and nothing of an
    // earlier picture remains. The module is captured by reference, so the second call sees the
    // changed flag.
    const auto render = [&module]
    {
        juce::Image image (juce::Image::ARGB, module.getWidth(), module.getHeight(), true);
        juce::Graphics g (image);
        module.paint (g);
        return image;
    };

    EXPECT_NE (render().getPixelAt (insideIcon.x, insideIcon.y), juce::Colours::white);

    module.isInstrument = true;
    EXPECT_EQ (render().getPixelAt (insideIcon.x, insideIcon.y), juce::Colours::white);

    // On a 4 x 4 module a centred 64-pixel icon would start at -30. The point is that painting
    // gets through; the size check below merely ends the test.
    Module tiny;
    tiny.setSize (4, 4);
    tiny.isInstrument = true;
    juce::Image small (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (small);
    tiny.paint (g);
    EXPECT_EQ (small.getWidth(), 4);
}

//==============================================================================
namespace
{
    // Destructors take no arguments, so the logging types reach the list through this pointer. It
    // must point to a living list whenever one of them is destroyed.
    std::vector<juce::String>* destructionLog = nullptr;

    struct LoggedPin : public Pin
    {
        LoggedPin (juce::String tagToUse) : Pin (Terminal::AUDIO), tag (std::move (tagToUse)) {}
        ~LoggedPin() override { destructionLog->push_back ("pin " + tag); }
        juce::String tag;
    };

    struct LoggedCable : public Connection
    {
        using Connection::Connection;
        // Runs before the base class destructor, so the entry is written before the cable unlinks
        // its pins.
        ~LoggedCable() override { destructionLog->push_back ("cable"); }
    };

    struct LoggedChild : public Module
    {
        explicit LoggedChild (juce::String tagToUse) : tag (std::move (tagToUse)) {}

        // Runs before the Module destructor deletes the pins, so they can still be read here, and
        // the child's entry comes before those of its pins.
        ~LoggedChild() override
        {
            // Its pin's link into the container must be gone before the container's pins go.
            for (auto* pin : pins)
                destructionLog->push_back ("child " + tag + (pin->terminalLink == nullptr ? " unlinked" : " still linked"));
        }

        juce::String tag;
    };
}

TEST (Module, DestructionGoesCablesThenPinsThenChildren)
{
    std::vector<juce::String> log;
    destructionLog = &log;

    {
        auto container = std::make_unique<Module> ("Sub");
        auto* containerPin = new LoggedPin ("container");
        container->addPin (Terminal::IN, containerPin);

        auto* source = new LoggedChild ("source");
        auto* sourcePin = new LoggedPin ("source");
        source->addPin (Terminal::OUT, sourcePin);
        // Ties the inner pin to the container's own pin. Destroying the container has to clear
        // this link before that pin is deleted.
        sourcePin->terminalLink = containerPin;

        auto* target = new LoggedChild ("target");
        auto* targetPin = new LoggedPin ("target");
        target->addPin (Terminal::IN, targetPin);
        targetPin->connections.push_back (sourcePin);

        container->modules->push_back (source);
        container->modules->push_back (target);
        // Hands the cable to the container, which deletes it at the end of this block together
        // with the pins and children.
        container->addConnection (new LoggedCable (source, sourcePin, target, targetPin));
    }

    // The list is a local variable, so the pointer is reset before the list goes away.
    destructionLog = nullptr;

    // The container's pin goes before the children, so a link still set at that point would refer
    // to a dead pin. The source entry is the one that tests this, as the target never had such a
    // link. Children go in list order, each followed by its own pin.
    const std::vector<juce::String> expected { "cable", "pin container",
                                               "child source unlinked", "pin source",
                                               "child target unlinked", "pin target" };
    EXPECT_EQ (log, expected);
}
