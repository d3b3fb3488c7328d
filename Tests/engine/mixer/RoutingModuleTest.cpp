/*
 * Checks the modules that carry audio between a patch and the mixer or the device: their pins,
 * names, sizes and volumes, the choice of an input, the bus mix buffer and the selector's output.
 * The modules are used alone, without an engine. Values set through a property object take effect
 * when the message loop runs, so those tests run it before they look, whereas calls such as
 * setSelectedAudioInput() and process() are checked at once.
 */
#include "engine/AudioIn.h"
#include "engine/AudioInSelector.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "MixerTestSupport.h"
#include "Support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct PinSpec
    {
        Terminal::TDirection direction;
        Terminal::TType type;
        const char* name;
    };

    // Compares the pins in order, since cables and other tests address them by index. The size
    // assertion returns from this helper before a missing pin could be read, but the calling test
    // goes on with its next check.
    void expectPins (Module& module, std::initializer_list<PinSpec> expected)
    {
        ASSERT_EQ (module.pins.size(), expected.size()) << module.getName();
        size_t i = 0;
        for (const auto& spec : expected)
        {
            const auto* pin = module.pins[i++];
            EXPECT_EQ (pin->direction, spec.direction) << module.getName() << " pin " << spec.name;
            EXPECT_EQ (pin->getType(), spec.type) << module.getName() << " pin " << spec.name;
            EXPECT_EQ (pin->name, spec.name) << module.getName();
        }
    }
}

TEST (RoutingModules, HaveTheirPinsNamesAndSizes)
{
    AudioOut out;
    AuxOut aux;
    AudioIn in;
    BusOut bus;
    AudioInSelector selector (256);

    Module* modules[] = { &out, &aux, &in, &bus, &selector };
    const char* names[] = { "Audio out", "Aux out", "Audio in", "Bus out", "Audio selector" };

    for (size_t i = 0; i < std::size (modules); ++i)
    {
        modules[i]->configurePins();
        EXPECT_EQ (modules[i]->getName(), names[i]);
        EXPECT_TRUE (modules[i]->isPrefab);
        EXPECT_FALSE (modules[i]->isContainer);
        EXPECT_EQ (modules[i]->getWidth(), 120);
        EXPECT_EQ (modules[i]->getHeight(), modules[i] == &selector ? 160 : 140);
        EXPECT_EQ (modules[i]->getCategory(), modules[i] == &selector ? "Audio" : "Input / Output");
    }

    expectPins (out, { { Terminal::IN, Terminal::AUDIO, "L" }, { Terminal::IN, Terminal::AUDIO, "R" } });
    expectPins (aux, { { Terminal::IN, Terminal::AUDIO, "L" }, { Terminal::IN, Terminal::AUDIO, "R" } });
    expectPins (in, { { Terminal::OUT, Terminal::AUDIO, "In" } });
    // A bus has no pins at all; its audio is collected in mixBuffer instead.
    expectPins (bus, {});
    expectPins (selector, { { Terminal::IN, Terminal::VALUE, "Sel" }, { Terminal::IN, Terminal::AUDIO, "A" },
                            { Terminal::IN, Terminal::AUDIO, "B" }, { Terminal::IN, Terminal::AUDIO, "C" },
                            { Terminal::OUT, Terminal::AUDIO, "Out" } });
    EXPECT_EQ (selector.bufferSize, 256);
    EXPECT_EQ (bus.channelId, 0);
}

TEST (RoutingModules, StartAtTheDefaultVolumeNotSilence)
{
    AudioOut out;
    EXPECT_EQ (VolumeAdjustable::defaultVolume, 1.0f);
    EXPECT_EQ (out.getVolume(), VolumeAdjustable::defaultVolume);
    // The property must start at the same value as the volume itself, or the slider would show
    // something other than what is applied.
    EXPECT_EQ ((float) out.volumeProperty->value.getValue(), VolumeAdjustable::defaultVolume);
}

TEST (RoutingModules, SetVolumeMovesThePropertyAndTellsTheStrip)
{
    BusOut bus;
    ChangeCounter strip;
    // The cast selects the change broadcaster of the VolumeAdjustable part, and removal below has
    // to use the same one.
    static_cast<VolumeAdjustable&> (bus).addChangeListener (&strip);

    bus.setVolume (0.5f);
    runMessageLoop();

    EXPECT_EQ (bus.getVolume(), 0.5f);
    EXPECT_EQ ((float) bus.volumeProperty->value.getValue(), 0.5f);
    // Asks for at least one notification without fixing the number.
    EXPECT_GE (strip.count, 1);
    // The counter is declared after the bus and so destroyed before it; without this the bus would
    // be left with a pointer to a dead listener.
    static_cast<VolumeAdjustable&> (bus).removeChangeListener (&strip);
}

