/*
 * Formats knob values as text and reads typed percentages back as fractions.
 */
#include "ValueTexts.h"

#include "NumberText.h"

#include <cmath>

namespace ValueTexts
{
    juce::String milliseconds (double value)
    {
        return juce::String (value, 1) + " ms";
    }

    juce::String frequency (double value)
    {
        if (value >= 1000.0)
            return juce::String (value / 1000.0, 2) + " kHz";
        return juce::String ((long long) value) + " Hz";
    }

    juce::String percent (double value)
    {
        // Rounding comes before the cast because 0.29 * 100 can land just below 29, which
        // truncation would show as 28.
        return juce::String ((long long) std::round (value * 100.0)) + " %";
    }

    double percentFromText (const juce::String& text)
    {
        return NumberText::toDouble (text) / 100.0;
    }
}
