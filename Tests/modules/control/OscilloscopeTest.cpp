/*
 * Feeds the scope known signals one block at a time and checks its ring, its stroke count and its
 * painted trace. A test fills the buffer behind the audio pin, calls process() and then reads the
 * module's state or a snapshot of it. The ring and the trigger state carry over from block to
 * block, so the order of the process() calls in the capture test is part of what it checks.
 */
#include "ControlTestRig.h"

#include "modules/control/OscilloscopeModule.h"

#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace controltest;

namespace
{
    // Clears the whole buffer first, so frames beyond the given count are silent. Only channel 0
    // is written, and since valueAt is a plain function pointer, the lambdas passed in can't
    // capture.
    void fill (Pin& source, int frames, float (*valueAt) (int))
    {
        source.buffer->clear();
        for (int j = 0; j < frames; ++j)
            source.buffer->setSample (0, j, valueAt (j));
    }

    /** The lowest and highest rows of the scope's screen with green in them. */
    juce::Range<int> greenRows (OscilloscopeModule& scope)
    {
        // Painting goes to an off-screen image, so the component needs no window.
        const auto image = scope.createComponentSnapshot (scope.getLocalBounds(), false);
        int top = std::numeric_limits<int>::max(), bottom = -1;

        // The margins keep whatever is painted near the edges out of the search, so only the trace
        // can count as green.
        for (int y = 25; y < scope.getHeight() - 20; ++y)
            for (int x = 26; x < scope.getWidth() - 20; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getGreen() > 60 && c.getRed() < 40 && c.getBlue() < 40)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        // The range's end is exclusive, hence bottom + 1. Without a green pixel bottom stays -1
        // and the result is 0 to 0, which the case without strokes expects.
        return bottom < 0 ? juce::Range<int>() : juce::Range<int> (top, bottom + 1);
    }
}

TEST (Oscilloscope, CapturesEveryOtherBlockFromTheStartOfTheRing)
{
    auto scope = configured<OscilloscopeModule> (44100.0, 512);
    Rig rig;
    auto& source = rig.audioInto (scope->pins[0]);

    fill (source, 512, [] (int j) { return 0.001f * (float) (j + 1); });
    scope->process();
    EXPECT_EQ (scope->getWriteIndex(), 512);
    EXPECT_FLOAT_EQ (scope->getSample (0), 0.001f);
    EXPECT_FLOAT_EQ (scope->getSample (511), 0.512f);

    // The next block finds the frame full and triggered: it is dropped.
    fill (source, 512, [] (int) { return -0.5f; });
    scope->process();
    EXPECT_EQ (scope->getWriteIndex(), 0);
    // The ring still holds the first block, so only the write index moved. The same -0.5 block is
    // taken by the next call.
    EXPECT_FLOAT_EQ (scope->getSample (0), 0.001f);

    scope->process();
    EXPECT_EQ (scope->getWriteIndex(), 512);
    EXPECT_FLOAT_EQ (scope->getSample (0), -0.5f);
    EXPECT_FLOAT_EQ (scope->getSample (511), -0.5f);

    // Unconnected, the ring fills with silence from where it stands.
    scope->pins[0]->connections.clear();
    scope->process();
    EXPECT_EQ (scope->getWriteIndex(), 0);  // 1024 wraps
    EXPECT_FLOAT_EQ (scope->getSample (512), 0.0f);
    EXPECT_FLOAT_EQ (scope->getSample (1023), 0.0f);

    // A block longer than the ring wraps inside it and never reads past it.
    scope->setBuffersize (4096);
    scope->pins[0]->connections.push_back (&source);
    scope->process();
    // The strokes follow the ring's length here, not the 4096 frames of the block.
    EXPECT_TRUE (juce::isPositiveAndBelow (scope->getWriteIndex(), OscilloscopeModule::ringSize));
    EXPECT_EQ (scope->getStrokeCount(), OscilloscopeModule::ringSize - 1);
}

TEST (Oscilloscope, StrokesAreTheFrameTimesThePeriodsLessOneAndBounded)
{
    // The count is blockSize x periods - 1 and not below zero: 512 x 0.5 - 1 = 255, and 1 x 1 - 1
    // = 0. Periods that are not finite give no strokes, while a huge finite number stops at
    // maxStrokes.
    struct Case { int blockSize; float periods; int strokes; };
    const Case cases[] = {
        { 512, 1.0f, 511 },
        { 512, 2.0f, 1023 },
        { 512, 0.5f, 255 },
        { 512, 0.0f, 0 },
        { 512, -3.0f, 0 },
        { 1, 1.0f, 0 },
        { 512, std::numeric_limits<float>::quiet_NaN(), 0 },
        { 512, std::numeric_limits<float>::infinity(), 0 },
        { 512, 1.0e9f, OscilloscopeModule::maxStrokes },  // a hostile patch must not hang painting
    };

    for (const auto& c : cases)
    {
        auto scope = configured<OscilloscopeModule> (44100.0, c.blockSize);
        Rig rig;
        rig.valueInto (scope->pins[1], c.periods);
        scope->process();
        EXPECT_EQ (scope->getStrokeCount(), c.strokes) << c.blockSize << " x " << c.periods;
    }
}

TEST (Oscilloscope, DrawsPositiveSamplesBelowTheMiddleScaledByYs)
{
    // The rows are 100 - ys to 100 + ys, so 40 gives 60 to 140. With connected false the Ys pin
    // gets no value and the scope's own 20 applies.
    struct Case { float ys; bool connected; float periods; juce::Range<int> rows; };
    // Height 200: the middle is row 100. A signal of +/-1 is drawn Ys pixels
    // below and above it.
    const Case cases[] = {
        { 20.0f, false, 1.0f, { 80, 120 } },
        { 40.0f, true, 1.0f, { 60, 140 } },
        { 20.0f, false, 0.0f, {} },
    };

    for (const auto& c : cases)
    {
        auto scope = configured<OscilloscopeModule> (44100.0, 64);
        Rig rig;
        auto& source = rig.audioInto (scope->pins[0]);
        // Alternating signs make neighbouring samples span the full height, so the rows found show
        // the scale directly.
        fill (source, 64, [] (int j) { return j % 2 == 0 ? 1.0f : -1.0f; });
        if (c.connected)
            rig.valueInto (scope->pins[3], c.ys);
        rig.valueInto (scope->pins[1], c.periods);
        scope->process();

        const auto rows = greenRows (*scope);
        EXPECT_NEAR (rows.getStart(), c.rows.getStart(), 1) << c.ys << " " << c.periods;
        EXPECT_NEAR (rows.getEnd(), c.rows.getEnd(), 1) << c.ys << " " << c.periods;
    }
}
