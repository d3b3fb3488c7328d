#include "ui/widgets/ElegantDarkLookAndFeel.h"

ElegantDarkLookAndFeel::ElegantDarkLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
}

ElegantDarkLookAndFeel::~ElegantDarkLookAndFeel() = default;
