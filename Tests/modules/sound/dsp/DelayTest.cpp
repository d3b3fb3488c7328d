/*
 * Tests the stereo delay through an impulse and its echoes, and the single delay line through its
 * indices. A line keeps its samples between calls, so echoes have to land correctly across block
 * borders. A delay time is turned into a whole read offset plus a fraction, and times that are out
 * of range or not finite must still give a read index inside the buffer.
 */
#include "modules/sound/dsp/StereoDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (StereoDelay, EchoesLandAtTheirPositionsWithTheirLevels)
{
    StereoDelay delay;
    const int frames = 50000;
    std::vector<float> left ((size_t) frames, 0.0f), right ((size_t) frames, 0.0f);
    left[0] = 1.0f;
    right[0] = 1.0f;

    // 50000 is not a multiple of 512, so the last block is cut to 336 frames.
    for (int i = 0; i < frames; i += 512)
        delay.processStereo (left.data() + i, right.data() + i, std::min (512, frames - i));

    struct Echo { const std::vector<float>* channel; int position; float level; };
    const Echo echoes[] = {
        { &left, 0, 0.5f },        // dry half of the impulse
        { &left, 22050, 0.5f },    // 500 ms at 44.1 kHz, wet share 0.5
        { &left, 44100, 0.25f },   // fed back at 0.5
        { &right, 16537, 0.25f },  // 375 ms = 16537.5 samples: split between two frames
        { &right, 16538, 0.25f },
    };

    for (const auto& e : echoes)
        EXPECT_NEAR ((*e.channel)[(size_t) e.position], e.level, 1.0e-6f) << "frame " << e.position;

    // The sum starts at frame 1 to leave out the dry impulse. It catches stray output that the
    // checks of single positions would miss.
    double elsewhere = 0.0;
    for (int i = 1; i < frames; ++i)
        if (i != 22050 && i != 44100)
            elsewhere += std::abs (left[(size_t) i]);
    EXPECT_LT (elsewhere, 1.0e-6);
}

TEST (StereoDelay, ReadIndexStaysInsideTheBufferForAnyTime)
{
    const float times[] = { 0.0f, 375.0f, 1999.9f, 2000.0f, 2500.0f, 10000.0f, 123456.0f, -1.0f, -5000.0f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (float ms : times)
    {
        SCOPED_TRACE (ms);
        BasicDelayLine line (88200, 2000.0f);

        for (int step = 0; step < 3; ++step)
        {
            // Three runs make 90033 samples, more than the 88200 of the line, so the write
            // position wraps and the read index is checked on both sides of the wrap.
            for (int i = 0; i < 30011; ++i)
                ASSERT_TRUE (std::isfinite (line.processSample (0.1f)));

            line.setDelayMs (ms);
            EXPECT_GE (line.getReadIndex(), 0);
            EXPECT_LT (line.getReadIndex(), line.getSize());
        }
    }

    BasicDelayLine line (88200, 2000.0f);
    line.setDelayMs (375.0f);
    // Adding the size before the modulo keeps the distance positive when the read index lies ahead
    // of the write index. 375 ms * 44.1 = 16537.5, hence 16537 and a fraction of 0.5.
    EXPECT_EQ ((line.getWriteIndex() - line.getReadIndex() + line.getSize()) % line.getSize(), 16537);
    EXPECT_FLOAT_EQ (line.getFraction(), 0.5f);
}

TEST (StereoDelay, ZeroDelayAndBypass)
{
    BasicDelayLine line (1000, 2000.0f);
    line.setDelayMs (0.0f);
    // Fully wet, so the 0.7 has to come through the delay path and not from the dry share.
    line.mix = 1.0f;
    EXPECT_FLOAT_EQ (line.processSample (0.7f), 0.7f) << "a zero delay passes the input through";

    line.bypass = true;
    const int writeIndex = line.getWriteIndex();
    EXPECT_FLOAT_EQ (line.processSample (0.3f), 0.3f);
    EXPECT_EQ (line.getWriteIndex(), writeIndex);
}