TEST (RoutingModules, TheVolumePropertySetsTheVolume)
{
    AuxOut aux;
    auto* properties = aux.getProperties();
    ASSERT_EQ (properties->size(), 1);
    EXPECT_EQ ((*properties)[0]->getName(), "Volume");
    // Takes over the component from the list of plain pointers, which is then emptied.
    std::unique_ptr<juce::PropertyComponent> slider ((*properties)[0]);
    properties->clear();

    aux.volumeProperty->value = 0.25;
    runMessageLoop();

    EXPECT_EQ (aux.getVolume(), 0.25f);
}

TEST (AudioInModule, WithoutADeviceOffersOneInputAndIgnoresOthers)
{
    AudioIn in;
    ASSERT_EQ (in.inputNames.size(), 1);
    EXPECT_EQ (in.inputNames[0], "No inputs available");
    EXPECT_EQ (in.getSelectedAudioInput(), 0);

    // Only index 0 exists while the list has one name, so 3 and -1 both leave the selection alone.
    in.setSelectedAudioInput (3);
    in.setSelectedAudioInput (-1);
    EXPECT_EQ (in.getSelectedAudioInput(), 0);

    // The valid range follows the name list: with a second name, index 1 can be chosen, and the
    // property value moves with it.
    in.inputNames.add ("Capture 2");
    in.setSelectedAudioInput (1);
    EXPECT_EQ (in.getSelectedAudioInput(), 1);
    EXPECT_EQ ((int) in.inputValue.getValue(), 1);

    in.inputValue = 7;   // the "Audio Input" property: out of range is ignored
    runMessageLoop();
    EXPECT_EQ (in.getSelectedAudioInput(), 1);

    in.inputValue = 0;
    runMessageLoop();
    EXPECT_EQ (in.getSelectedAudioInput(), 0);
}

TEST (AudioInModule, ShortensLongInputNames)
{
    // The 21 characters are cut to the first 10 plus three dots; the 12 characters of the next
    // name are left whole.
    EXPECT_EQ (AudioIn::shortenedName ("system:capture_123456"), "system:cap...");
    EXPECT_EQ (AudioIn::shortenedName ("Capture 1234"), "Capture 1234");
}

TEST (BusOutModule, ClearMixBufferGrowsToTheBlockAndClears)
{
    BusOut bus;
    EXPECT_EQ (bus.mixBuffer.getNumChannels(), 2);
    EXPECT_EQ (bus.mixBuffer.getNumSamples(), 0);

    bus.clearMixBuffer (128);
    // Leaves a signal in the buffer, so that growing it to 256 samples has to clear the old
    // content as well as the new part.
    juce::FloatVectorOperations::fill (bus.mixBuffer.getWritePointer (0), 0.5f, 128);

    bus.clearMixBuffer (256);
    ASSERT_EQ (bus.mixBuffer.getNumSamples(), 256);
    EXPECT_EQ (bus.mixBuffer.getMagnitude (0, 256), 0.0f);

    // Asking for a write pointer resets JUCE's cleared flag. The flag being set again afterwards
    // shows that a call with an unchanged size still clears.
    juce::FloatVectorOperations::fill (bus.mixBuffer.getWritePointer (1), 0.5f, 256);
    bus.clearMixBuffer (256);
    EXPECT_EQ (bus.mixBuffer.getNumSamples(), 256);
    EXPECT_EQ (bus.mixBuffer.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (bus.mixBuffer.hasBeenCleared());

    // A negative size counts as zero samples.
    bus.clearMixBuffer (-5);
    EXPECT_EQ (bus.mixBuffer.getNumSamples(), 0);
}

TEST (AudioInSelectorModule, RoundsAndLimitsTheSelection)
{
    struct Case { float selection; int choice; };
    // Halves round up, so 1.5 gives 2 and 0.5 gives 1, while 1.49 gives 1. Results are limited to
    // the three inputs 0 to 2: 7.0 becomes 2 and -3.0 becomes 0.
    const Case cases[] = { { 1.5f, 2 }, { -0.4f, 0 }, { 7.0f, 2 }, { 0.5f, 1 }, { 1.49f, 1 }, { -3.0f, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (AudioInSelector::choiceFor (c.selection), c.choice) << c.selection;
}

TEST (AudioInSelectorModule, PassesTheChosenInputOrSilence)
{
    AudioInSelector selector (64);
    selector.configurePins();
    SourcePin a, b, select (Terminal::VALUE);
    a.fill (0.25f);
    b.fill (-0.75f);
    a.connectTo (selector, 1);
    b.connectTo (selector, 2);

    selector.process();
    // This reference is kept over the later process() calls, so it relies on the module writing
    // into the same buffer object each time.
    const auto& out = *selector.pins[4]->buffer;
    EXPECT_EQ (out.getSample (0, 63), 0.25f) << "no selection cable chooses A";

    select.connectTo (selector, 0);
    select.pin.value = 1.0f;
    selector.process();
    EXPECT_EQ (out.getSample (0, 0), -0.75f);
    // JUCE treats a buffer with the cleared flag set as silent, so the flag must be off while
    // audio is passed and on again when the chosen input has no cable.
    EXPECT_FALSE (out.hasBeenCleared());

    select.pin.value = 2.0f;   // C has no cable
    selector.process();
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);
    EXPECT_TRUE (out.hasBeenCleared());
}
