/*
 * Describes the snare editor as data: createStyle() fills in the size, colours, panel titles and
 * knob table, and the constructor passes the result to the shared editor base. It is static
 * because it runs before the base class is constructed.
 */
#include "ZR1AudioProcessorEditor.h"

ZR1AudioProcessorEditor::ZR1AudioProcessorEditor (ZR1AudioProcessor& owner)
    : DrumSynthEditor (owner, createStyle())
{
}

DrumEditorStyle ZR1AudioProcessorEditor::createStyle()
{
    DrumEditorStyle style;
    style.code = "ZR-1";
    style.subtitle = "SNARE MACHINE";
    style.width = 1020;
    style.height = 640;
    style.subtitleWidth = 120;
    style.titleBlockWidth = 210;
    style.panelFactor1 = 0.385f;
    style.panelFactor2 = 0.385f;
    // The bytes c2 b7 are a middle dot in UTF-8, hence fromUTF8(). The space after them also ends
    // the hex escape, which would otherwise take in the B of "BODY".
    style.panelTitles = { juce::String::fromUTF8 ("TONE  \xc2\xb7  BODY"), juce::String::fromUTF8 ("SNARES  \xc2\xb7  WIRES"), "MASTER" };
    // Colours are ARGB, so the leading 14 is an alpha of 20 out of 255, a faint tint.
    style.glow = juce::Colour (0x14b4cdff);
    style.codeText = juce::Colour (0xff9fcaff);
    style.divider = juce::Colour (0xff6db6ff);
    style.family = juce::Colour (0xffb6c8e2);
    style.subtitleColour = juce::Colour (0xff8aa6c8);
    style.panelAccent = juce::Colour (0x226db6ff);
    style.panelTitle = juce::Colour (0xaa6db6ff);
    style.knobCaption = juce::Colour (0xff8aa6c8);
    style.knobValue = juce::Colour (0xffd6e6ff);
    // Each entry is a caption, a parameter id and an index into panelTitles. The id has to match
    // the processor's spelling exactly, while the caption can change freely.
    style.knobs = {
        { "TUNE", "tune", 0 }, { "PITCH", "pitchAmt", 0 }, { "P. TIME", "pitchTime", 0 }, { "DECAY", "bodyDecay", 0 },
        { "BODY", "bodyLevel", 0 },
        { "SIZZLE", "noiseLevel", 1 }, { "COLOR", "noiseColor", 1 }, { "TAIL", "noiseDecay", 1 }, { "BUZZ", "buzzQ", 1 },
        { "SNAP", "snapLevel", 1 },
        { "DRIVE", "drive", 2 }, { "TONE", "tone", 2 }, { "OUTPUT", "output", 2 },
    };
    return style;
}
