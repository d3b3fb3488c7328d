#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/Pin.h"
#include "modules/control/KeyboardModule.h"
#include "modules/control/PadModule.h"

#include "Support/EventRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Two receiving pins linked to the module's event output, as cables link them.
    struct GateFixture
    {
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
    pad.pins[0]->terminalLink = &containerPin;

    pad.gateOn (64, 64);
    EXPECT_FLOAT_EQ (containerPin.value.load(), 64.0f);
    EXPECT_EQ (containerPin.note.load(), 64);
}

TEST (GateSources, PadAndKeyboardSettingsKeepTheirPropertyValues)
{
    PadModule pad;
    EXPECT_EQ (pad.getNote(), 64);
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
