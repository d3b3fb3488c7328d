/*
 * Feeds constant levels from stand-alone source pins into the mono and stereo mixer modules and
 * compares the mixed output with sums worked out by hand. Each test builds a module, calls
 * configurePins() so that pins exist, pushes sources into the input pins by index, runs process()
 * and reads one output pin. Pin indices are therefore part of what is checked: channels added
 * later must not shift the earlier ones. Changes made through the Inputs property need a turn of
 * the message loop before the module shows them.
 */
#include "engine/MixerModule.h"
#include "engine/StereoMixerModule.h"
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int mixerBlockSize = 128;

    // Returns the peak of channel 0 with the sign of the block's last sample. This gives the true
    // level only for a constant signal: a block of -1.0 has magnitude 1.0 and a negative last
    // sample, so the result is -1.0.
    float levelOf (const Module& module, size_t pin)
    {
        const auto& buffer = *module.pins[pin]->buffer;
        return buffer.getMagnitude (0, 0, mixerBlockSize) * (buffer.getSample (0, mixerBlockSize - 1) < 0.0f ? -1.0f : 1.0f);
    }

    juce::StringArray pinNames (const Module& module)
    {
        juce::StringArray names;
        for (auto* pin : module.pins)
            names.add (pin->name);
        return names;
    }
}

TEST (MonoMixerModule, SumsInputsScaledByTheirLevels)
{
    MixerModule mixer (44100.0f, mixerBlockSize);
    mixer.configurePins();   // In1 A1 In2 A2 In3 A3 Out

    SourcePin in1, in2, in3, level1 (Terminal::VALUE), level2 (Terminal::VALUE);
    in1.fill (1.0f);
    in2.fill (0.5f);
    in3.fill (0.25f);
    in1.connectTo (mixer, 0);
    in2.connectTo (mixer, 2);
    in3.connectTo (mixer, 4);

    mixer.process();
    EXPECT_EQ (levelOf (mixer, 6), 0.0f) << "inputs without a level cable add nothing";

    level1.pin.value = 0.5f;
    level1.connectTo (mixer, 1);
    mixer.process();
    EXPECT_FLOAT_EQ (levelOf (mixer, 6), 0.5f);

    // In2 carries 0.5, so this level adds 0.5 * -2.0 = -1.0 to the 0.5 from In1, giving -0.5.
    level2.pin.value = -2.0f;   // levels are not clamped
    level2.connectTo (mixer, 3);
    mixer.process();
    EXPECT_FLOAT_EQ (levelOf (mixer, 6), 0.5f - 1.0f);

    SourcePin extra;
    // The 0.5 from In1 drops out of the sum although its first cable is still there, which leaves
    // only the -1.0 of In2.
    extra.connectTo (mixer, 0);   // a second cable on In1: In1 no longer counts
    mixer.process();
    EXPECT_FLOAT_EQ (levelOf (mixer, 6), -1.0f);
}

TEST (StereoMixerModule, SumsEachSideWithTheSharedLevel)
{
    StereoMixerModule mixer (44100.0f, mixerBlockSize);
    mixer.configurePins();   // InL1 InR1 A1 InL2 InR2 A2 InL3 InR3 A3 OutL OutR
    EXPECT_EQ (mixer.getDescription(), "Stereo-Mixer. Pro Kanal: InL, InR (Audio), A (Level 0..1). Outputs OutL, OutR. Anzahl Kanaele 1..16 ueber Properties.");

    SourcePin left1, right1, left2, level1 (Terminal::VALUE), level2 (Terminal::VALUE);
    left1.fill (0.5f);
    right1.fill (0.25f);
    left2.fill (1.0f);
    left1.connectTo (mixer, 0);
    right1.connectTo (mixer, 1);
    left2.connectTo (mixer, 3);

    mixer.process();
    EXPECT_EQ (levelOf (mixer, 9), 0.0f) << "no level cable: nothing on either side";
    EXPECT_EQ (levelOf (mixer, 10), 0.0f);

    level1.pin.value = 0.8f;
    level1.connectTo (mixer, 2);
    level2.pin.value = 0.5f;
    level2.connectTo (mixer, 5);
    mixer.process();
    // Both left inputs reach OutL, each with its own channel's level: 0.4 + 0.5 = 0.9. OutR gets
    // 0.25 * 0.8 = 0.2 from channel 1 alone.
    EXPECT_FLOAT_EQ (levelOf (mixer, 9), 0.5f * 0.8f + 1.0f * 0.5f);
    EXPECT_FLOAT_EQ (levelOf (mixer, 10), 0.25f * 0.8f) << "channel 2 has only its left input";
}

