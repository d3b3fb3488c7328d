/*
 * Supplies the shared drum editor with this plugin's texts, sizes, colours and knob list; layout
 * and drawing are left to the base class.
 */
#include "BX1AudioProcessorEditor.h"

BX1AudioProcessorEditor::BX1AudioProcessorEditor (BX1AudioProcessor& owner)
    : DrumSynthEditor (owner, createStyle())
{
}

// Static because the constructor calls it to build the base class argument, before the editor
// itself exists.
DrumEditorStyle BX1AudioProcessorEditor::createStyle()
{
    DrumEditorStyle style;
    style.code = "BX-1";
    style.subtitle = "KICK MACHINE";
    style.width = 980;
    style.height = 620;
    style.subtitleWidth = 100;
    style.titleBlockWidth = 200;
    style.panelFactor1 = 0.40f;
    style.panelFactor2 = 0.27f;
    // The middle dot is written as UTF-8 bytes, so the string goes through fromUTF8().
    style.panelTitles = { "BODY", juce::String::fromUTF8 ("TRANSIENT  \xc2\xb7  SUB"), "MASTER" };
    style.glow = juce::Colour (0x14a8c8ff);
    style.codeText = juce::Colour (0xff8fc7ff);
    style.divider = juce::Colour (0xff4d9eff);
    style.family = juce::Colour (0xffb6c8e2);
    style.subtitleColour = juce::Colour (0xff8aa6c8);
    style.panelAccent = juce::Colour (0x224d9eff);
    style.panelTitle = juce::Colour (0xaa4d9eff);
    style.knobCaption = juce::Colour (0xff8aa6c8);
    style.knobValue = juce::Colour (0xffd6e6ff);
    // Each entry gives a caption, a parameter id and a zero-based panel index. The ids must match
    // those in BX1AudioProcessor::parameterIds().
    style.knobs = {
        { "TUNE", "tune", 0 }, { "PITCH AMT", "pitchAmt", 0 }, { "PITCH TIME", "pitchTime", 0 }, { "DECAY", "bodyDecay", 0 },
        { "SHAPE", "bodyShape", 0 },
        { "CLICK", "clickLevel", 1 }, { "CLICK TONE", "clickTone", 1 }, { "SUB", "subLevel", 1 },
        { "DRIVE", "drive", 2 }, { "PUNCH", "punch", 2 }, { "TONE", "tone", 2 }, { "OUTPUT", "output", 2 },
    };
    return style;
}
