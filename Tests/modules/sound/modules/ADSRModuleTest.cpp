/*
 * Checks an envelope generator by sending it gate events and reading its output pin, which carries
 * a level and an on/off flag for each note plus one overall value. Most timing is measured with
 * blocks of a single frame, so counting blocks counts samples. Gates act as soon as they are sent,
 * while settings from cabled pins are picked up by the next processed block. Mono play has an
 * envelope of its own and is checked through its stage and the count of held keys.
 */
#include "modules/sound/ADSRModule.h"
#include "modules/sound/ModuleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The order gives the pin numbers, 0 to 5, and must match the order in which the module creates
// its pins.
enum Pins { gateIn = 0, attackIn, decayIn, sustainIn, releaseIn, envelopeOut };

std::unique_ptr<ADSRModule> makeEnvelope (double rate)
{
    auto module = std::make_unique<ADSRModule> (rate, 512);
    module->configurePins();
    module->setBuffersize (1);  // one frame per block: the output follows every sample
    return module;
}

// Frames (blocks of one) until the per-note value of note passes check.
template <typename Check>
int framesUntil (ADSRModule& module, int note, Check check, int limit = 200000)
{
    // Counting starts at 1, so the result is the number of frames processed, including the one
    // that passed the check.
    for (int frame = 1; frame <= limit; ++frame)
    {
        module.process();
        if (check (module.pins[envelopeOut]->data[note], module.pins[envelopeOut]->dataEnabled[note]))
            return frame;
    }
    // At 48000 the limit is a little over 4 s. The callers compare the result with a positive
    // lower bound or a narrow range, so -1 makes their test fail.
    return -1;
}
}

TEST (ADSRModule, StageTimesFollowTheModuleRate)
{
    struct Case { double rate; bool setAfterConstruction; };
    // The last row is built at 44100 and then moved to 48000, so stage lengths fixed at
    // construction would come out too short.
    const Case cases[] = { { 44100.0, false }, { 48000.0, false }, { 48000.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + (c.setAfterConstruction ? " set later" : ""));
        auto module = makeEnvelope (c.setAfterConstruction ? 44100.0 : c.rate);
        module->setSampleRate ((float) c.rate);

        soundtest::sendGate (*module, 60, 127);
        EXPECT_TRUE (module->pins[envelopeOut]->dataEnabled[60]) << "flagged before any processing";

        // The peak is 127/128 = 0.9921875, which a float holds exactly. The 5 ms attack takes
        // about 220 frames at 44100.
        const int attack = framesUntil (*module, 60, [] (float v, bool) { return v >= 0.9921875f; });
        EXPECT_NEAR (attack, 0.005 * c.rate, 2.0);

        // The default sustain of 0.8 is scaled by velocity like the peak: 0.8 x 127 / 128 =
        // 0.79375.
        const float sustainOut = 0.8f * 127.0f / 128.0f;
        const int decay = framesUntil (*module, 60, [sustainOut] (float v, bool) { return v <= sustainOut + 1.0e-6f; });
        // The nominal decay is 0.05 s, or 2205 frames at 44100. The level may arrive somewhat
        // early, but not before 0.04 s, or 1764 frames.
        EXPECT_LE (decay, 0.05 * c.rate + 2.0);
        EXPECT_GE (decay, 0.04 * c.rate);

        // A further 100 frames show that the level holds and does not go on falling.
        for (int i = 0; i < 100; ++i)
            module->process();
        EXPECT_NEAR (module->pins[envelopeOut]->data[60], sustainOut, 1.0e-6f);
        EXPECT_NEAR (module->pins[envelopeOut]->value.load(), sustainOut, 1.0e-6f);

        soundtest::sendGate (*module, 60, 0);
        // The flag drops when the release has ended, so it marks the moment at which the level
        // must be exactly 0.
        const int release = framesUntil (*module, 60, [] (float, bool flagged) { return ! flagged; });
        EXPECT_LE (release, 0.1 * c.rate + 2.0);
        EXPECT_GE (release, 0.09 * c.rate);
        EXPECT_FLOAT_EQ (module->pins[envelopeOut]->data[60], 0.0f);
        EXPECT_FLOAT_EQ (module->pins[envelopeOut]->value.load(), 0.0f);
    }
}

