#pragma once

#include <juce_core/juce_core.h>

/** The texts EK-1's knobs show for their values, and the reading of typed
    percentages. Any thread. */
namespace ValueTexts
{
    /** 350 -> "350.0 ms". */
    juce::String milliseconds (double value);

    /** 1000 and above in kHz with two decimals ("10.00 kHz"); below, whole
        hertz truncated ("80 Hz"). */
    juce::String frequency (double value);

    /** 0.4 -> "40 %", rounded half away from zero. */
    juce::String percent (double value);

    /** The text's leading number over 100 ("25 %" -> 0.25); no number gives 0. */
    double percentFromText (const juce::String& text);
}
