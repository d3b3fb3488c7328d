#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The stand-ins against the library functions, in double, over every range
// the plug-ins feed them: drive stages reach far past full scale, LFO phases
// stay within a cycle or two either side of zero.
namespace
{
    template <typename Approximation, typename Exact>
    double largestError (double from, double to, double step, Approximation approximation, Exact exact)
    {
        double largest = 0.0;
        for (double x = from; x <= to; x += step)
        {
            const auto value = (float) x;
            largest = std::max (largest, std::abs ((double) approximation (value) - exact ((double) value)));
        }
        return largest;
    }
}

TEST (FastMath, TanhStaysWithinHalfAMillionthOfTheLibrary)
{
    const auto exact = [] (double x) { return std::tanh (x); };
    EXPECT_LT (largestError (-2.0, 2.0, 1.0e-6, [] (float x) { return FastMath::tanh (x); }, exact), 5.0e-7);
    EXPECT_LT (largestError (-100.0, 100.0, 1.0e-4, [] (float x) { return FastMath::tanh (x); }, exact), 5.0e-7);

    // Beyond its limit it is +-1 exactly, never above, and odd.
    for (const auto x : { 7.9f, 8.0f, 50.0f, 1.0e30f, INFINITY })
    {
        EXPECT_LE (FastMath::tanh (x), 1.0f) << x;
        EXPECT_GT (FastMath::tanh (x), 0.9999995f) << x;
        EXPECT_EQ (FastMath::tanh (-x), -FastMath::tanh (x)) << x;
    }
    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
}

TEST (FastMath, TheTanhLoopGivesTheSingleValuesScaled)
{
    float samples[67];
    float expected[67];
    for (int i = 0; i < 67; ++i)
    {
        samples[i] = 0.37f * (float) (i - 33);
        expected[i] = FastMath::tanh (1.8f * samples[i]) * 0.75f;
    }
    FastMath::tanh (samples, samples, 1.8f, 0.75f, 67);
    for (int i = 0; i < 67; ++i)
        EXPECT_FLOAT_EQ (samples[i], expected[i]) << i;
}

TEST (FastMath, SineAndCosineOfAPhaseInCyclesStayWithinTheLibrary)
{
    constexpr double twoPi = 6.283185307179586476925;
    const auto sine = [] (float turns) { return FastMath::sinTurns (turns); };
    const auto cosine = [] (float turns) { return FastMath::cosTurns (turns); };
    EXPECT_LT (largestError (-2.0, 2.0, 3.0e-7, sine, [twoPi] (double t) { return std::sin (twoPi * t); }), 2.0e-7);
    EXPECT_LT (largestError (-2.0, 2.0, 3.0e-7, cosine, [twoPi] (double t) { return std::cos (twoPi * t); }), 1.0e-6);

    // The quarter points land on the exact values' neighbours.
    EXPECT_NEAR (FastMath::sinTurns (0.25f), 1.0f, 2.0e-7f);
    EXPECT_NEAR (FastMath::sinTurns (0.75f), -1.0f, 2.0e-7f);
    EXPECT_EQ (FastMath::sinTurns (0.0f), 0.0f);
    EXPECT_NEAR (FastMath::sinTurns (0.5f), 0.0f, 1.0e-7f);
}
