/*
 * Measures state-variable, low-pass and high-pass filters by playing a signal through them and
 * comparing levels with theory, mostly at the cutoff, where the expected figure is -3.01 dB.
 * Cutoff, Q and modulation come from cabled value sources that are read while a block is
 * processed. The stereo filter's slope and spread are properties, so the message loop has to run
 * between setting them and rendering. Further tests compare single samples or stored settings to
 * pin down bounds, change thresholds, saturation, cable rules and the reset of the second filter
 * stage.
 */
#include "EffectTestSupport.h"

#include "modules/sound/HPFilterModule.h"
#include "modules/sound/LPFilterModule.h"
#include "modules/sound/SVFilterModule.h"
#include "modules/sound/StereoSVFilterModule.h"

#include <gtest/gtest.h>

using namespace effecttest;

namespace
{
constexpr float butterworthQ = 0.70710678f;

// A second-order Butterworth low-pass made by the bilinear transform with the
// cutoff prewarped: the analogue response at the warped frequency ratio.
double butterworthLowPassDb (double frequency, double cutoff, double rate)
{
    // The tangents turn digital frequencies into analogue ones, so the ratio is larger than the
    // plain quotient: 4000 Hz over 1000 Hz at 44100 gives about 4.105, not 4. Both frequencies
    // must stay below half the rate, where the tangent runs to infinity.
    const double ratio = std::tan (juce::MathConstants<double>::pi * frequency / rate)
                       / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    // A ratio of 1 gives -10 log10(2) = -3.01 dB, and the 4.105 above gives about -24.55 dB.
    return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
}

struct FilterPoint
{
    const char* what;
    double rate;
    int output;
    double frequency;
    double expectedDb;
};
}

TEST (SVFilterModule, ResponsePointsMatchTheCutoffAtEveryRate)
{
    // F 1000 with Q = 1/sqrt(2): low- and high-pass are 3 dB down at the cutoff.
    const FilterPoint points[] = {
        { "LP at fc", 44100, SVFilterModule::lpOut, 1000, -3.01 },
        { "HP at fc", 44100, SVFilterModule::hpOut, 1000, -3.01 },
        { "LP at fc, 48k", 48000, SVFilterModule::lpOut, 1000, -3.01 },
        { "HP at fc, 96k", 96000, SVFilterModule::hpOut, 1000, -3.01 },
        { "LP passband", 44100, SVFilterModule::lpOut, 100, 0.0 },
        { "LP two octaves up", 44100, SVFilterModule::lpOut, 4000, butterworthLowPassDb (4000, 1000, 44100) },
        { "BP at fc peaks at Q", 44100, SVFilterModule::bpOut, 1000, -3.01 },
        { "notch at fc", 44100, SVFilterModule::notchOut, 1000, -60.0 },
    };

    for (const auto& p : points)
    {
        SCOPED_TRACE (p.what);
        // Each point gets its own module, so no filter memory or stored setting carries over from
        // the row before.
        auto module = build<SVFilterModule> (p.rate);
        AudioSource source;
        ValueSource f (1000.0f), q (butterworthQ);
        f.connectTo (*module, SVFilterModule::fPin);
        q.connectTo (*module, SVFilterModule::qPin);
        source.connectTo (*module, SVFilterModule::inPin);

        const double db = gainAt (*module, source, p.output, p.frequency);
        // An ideal notch has no finite level at its centre, so an expected value of -60 or lower
        // is taken as an upper limit and not as a target.
        if (p.expectedDb <= -60.0)
            EXPECT_LT (db, p.expectedDb);
        else
            EXPECT_NEAR (db, p.expectedDb, 0.3);
    }
}

