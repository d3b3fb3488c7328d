/*
 * Checks two gate sources, a pad and an on-screen keyboard, whose pin 0 holds the current gate
 * value and note and whose pin 1 sends gate events. GateFixture links two receiving pins to pin 1
 * and records both, so one sent event is recorded twice and the first copies sit at even indices.
 * The tests play through direct calls, button states or the keyboard state. Settings are changed
 * through setters, which act at once, or through juce::Value properties, which need the message
 * loop to run before the module reacts.
 */
#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/Pin.h"
#include "modules/control/KeyboardModule.h"
#include "modules/control/PadModule.h"

#include "graph/ModuleSettings.h"

#include "Support/EventRecorder.h"
#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
    // Two receiving pins linked to the module's event output, as cables link them.
    struct GateFixture
    {
        // Configures the pins first, since pins[1] is used right after. Build the fixture before
        // the first event that should be recorded.
        explicit GateFixture (Module& moduleToWatch) : module (moduleToWatch)
        {
            module.configurePins();

            for (auto& input : inputs)
            {
                input = std::make_unique<Pin> (Terminal::EVENT);
                input->addEventListener (&recorder);
                module.pins[1]->connections.push_back (input.get());
            }
        }

        Module& module;
        // Declared before the pins, which hold its address: members are destroyed in reverse
        // order, so the recorder outlives them. The module in turn must outlive the fixture, which
        // refers to it.
        EventRecorder recorder;
        std::unique_ptr<Pin> inputs[2];
    };

    template <typename GateSource>
    void checkGatePair()
    {
        GateSource source;
        GateFixture fixture (source);

        source.gateOn (100, 36);
        EXPECT_FLOAT_EQ (source.pins[0]->value.load(), 100.0f);
        EXPECT_EQ (source.pins[0]->note.load(), 36);

        // gateOff clears the value but leaves the note, so a reader can still tell which note
        // ended.
        source.gateOff (36);
        EXPECT_FLOAT_EQ (source.pins[0]->value.load(), 0.0f);
        EXPECT_EQ (source.pins[0]->note.load(), 36);

        // Each linked input gets its own copy of each event, in order.
        ASSERT_EQ (fixture.recorder.events.size(), 4u);
        const auto& on = fixture.recorder.events[0];
        EXPECT_EQ (on.type, Event::GATE);
        EXPECT_EQ (on.name, "gate on");
        EXPECT_EQ (on.value, 100);
        EXPECT_EQ (on.note, 36);
        EXPECT_EQ (fixture.recorder.events[1].name, "gate on");

        const auto& off = fixture.recorder.events[2];
        EXPECT_EQ (off.type, Event::GATE);
        EXPECT_EQ (off.name, "gate off");
        EXPECT_EQ (off.value, 0);
        EXPECT_EQ (off.note, 36);
    }
}

TEST (GateSources, KeyboardSendsGateOnAndOff)
{
    checkGatePair<KeyboardModule>();
}

TEST (GateSources, PadSendsGateOnAndOff)
{
    checkGatePair<PadModule>();
}

TEST (GateSources, GateValueReachesTheEndOfTheTerminalLink)
{
    PadModule pad;
    pad.configurePins();
    Pin containerPin (Terminal::VALUE);
    // The gate's value and note are passed on to the linked pin as well, without a process() call.
    pad.pins[0]->terminalLink = &containerPin;

    pad.gateOn (64, 64);
    EXPECT_FLOAT_EQ (containerPin.value.load(), 64.0f);
    EXPECT_EQ (containerPin.note.load(), 64);
}

TEST (GateSources, PadAndKeyboardSettingsKeepTheirPropertyValues)
{
    PadModule pad;
    EXPECT_EQ (pad.getNote(), 64);
    // The setters limit the channel, here 0 to 1, and update the property before returning, so no
    // message loop is needed.
    pad.setChannel (0);
    pad.setNote (36);
    pad.setHold (true);
    EXPECT_EQ (pad.getChannel(), 1);
    EXPECT_EQ (static_cast<int> (pad.noteValue.getValue()), 36);
    EXPECT_TRUE (static_cast<bool> (pad.holdValue.getValue()));

    KeyboardModule keyboard;
    keyboard.setChannel (-3);
    EXPECT_EQ (keyboard.getChannel(), 1);
    keyboard.setChannel (10);
    EXPECT_EQ (static_cast<int> (keyboard.channelValue.getValue()), 10);
}

