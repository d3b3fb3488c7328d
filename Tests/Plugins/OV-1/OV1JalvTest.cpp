#include "Support/JalvInstrument.h"
#include "Support/SignalMeasures.h"

// jalv, a plain LV2 host, runs the built OV-1 bundle as a JACK client and
// plays a note the test sends from its own JACK MIDI port.
TEST (OV1Jalv, PlaysANoteSentOverJackMidi)
{
#ifdef WIREBANK_SANITIZED_BUILD
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    JalvInstrument instrument (OV1_LV2_BUNDLE, OV1_LV2_URI, "ov1-under-test");
    ASSERT_TRUE (instrument.getProblem().isEmpty()) << instrument.getProblem();

    // "Velvet Pad": note 57 rises over about a second (attack 1.2 s), held 2 s.
    const auto recording = instrument.playAndRecord (57, 127, 2.0);
    const auto sampleRate = instrument.getSampleRate();
    ASSERT_GT (recording.size(), (size_t) (3.5 * sampleRate)) << instrument.getLog();

    const auto early = SignalMeasures::rms (recording.data(), 0, (int) (0.1 * sampleRate));
    const auto held = SignalMeasures::rms (recording.data(), (int) (1.4 * sampleRate), (int) (0.5 * sampleRate));
    EXPECT_GT (held, 0.01f);
    EXPECT_GT (held, 3.0f * early) << "the pad swells in";
    EXPECT_GT (SignalMeasures::amplitudeAt (recording.data(), (int) (1.0 * sampleRate), (int) sampleRate, 110.0, sampleRate), 0.001)
        << "the sub an octave below";

    EXPECT_EQ (instrument.quit(), std::optional<int> (0)) << instrument.getLog();
}
