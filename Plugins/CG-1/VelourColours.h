#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CG1
{
    /** The CG-1 editor's palette (ARGB). */
    namespace VelourColours
    {
        inline const juce::Colour bgTop { 0xff0e1014 };
        inline const juce::Colour bgBottom { 0xff05060a };
        inline const juce::Colour panel { 0xff14171d };
        inline const juce::Colour panelEdge { 0xff2a2f3a };
        inline const juce::Colour gold { 0xffd4a24c };
        inline const juce::Colour goldBright { 0xfff4cd7a };
        inline const juce::Colour textDim { 0xff8a8e98 };
        inline const juce::Colour meterGreen { 0xff5fd17a };
        inline const juce::Colour meterAmber { 0xffe6a93b };
        inline const juce::Colour meterRed { 0xffe04848 };
        inline const juce::Colour grColour { 0xffd4a24c };
        inline const juce::Colour scopeBlue { 0xff7fb3ff };
    }

    /** Paints a rounded panel with a gold inner line and, when a title is
        given, the title in capitals at its top left. */
    void drawVelourPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title);
}