namespace
{
    struct PadPress
    {
        const char* what;
        bool hold;
        std::vector<juce::Button::ButtonState> states;
        std::vector<const char*> expected;  // event names, in order
        bool latchedAfter;
    };
}

TEST (GateSources, PadButtonStatesGiveGatesMomentaryOrLatching)
{
    using B = juce::Button;
    // With hold off, a change to buttonDown sends a gate on and a change to another state sends a
    // gate off, even when nothing was pressed. With hold on, the first press sends a gate on and
    // latches, releases send nothing, and the second press sends the gate off and unlatches.
    const PadPress cases[] = {
        { "press and release", false, { B::buttonOver, B::buttonDown, B::buttonOver }, { "gate off", "gate on", "gate off" }, false },
        { "mouse passes over an idle pad", false, { B::buttonOver, B::buttonNormal }, { "gate off", "gate off" }, false },
        { "hold: press and release", true, { B::buttonDown, B::buttonOver }, { "gate on" }, true },
        { "hold: second press", true, { B::buttonDown, B::buttonOver, B::buttonDown, B::buttonNormal }, { "gate on", "gate off" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PadModule pad;
        GateFixture fixture (pad);
        pad.setHold (c.hold);

        for (auto state : c.states)
            pad.getPadButton().setState (state);

        std::vector<juce::String> names;
        for (size_t i = 0; i < fixture.recorder.events.size(); i += 2)  // two linked inputs each get a copy
            names.push_back (fixture.recorder.events[i].name);

        ASSERT_EQ (names.size(), c.expected.size());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ (names[i], c.expected[i]);

        EXPECT_EQ (pad.isLatched(), c.latchedAfter);
    }
}

TEST (GateSources, PadPlaysItsNoteAtVelocity64)
{
    PadModule pad;
    GateFixture fixture (pad);
    pad.noteValue = 36;  // typed into the panel
    // The assignment reaches the module through an asynchronous juce::Value callback; without this
    // wait the press could still play the earlier note.
    wirebank::test::runMessageLoopFor (50);

    pad.getPadButton().setState (juce::Button::buttonDown);
    EXPECT_FLOAT_EQ (pad.pins[0]->value.load(), 64.0f);
    EXPECT_EQ (pad.pins[0]->note.load(), 36);
    pad.getPadButton().setState (juce::Button::buttonNormal);
    EXPECT_FLOAT_EQ (pad.pins[0]->value.load(), 0.0f);

    ASSERT_EQ (fixture.recorder.events.size(), 4u);
    EXPECT_EQ (fixture.recorder.events[0].value, 64);
    EXPECT_EQ (fixture.recorder.events[0].note, 36);
    EXPECT_EQ (fixture.recorder.events[2].note, 36);
}

TEST (GateSources, HoldSwitchedOffWhileLatchedKeepsTheLatchAndSendsNothing)
{
    PadModule pad;
    GateFixture fixture (pad);
    pad.setHold (true);
    pad.getPadButton().setState (juce::Button::buttonDown);
    pad.getPadButton().setState (juce::Button::buttonNormal);
    ASSERT_TRUE (pad.isLatched());

    pad.holdValue = false;
    wirebank::test::runMessageLoopFor (50);
    EXPECT_FALSE (pad.getHold());
    EXPECT_TRUE (pad.isLatched());
    // Still the two copies of the one gate on: releasing under hold and switching hold off added
    // nothing.
    EXPECT_EQ (fixture.recorder.events.size(), 2u);

    pad.getPadButton().setState (juce::Button::buttonDown);  // momentary again
    pad.getPadButton().setState (juce::Button::buttonNormal);
    // A press and a release without hold add two events of two copies each, 2 + 4 = 6, and index 4
    // is the first copy of the gate off.
    ASSERT_EQ (fixture.recorder.events.size(), 6u);
    EXPECT_EQ (fixture.recorder.events[4].name, "gate off");
}

TEST (GateSources, KeyboardKeysSendTruncatedVelocities)
{
    // Velocity is multiplied by 127 and cut, not rounded: 0.5 x 127 = 63.5 gives 63, and 0.01 x
    // 127 = 1.27 gives 1.
    const struct { float velocity; int expected; } cases[] = { { 1.0f, 127 }, { 0.5f, 63 }, { 0.01f, 1 } };

    for (const auto& c : cases)
    {
        KeyboardModule keyboard;
        GateFixture fixture (keyboard);
        // juce::MidiKeyboardState calls its listeners directly, so the pin and the events can be
        // checked without running the message loop.
        keyboard.keyboardState.noteOn (5, 60, c.velocity);  // the channel is ignored
        EXPECT_FLOAT_EQ (keyboard.pins[0]->value.load(), static_cast<float> (c.expected));
        keyboard.keyboardState.noteOff (5, 60, 0.0f);

        ASSERT_EQ (fixture.recorder.events.size(), 4u);
        EXPECT_EQ (fixture.recorder.events[0].value, c.expected);
        EXPECT_EQ (fixture.recorder.events[0].note, 60);
        EXPECT_EQ (fixture.recorder.events[2].name, "gate off");
        EXPECT_FLOAT_EQ (keyboard.pins[0]->value.load(), 0.0f);
    }
}

TEST (GateSources, KeyboardLocksForPlayingAndResizesForEditing)
{
    KeyboardModule keyboard;
    keyboard.configurePins();
    keyboard.setCurrentLayer (Module::ALL);

    keyboard.setLocked (false);
    EXPECT_FALSE (keyboard.getKeyboard().isEnabled());
    EXPECT_TRUE (keyboard.getResizeCorner().isVisible());

    keyboard.setSize (500, 150);
    // In this layer a 15 pixel strip stays free at the right, 500 - 15 = 485, for the pins and the
    // corner, which start 10 pixels in from the right edge. The corner also starts 10 above the
    // bottom, 150 - 10 = 140.
    EXPECT_EQ (keyboard.getKeyboard().getBounds(), juce::Rectangle<int> (0, 0, 485, 150));
    EXPECT_EQ (keyboard.getResizeCorner().getPosition(), juce::Point<int> (490, 140));
    EXPECT_EQ (keyboard.pins[0]->x, 490);
    EXPECT_EQ (keyboard.pins[1]->x, 490);

    juce::ValueTree saved ("module");
    ModuleSettings::write (keyboard, saved);
    EXPECT_EQ (static_cast<int> (saved.getProperty ("width")), 500);
    EXPECT_EQ (static_cast<int> (saved.getProperty ("height")), 150);

    // In the controls layer the strip is given back to the keys, so they take the full width.
    keyboard.setCurrentLayer (Module::CONTROLS);
    EXPECT_EQ (keyboard.getKeyboard().getWidth(), 500);

    keyboard.setLocked (true);
    EXPECT_TRUE (keyboard.getKeyboard().isEnabled());
    EXPECT_FALSE (keyboard.getResizeCorner().isVisible());
    bool selfClicks = false, childClicks = false;
    keyboard.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_TRUE (selfClicks);
    EXPECT_TRUE (childClicks);
}

TEST (GateSources, TypedChannelZeroBecomesOneAndNeverReachesTheEvents)
{
    PadModule pad;
    GateFixture padFixture (pad);
    KeyboardModule keyboard;
    GateFixture keyboardFixture (keyboard);

    // Assigning the property goes round the setter, so the module has to correct the channel in
    // its callback and write 1 back to the property.
    pad.channelValue = 0;
    keyboard.channelValue = 0;
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (pad.getChannel(), 1);
    EXPECT_EQ (keyboard.getChannel(), 1);
    EXPECT_EQ (static_cast<int> (pad.channelValue.getValue()), 1);
    EXPECT_EQ (static_cast<int> (keyboard.channelValue.getValue()), 1);

    pad.channelValue = 9;
    wirebank::test::runMessageLoopFor (50);
    pad.gateOn (64, 64);
    ASSERT_FALSE (padFixture.recorder.events.empty());
    // The chosen channel 9 is not put into the event: its MIDI message is left as constructed, and
    // JUCE reports channel 0 for a message that has no channel.
    EXPECT_EQ (padFixture.recorder.events[0].message.getChannel(), 0);  // the empty default message
}

TEST (GateSources, SavedKeyboardAndPadComeBackAndAnOlderKeyboardKeepsItsSize)
{
    juce::ValueTree keyboardElement ("module"), padElement ("module");
    {
        // The inner scope destroys the written modules, so what the new ones show below comes from
        // the two trees.
        KeyboardModule keyboard;
        keyboard.setChannel (7);
        keyboard.setSize (500, 150);
        ModuleSettings::write (keyboard, keyboardElement);

        PadModule pad;
        pad.setChannel (3);
        pad.setNote (36);
        pad.setHold (true);
        ModuleSettings::write (pad, padElement);
    }

    KeyboardModule keyboard;
    ModuleSettings::readWhileLoading (keyboard, keyboardElement);
    ModuleSettings::configure (keyboard, keyboardElement);
    EXPECT_EQ (keyboard.getChannel(), 7);
    EXPECT_EQ (keyboard.getBounds().getWidth(), 500);
    EXPECT_EQ (keyboard.getBounds().getHeight(), 150);

    PadModule pad;
    ModuleSettings::readWhileLoading (pad, padElement);
    ModuleSettings::configure (pad, padElement);
    EXPECT_EQ (pad.getChannel(), 3);
    EXPECT_EQ (pad.getNote(), 36);
    EXPECT_TRUE (pad.getHold());
    EXPECT_TRUE (static_cast<bool> (pad.holdValue.getValue()));

    // A file from before the keyboard kept its size, and one with a channel of 0.
    juce::ValueTree older ("module");
    older.setProperty ("channel", 0, nullptr);
    KeyboardModule old;
    ModuleSettings::readWhileLoading (old, older);
    ModuleSettings::configure (old, older);
    // The tree holds no size, so the keyboard keeps its own 340 x 100, and the stored channel 0 is
    // raised to 1.
    EXPECT_EQ (old.getWidth(), 340);
    EXPECT_EQ (old.getHeight(), 100);
    EXPECT_EQ (old.getChannel(), 1);

    // A pad without a note keeps its own; a stored note 0 is still note 0.
    for (const auto& [stored, expected] : { std::pair<juce::var, int> { {}, PadModule().getNote() },
                                            std::pair<juce::var, int> { 0, 0 },
                                            std::pair<juce::var, int> { 48, 48 } })
    {
        juce::ValueTree element ("module");
        element.setProperty ("channel", 2, nullptr);
        // An empty var stands for a missing property and must not be written. An int 0 is not
        // void, so note 0 is stored and has to come back as 0 and not as the pad's default.
        if (! stored.isVoid())
            element.setProperty ("note", stored, nullptr);

        PadModule olderPad;
        ModuleSettings::readWhileLoading (olderPad, element);
        ModuleSettings::configure (olderPad, element);
        EXPECT_EQ (olderPad.getNote(), expected) << stored.toString();
        EXPECT_EQ (static_cast<int> (olderPad.noteValue.getValue()), expected);
        EXPECT_EQ (olderPad.getChannel(), 2);
    }
}

TEST (GateSources, ALatchedPadIsPaintedGreenAndAnIdleOneDimmedOrange)
{
    PadModule pad;
    GateFixture fixture (pad);

    const auto padColourAt = [&pad] (const char* shot)
    {
        const auto image = pad.createComponentSnapshot (pad.getLocalBounds(), false);
        juce::PNGImageFormat png;
        const auto file = getTestArtifactsFolder().getChildFile (juce::String ("pad-") + shot + ".png");
        // juce::FileOutputStream appends to an existing file, so an older picture has to go first.
        file.deleteFile();

        if (juce::FileOutputStream out (file); out.openedOk())
            png.writeImageToStream (image, out);

        return image.getPixelAt (30, 30);  // inside the pad, away from its text
    };

    // Orange shows as more red than green with little blue; comparing the channels leaves room for
    // the exact shade.
    const auto idle = padColourAt ("idle");
    EXPECT_GT (idle.getRed(), idle.getGreen());
    EXPECT_LT (idle.getBlue(), 40);

    pad.setHold (true);
    pad.getPadButton().setState (juce::Button::buttonDown);
    // Releasing first means the picture shows the latched look and not the pressed one.
    pad.getPadButton().setState (juce::Button::buttonNormal);
    ASSERT_TRUE (pad.isLatched());

    const auto latched = padColourAt ("latched");
    EXPECT_GT (latched.getGreen(), latched.getRed());
}