TEST (SVFilterModule, ModMultipliesTheCutoffAndSmallChangesAreIgnored)
{
    auto module = build<SVFilterModule> (44100);
    AudioSource source;
    ValueSource f (500.0f), q (butterworthQ), mod (2.0f);
    f.connectTo (*module, SVFilterModule::fPin);
    q.connectTo (*module, SVFilterModule::qPin);
    mod.connectTo (*module, SVFilterModule::modPin);
    source.connectTo (*module, SVFilterModule::inPin);

    // F 500 times Mod 2 puts the corner at 1000 Hz. The cutoff read back below is F alone, without
    // Mod.
    EXPECT_NEAR (gainAt (*module, source, SVFilterModule::lpOut, 1000), -3.01, 0.3);

    // A change of 0.0005 must be dropped and one of 0.002 taken. Floats near 500 are about 0.00003
    // apart and EXPECT_FLOAT_EQ allows four such steps, so it can tell these values from each
    // other.
    f.set (500.0005f);
    module->process();
    EXPECT_FLOAT_EQ (module->getCutoff(), 500.0f);
    f.set (500.002f);
    module->process();
    EXPECT_FLOAT_EQ (module->getCutoff(), 500.002f);

    // A cutoff read through two cables is ignored: the last one stays.
    ValueSource other (3000.0f);
    other.connectTo (*module, SVFilterModule::fPin);
    module->process();
    EXPECT_FLOAT_EQ (module->getCutoff(), 500.002f);
}

TEST (SVFilterModule, NotchIsTheSumOfLowAndHighPass)
{
    auto module = build<SVFilterModule> (44100);
    AudioSource source (sine (700, 44100));
    source.connectTo (*module, SVFilterModule::inPin);

    // The three outputs come from one render, so they share the same input and filter state.
    // Separate renders would not line up sample by sample.
    const auto out = render (*module, { &source }, { SVFilterModule::lpOut, SVFilterModule::hpOut, SVFilterModule::notchOut }, 4);
    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR (out[2][i], out[0][i] + out[1][i], 1.0e-6f) << i;
}