TEST (ADSRModule, InputsAreMagnitudesAndSettingsComeFromPins)
{
    auto module = makeEnvelope (44100.0);
    soundtest::ValueSource attack, sustain;
    attack.connectTo (*module, attackIn);
    sustain.connectTo (*module, sustainIn);
    // The sign is dropped, so -0.2 acts as 0.2 s, which is 8820 frames at 44100.
    attack.pin.value = -0.2f;
    sustain.pin.value = 1.5f;

    module->process();
    EXPECT_FLOAT_EQ (module->attack, 0.2f);
    EXPECT_FLOAT_EQ (module->getNoteEnvelope (5).attackLength, (float) (0.2 * 44100.0));

    attack.pin.value = 0.0f;
    // This block takes the new attack before the gate arrives, so the note starts with attack 0.
    module->process();
    soundtest::sendGate (*module, 64, 100);
    module->process();
    EXPECT_FLOAT_EQ (module->pins[envelopeOut]->data[64], 100.0f / 128.0f) << "attack 0: full level at once";
    module->process();
    // Sustain is not capped at 1, so the level rises above the peak: 1.5 x 100 / 128 = 1.171875.
    EXPECT_FLOAT_EQ (module->pins[envelopeOut]->data[64], 1.5f * 100.0f / 128.0f) << "sustain above 1 ends the decay at once";
}

TEST (ADSRModule, PolyphonicPeakAndNotesOutsideTheRange)
{
    auto module = makeEnvelope (44100.0);
    module->setBuffersize (512);
    soundtest::sendGate (*module, 60, 100);
    soundtest::sendGate (*module, 64, 50);
    // This gate and the next two lie outside the valid notes, the last one being a release. Had
    // any been counted, the number of held keys would not be 2.
    soundtest::sendGate (*module, 128, 127);
    soundtest::sendGate (*module, -1, 127);
    soundtest::sendGate (*module, 1000, 0);
    module->process();

    EXPECT_TRUE (module->pins[envelopeOut]->dataEnabled[60]);
    EXPECT_TRUE (module->pins[envelopeOut]->dataEnabled[64]);
    const float loud = module->pins[envelopeOut]->data[60];
    // After 512 frames the attack of about 220 is over and the decay of 2205 is still running, so
    // the level lies above the sustain of 0.625. Both notes began together and stand at the same
    // point of their envelopes.
    EXPECT_GT (loud, 0.8f * 100.0f / 128.0f);
    EXPECT_NEAR (module->pins[envelopeOut]->data[64], loud / 2.0f, 1.0e-6f) << "velocity is the envelope's gain";
    EXPECT_FLOAT_EQ (module->pins[envelopeOut]->value.load(), loud) << "the value is the loudest note";
    EXPECT_EQ (module->heldKeys, 2) << "events for notes outside 0...127 are ignored";
}

TEST (ADSRModule, MonoPlayReleasesOnAnyKeyAndDoesNotRetriggerWhileHeld)
{
    auto module = makeEnvelope (44100.0);
    module->setMono (true);
    module->setBuffersize (512);

    soundtest::sendGate (*module, 60, 127);
    soundtest::sendGate (*module, 62, 127);
    soundtest::sendGate (*module, 60, 0);
    // Key 62 is still down, yet letting go of 60 has already started the release.
    EXPECT_EQ (module->getMonoEnvelope().stage, WireBank::ADSR::releaseStage);

    soundtest::sendGate (*module, 64, 127);
    EXPECT_EQ (module->getMonoEnvelope().stage, WireBank::ADSR::releaseStage) << "a key is still held";

    soundtest::sendGate (*module, 62, 0);
    soundtest::sendGate (*module, 64, 0);
    // Key 64 is released a second time to show that the count stops at 0 and does not go negative.
    soundtest::sendGate (*module, 64, 0);
    EXPECT_EQ (module->heldKeys, 0);

    // 20 blocks of 512 are 10240 frames, well past the 0.1 s release of 4410.
    for (int i = 0; i < 20; ++i)
        module->process();
    EXPECT_FLOAT_EQ (module->pins[envelopeOut]->value.load(), 0.0f);
    EXPECT_FALSE (module->pins[envelopeOut]->dataEnabled[60]) << "mono play leaves the per-note data alone";
}

TEST (ADSRModule, OtherEventTypesChangeNothing)
{
    auto module = makeEnvelope (44100.0);
    // With value 100 and note 60 this event would pass for a key press if its type were not
    // checked.
    auto* event = new Event();
    event->type = Event::CONTROLLER;
    event->value = 100;
    event->note = 60;
    module->eventReceived (event);
    EXPECT_EQ (module->heldKeys, 0);
    EXPECT_FALSE (module->pins[envelopeOut]->dataEnabled[60]);
}