TEST (MixerModules, RaisingTheChannelCountAppendsAfterTheOutputsAndNeverRemoves)
{
    MixerModule mono (44100.0f, mixerBlockSize);
    StereoMixerModule stereo (44100.0f, mixerBlockSize);
    mono.configurePins();
    stereo.configurePins();
    EXPECT_EQ (mono.getHeight(), 140);
    EXPECT_EQ (stereo.getHeight(), 200);

    SourcePin cable;
    // Pin 4 is In3, a channel above the count of 2 requested later, so this cable would be lost if
    // lowering the count removed pins.
    cable.connectTo (mono, 4);

    // Two more channels bring four mono pins and six stereo pins, placed behind the outputs so
    // that existing pin indices keep their meaning.
    mono.setChannelCount (5);
    stereo.setChannelCount (5);

    EXPECT_EQ (pinNames (mono).joinIntoString (" "), "In1 A1 In2 A2 In3 A3 Out In4 A4 In5 A5");
    EXPECT_EQ (pinNames (stereo).joinIntoString (" "),
               "InL1 InR1 A1 InL2 InR2 A2 InL3 InR3 A3 OutL OutR InL4 InR4 A4 InL5 InR5 A5");
    EXPECT_EQ (mono.getHeight(), 200);
    EXPECT_EQ (stereo.getHeight(), 320);
    EXPECT_EQ (mono.getChannelCount(), 5);
    EXPECT_EQ (stereo.getChannelCount(), 5);

    // The pins stay at 5 * 2 inputs and levels plus one output, 11 in all.
    mono.setChannelCount (2);
    EXPECT_EQ (mono.pins.size(), 11u);
    EXPECT_EQ (mono.pins[4]->connections.size(), 1u) << "existing cables stay";

    mono.setChannelCount (40);
    EXPECT_EQ (mono.getChannelCount(), MixerModule::maxChannels);
}

TEST (MixerModules, AppendedChannelsMix)
{
    MixerModule mixer (44100.0f, mixerBlockSize);
    mixer.configurePins();
    mixer.setChannelCount (4);

    SourcePin in4, level4 (Terminal::VALUE);
    in4.fill (0.5f);
    level4.pin.value = 0.5f;
    // Out keeps index 6, so In4 and A4 follow at 7 and 8. The expected mix is 0.5 * 0.5 = 0.25.
    in4.connectTo (mixer, 7);
    level4.connectTo (mixer, 8);

    mixer.process();
    EXPECT_FLOAT_EQ (levelOf (mixer, 6), 0.25f);
}

TEST (MixerModules, TheInputsPropertyRaisesTheCount)
{
    StereoMixerModule mixer (44100.0f, mixerBlockSize);
    mixer.configurePins();
    runMessageLoop();
    EXPECT_EQ (mixer.getChannelCount(), 3) << "configurePins sets the property to the count";

    auto* properties = mixer.getProperties();
    ASSERT_EQ (properties->size(), 1);
    EXPECT_EQ ((*properties)[0]->getName(), "Inputs");
    // The list holds plain pointers, so the test takes ownership of the component and then empties
    // the list, which keeps no pointer to it.
    std::unique_ptr<juce::PropertyComponent> slider ((*properties)[0]);
    properties->clear();

    // A juce::Value tells its listeners asynchronously, so the count changes only once the message
    // loop has run. Four stereo channels have 4 * 3 + 2 = 14 pins.
    mixer.inputsProperty->value = 4;
    runMessageLoop();
    EXPECT_EQ (mixer.getChannelCount(), 4);
    EXPECT_EQ (mixer.pins.size(), 14u);
}
