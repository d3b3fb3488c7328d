#include "engine/MidiProcessor.h"
#include "modules/control/MidiGate.h"
#include "scripting/FastBus.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

/** The router on JUCE's real ALSA sequencer backend: a virtual port of the
    test plays the part of a keyboard plugged in while the program runs. */
TEST (LiveMidiOnAlsa, AVirtualPortPluggedInIsEnabledAndItsNotesOpenTheGate)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "No ALSA sequencer device (/dev/snd/seq): this machine's kernel has no snd-seq, "
                        "so virtual MIDI ports cannot be made or listed here.";

    TrackNavigator navigator;
    SynthEditor editor (44100.0, 512);
    auto* gate = new MidiGate();
    gate->configurePins();
    gate->setChannel (3);
    editor.root->modules->push_back (gate);
    FastBus::publish<bool> ("running", true);

    juce::AudioDeviceManager devices;
    MidiProcessor router (&editor, &devices);
    router.selectedChannel = 3;

    const juce::String portName ("Wirebank test keyboard");
    auto keyboard = juce::MidiOutput::createNewDevice (portName);
    ASSERT_NE (keyboard, nullptr) << "the sequencer refused a virtual port";

    // The port shows as an input; the router's once-a-second poll finds and enables it.
    juce::String identifier;
    const bool enabled = wirebank::test::runMessageLoopUntil ([&]
    {
        for (const auto& device : juce::MidiInput::getAvailableDevices())
            if (device.name.contains (portName))
                identifier = device.identifier;
        return identifier.isNotEmpty() && devices.isMidiInputDeviceEnabled (identifier);
    }, 5000);
    ASSERT_TRUE (enabled) << "found as \"" << identifier << "\"";

    keyboard->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return gate->isOpen(); }, 2000));

    keyboard->sendMessageNow (juce::MidiMessage::noteOff (1, 60));
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return ! gate->isOpen(); }, 2000));

    keyboard.reset();
    editor.clearPatch();
}
