/*
 * Supplies the look and the knob layout of the TK-1 window as plain data and leaves the rest to
 * DrumSynthEditor.
 */
#include "TK1AudioProcessorEditor.h"

// createStyle runs before the base class is constructed, which works because it is static and
// needs no object.
TK1AudioProcessorEditor::TK1AudioProcessorEditor (TK1AudioProcessor& owner)
    : DrumSynthEditor (owner, createStyle())
{
}

DrumEditorStyle TK1AudioProcessorEditor::createStyle()
{
    DrumEditorStyle style;
    style.code = "TK-1";
    style.subtitle = "HI-HAT MACHINE";
    style.width = 1080;
    style.height = 660;
    style.subtitleWidth = 130;
    style.titleBlockWidth = 220;
    style.panelFactor1 = 0.43f;
    style.panelFactor2 = 0.30f;
    // The escapes are the UTF-8 bytes of a middle dot, hence fromUTF8: juce::String expects plain
    // char literals to be ASCII.
    style.panelTitles = { juce::String::fromUTF8 ("METAL  \xc2\xb7  BODY"), juce::String::fromUTF8 ("DECAY  \xc2\xb7  TEXTURE"), "MASTER" };
    style.glow = juce::Colour (0x18ffd4a0);
    style.codeText = juce::Colour (0xffffd29c);
    style.divider = juce::Colour (0xffffa860);
    style.family = juce::Colour (0xffe2c8a8);
    style.subtitleColour = juce::Colour (0xffc8a878);
    style.panelAccent = juce::Colour (0x33ffa860);
    style.panelTitle = juce::Colour (0xaaffc97a);
    style.knobCaption = juce::Colour (0xffd0a878);
    style.knobValue = juce::Colour (0xffffe6c2);
    // Each entry holds the caption, the parameter ID as spelled in TK1AudioProcessor::parameterIds
    // and the index of its panel in panelTitles.
    style.knobs = {
        { "TUNE", "tune", 0 }, { "METAL", "metal", 0 }, { "SPREAD", "harmonics", 0 },
        { "HP CUT", "hpCut", 0 }, { "BRIGHT", "bpCut", 0 }, { "SHIMMER", "shimmerQ", 0 },
        { "DECAY", "decay", 1 }, { "HOLD", "hold", 1 }, { "AIR", "noise", 1 }, { "COLOR", "color", 1 },
        { "DRIVE", "drive", 2 }, { "TONE", "tone", 2 }, { "WIDTH", "width", 2 }, { "OUTPUT", "output", 2 },
    };
    return style;
}
