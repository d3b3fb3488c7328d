#include "Support/JalvInstrument.h"
#include "Support/SignalMeasures.h"

// jalv, a plain LV2 host, runs the built LO-1 bundle as a JACK client and
// plays a note the test sends from its own JACK MIDI port.
TEST (LO1Jalv, PlaysANoteSentOverJackMidi)
{
#ifdef WIREBANK_SANITIZED_BUILD
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    JalvInstrument instrument (LO1_LV2_BUNDLE, LO1_LV2_URI, "lo1-under-test");
    ASSERT_TRUE (instrument.getProblem().isEmpty()) << instrument.getProblem();

    // "Init": note 45 (110 Hz) held 1.5 s with its sub one octave down.
    const auto recording = instrument.playAndRecord (45, 127, 1.5);
    const auto sampleRate = instrument.getSampleRate();
    ASSERT_GT (recording.size(), (size_t) (3.5 * sampleRate)) << instrument.getLog();

    const auto held = (int) (0.5 * sampleRate), heldLength = (int) (0.8 * sampleRate);
    EXPECT_GT (SignalMeasures::rms (recording.data(), held, heldLength), 0.05f);
    EXPECT_GT (SignalMeasures::amplitudeAt (recording.data(), held, heldLength, 55.0, sampleRate), 0.05);
    EXPECT_LT (SignalMeasures::peak (recording.data(), (int) (3.2 * sampleRate), (int) (0.2 * sampleRate)), 1.0e-3f) << "released";

    EXPECT_EQ (instrument.quit(), std::optional<int> (0)) << instrument.getLog();
}
