#include "Support/JalvInstrument.h"
#include "Support/SignalMeasures.h"

// jalv, a plain LV2 host, runs the built NB-1 bundle as a JACK client and
// plays a note the test sends from its own JACK MIDI port.
TEST (NB1Jalv, PlaysANoteSentOverJackMidi)
{
#ifdef WIREBANK_SANITIZED_BUILD
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    JalvInstrument instrument (NB1_LV2_BUNDLE, NB1_LV2_URI, "nb1-under-test");
    ASSERT_TRUE (instrument.getProblem().isEmpty()) << instrument.getProblem();

    // Defaults: grains of the Vocal table, attack 0.5 s, held 1.5 s, release 1.8 s.
    const auto recording = instrument.playAndRecord (60, 127, 1.5);
    const auto sampleRate = instrument.getSampleRate();
    ASSERT_GT (recording.size(), (size_t) (3.5 * sampleRate)) << instrument.getLog();

    const auto held = SignalMeasures::rms (recording.data(), (int) (0.8 * sampleRate), (int) (0.6 * sampleRate));
    EXPECT_GT (held, 0.005f);
    EXPECT_GT (held, 3.0f * SignalMeasures::rms (recording.data(), 0, (int) (0.05 * sampleRate))) << "grains swell in";

    EXPECT_EQ (instrument.quit(), std::optional<int> (0)) << instrument.getLog();
}
