#pragma once

#include <juce_core/juce_core.h>

/** Coefficients and state of one biquad channel (transposed direct form II).
    The lock guards coefficient updates against a running block. */
struct ChannelState
{
    juce::SpinLock lock;
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
    bool ready = false;
};
