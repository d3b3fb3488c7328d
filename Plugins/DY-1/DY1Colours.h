/*
 * Gives the drawing code one set of named colour constants; each value reads alpha, red, green,
 * blue from the top byte down.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** DY-1's editor palette (ARGB), shared by the editor and its meters. */
namespace DY1Colours
{
    const juce::Colour kAccent { 0xff4d9eff };
    const juce::Colour kBgTop { 0xff222630 };
    const juce::Colour kBgBottom { 0xff141519 };
    const juce::Colour kPanel { 0xff1d1f24 };
    const juce::Colour kSeparator { 0xff2a2d33 };
    const juce::Colour kTextFaded { 0xff8f95a0 };
    const juce::Colour kTextBright { 0xffe8e8e8 };

    const juce::Colour buttonBody { 0xff1c2438 };
    const juce::Colour toggleOnBody { 0xff2a52a8 };
    const juce::Colour toggleTextOff { 0xff8b9bb5 };
    const juce::Colour warningOrange { 0xffff7a3d };
    const juce::Colour meterBackground { 0xff0d0f12 };
    const juce::Colour meterTicks { 0xff404040 };
    /* The one translucent entry: alpha 0x8c is 140 of 255, about 55 % opaque, so whatever is
       painted beneath shows through. */
    const juce::Colour headerBand { 0x8c10131a };
}