// Just the left input is cabled, so the rows that read a right output also show that one input
// feeds both channels. Spread 1 moves the cutoffs apart by a tenth, to 900 and 1100 Hz. The 24 dB
// slope runs two equal stages, whose decibels add up: -3.01 twice is -6.02.
TEST (StereoSVFilterModule, SpreadSlopeAndASingleInputShapeBothChannels)
{
    struct Case
    {
        const char* what;
        float spread;
        bool slope24;
        int output;
        double frequency;
        double expectedDb;
    };

    const Case cases[] = {
        { "left at fc", 0.0f, false, StereoSVFilterModule::lpLeft, 1000, -3.01 },
        { "right at fc from the left input", 0.0f, false, StereoSVFilterModule::lpRight, 1000, -3.01 },
        { "spread: left cutoff at 0.9 fc", 1.0f, false, StereoSVFilterModule::lpLeft, 900, -3.01 },
        { "spread: right cutoff at 1.1 fc", 1.0f, false, StereoSVFilterModule::lpRight, 1100, -3.01 },
        { "24 dB: two stages at fc", 0.0f, true, StereoSVFilterModule::lpLeft, 1000, -6.02 },
        { "24 dB: an octave up", 0.0f, true, StereoSVFilterModule::lpRight, 2000, 2.0 * butterworthLowPassDb (2000, 1000, 44100) },
        { "24 dB leaves the high-pass at 12 dB", 0.0f, true, StereoSVFilterModule::hpLeft, 1000, -3.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = build<StereoSVFilterModule> (44100);
        AudioSource source;
        ValueSource f (1000.0f), q (butterworthQ);
        f.connectTo (*module, StereoSVFilterModule::fPin);
        q.connectTo (*module, StereoSVFilterModule::qPin);
        source.connectTo (*module, StereoSVFilterModule::inLeft);

        module->slopeValue->setValue (c.slope24);
        module->spreadValue->setValue ((double) c.spread);
        // Slope and spread reach the module through the message loop, so it must run before the
        // measurement, or the blocks could still be filtered with the old settings.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_NEAR (gainAt (*module, source, c.output, c.frequency), c.expectedDb, 0.3);
    }
}

TEST (StereoSVFilterModule, PropertiesAreBoundedAndWrittenBack)
{
    auto module = build<StereoSVFilterModule> (44100);

    module->spreadValue->setValue (1.5);
    // A string converts to a number by its leading digits, and "yes" has none, so it counts as 0.
    module->slopeValue->setValue ("yes");   // no leading integer: off
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    module->process();

    // The bound is applied to the property as well as to the value in use, so the two agree after
    // 1.5 has been set.
    EXPECT_DOUBLE_EQ ((double) module->spreadValue->getValue(), 1.0);
    EXPECT_FLOAT_EQ (module->getSpread(), 1.0f);
    EXPECT_FALSE (module->isSlope24());

    auto* list = module->getProperties();
    ASSERT_EQ (list->size(), 2);
    EXPECT_EQ ((*list)[0]->getName(), "Slope");
    EXPECT_EQ ((*list)[1]->getName(), "Spread");
    for (auto* component : *list)
        delete component;
}

TEST (StereoSVFilterModule, DriveSaturatesWithGainCompensation)
{
    // Drive sets a factor k = 1 + 4 x drive, and the output is tanh(k x input) / tanh(k), which
    // maps a full-scale input of 1 back to 1. Drive 1 gives k = 5 and turns 0.2 into about 0.762.
    // Drive 0 skips the curve altogether: with k = 1 it would turn 0.2 into about 0.259, not leave
    // it at 0.2.
    struct Case { float drive; float input; float expected; };
    // A very high cutoff and Q = 0.5 make the low-pass pass a slow signal unchanged,
    // so the low-pass output shows the saturated input.
    const Case cases[] = {
        { 1.0f, 0.2f, (float) (std::tanh (5.0 * 0.2) / std::tanh (5.0)) },
        { -3.0f, 0.2f, 0.2f },   // stored as 0: no saturation
        { 0.5f, -0.5f, (float) (std::tanh (3.0 * -0.5) / std::tanh (3.0)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drive);
        auto module = build<StereoSVFilterModule> (44100);
        AudioSource source ([&] (juce::int64) { return c.input; });
        ValueSource f (20000.0f), q (0.5f), drive (c.drive);
        f.connectTo (*module, StereoSVFilterModule::fPin);
        q.connectTo (*module, StereoSVFilterModule::qPin);
        drive.connectTo (*module, StereoSVFilterModule::drivePin);
        // This time the right input alone is cabled and the left output is read, the mirror image
        // of the single-input rows in the slope and spread test.
        source.connectTo (*module, StereoSVFilterModule::inRight);

        const auto out = render (*module, { &source }, { StereoSVFilterModule::lpLeft }, 8)[0];
        // The input is constant, so the last of the eight blocks is compared, after the low-pass
        // has settled on the saturated level.
        EXPECT_NEAR (out.back(), c.expected, 1.0e-4f);
    }
}

TEST (PassFilterModules, MinusThreeDecibelPointsFollowTheStoredCutoffScale)
{
    struct Case
    {
        const char* what;
        bool highPass;
        double rate;
        // Mod 1 equals the starting value and so does not count as a change. If it were applied,
        // the high-pass would add 1000 to F 10000 and put its corner at 1100 Hz instead of 1000.
        float f, mod;
        double frequency;
    };

    // The high-pass puts its corner at a tenth of the cutoff it is handed (as
    // stored patches expect): F 10000 is 1000 Hz; Mod adds Mod x 1000 first.
    const Case cases[] = {
        { "HP F 10000", true, 44100, 10000, 1.0f, 1000 },  // Mod 1 is the initial value: no change
        { "HP F 10000 at 48k", true, 48000, 10000, 1.0f, 1000 },
        { "HP Mod 0.5", true, 44100, 4500, 0.5f, 500 },    // (500 + 4500) / 10
        { "HP Mod -1 raised to 0.1", true, 44100, 4900, -1.0f, 500 },
        { "LP F 1000", false, 44100, 1000, 1.0f, 1000 },
        { "LP F 1000 at 48k", false, 48000, 1000, 1.0f, 1000 },
        { "LP Mod 0.5", false, 44100, 1000, 0.5f, 500 },
        { "LP F 30000 bounded to 20000", false, 96000, 30000, 1.0f, 20000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The base class pointer lets both filters share the loop body, as they have their pin
        // numbers in common.
        std::unique_ptr<PassFilterModule> module;
        if (c.highPass)
            module = build<HPFilterModule> (c.rate);
        else
            module = build<LPFilterModule> (c.rate);

        AudioSource source;
        ValueSource f (c.f), r (butterworthQ), mod (c.mod);
        f.connectTo (*module, PassFilterModule::fPin);
        r.connectTo (*module, PassFilterModule::rPin);
        source.connectTo (*module, PassFilterModule::inPin);
        module->process();   // takes F and R
        // Mod is cabled after F and R have been taken, so it acts on a known cutoff. In the
        // high-pass, Mod -1 is raised to 0.1 and adds 100 to 4900, and a tenth of 5000 is 500 Hz.
        // The low-pass multiplies instead: 1000 x 0.5 = 500 Hz.
        mod.connectTo (*module, PassFilterModule::modPin);
        module->process();   // takes Mod

        EXPECT_NEAR (gainAt (*module, source, PassFilterModule::outPin, c.frequency), -3.01, 0.3);
    }
}

TEST (PassFilterModules, ARateChangeKeepsTheCornerInHertz)
{
    auto module = build<LPFilterModule> (44100);
    AudioSource source;
    ValueSource f (2000.0f), r (butterworthQ);
    f.connectTo (*module, PassFilterModule::fPin);
    r.connectTo (*module, PassFilterModule::rPin);
    source.connectTo (*module, PassFilterModule::inPin);
    module->process();

    // F does not change here, so no new pin value can trigger an update and the rate change itself
    // must recompute the filter. With the old coefficients the corner would slide to 2000 x 96000
    // / 44100, about 4354 Hz.
    module->setSampleRate (96000.0f);
    EXPECT_NEAR (gainAt (*module, source, PassFilterModule::outPin, 2000), -3.01, 0.3);
}

TEST (PassFilterModules, TheSourcePinIsFilteredInPlaceAndTwoCablesDifferByModule)
{
    auto highPass = build<HPFilterModule> (44100);
    auto lowPass = build<LPFilterModule> (44100);
    AudioSource source (sine (50, 44100)), second (sine (50, 44100));

    for (PassFilterModule* module : { (PassFilterModule*) highPass.get(), (PassFilterModule*) lowPass.get() })
    {
        source.connectTo (*module, PassFilterModule::inPin);
        second.connectTo (*module, PassFilterModule::inPin);
    }

    // High-pass: In with two cables counts as unplugged. Low-pass: the first cable is filtered.
    const auto high = render (*highPass, { &source, &second }, { PassFilterModule::outPin }, 2)[0];
    EXPECT_TRUE (allZero (high));

    const auto low = render (*lowPass, { &source, &second }, { PassFilterModule::outPin }, 2)[0];
    EXPECT_FALSE (allZero (low));

    // The low-pass writes its result into the source's own buffer, so after the render that buffer
    // equals the last output block, samples 512 to 1023. Whatever reads the same source pin
    // afterwards gets the filtered signal.
    const auto* filteredSource = source.pin.buffer->getReadPointer (0);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (filteredSource[i], low[(size_t) (512 + i)]) << i;
}

TEST (StereoSVFilterModule, SwitchingTheSlopeRestartsTheCascadeFromSilence)
{
    auto module = build<StereoSVFilterModule> (44100);
    AudioSource source ([] (juce::int64) { return 0.5f; });
    source.connectTo (*module, StereoSVFilterModule::inLeft);

    module->slopeValue->setValue (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto settled = render (*module, { &source }, { StereoSVFilterModule::lpLeft }, 20)[0];
    EXPECT_NEAR (settled.back(), 0.5f, 1.0e-4f);   // both stages pass the steady level

    // Each switch gets its own run of the message loop, with one block at the 12 dB slope in
    // between. The module therefore really passes through the off state and does not end where it
    // began.
    module->slopeValue->setValue (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    module->process();
    module->slopeValue->setValue (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // One block is rendered and its first sample checked, because the second stage climbs back
    // towards 0.5 as samples pass. Had it kept its old state, the output would start close to 0.5.
    const auto restarted = render (*module, { &source }, { StereoSVFilterModule::lpLeft }, 1)[0];
    EXPECT_LT (std::abs (restarted[0]), 0.01f);     // the second stage starts from zero again
    EXPECT_TRUE (module->isSlope24());
}
