/*
 * Builds and lays out the limiter's window. The constructor binds knobs and switches to the
 * parameter tree and points the meters and the scope at the processor's atomics, then sets the
 * fixed size, which triggers the layout. resized slices the window from the outside in: header,
 * preset row, meter column on the right, then scope, knobs and switches in what is left. paint
 * draws the background and header, since the controls are child components that draw themselves.
 * The children refer to the processor's data, so the processor has to outlive the editor.
 */
#include "CG1AudioProcessorEditor.h"

#include "CG1Parameters.h"
#include "VelourColours.h"

namespace
{
    // paint and resized share this height, so the line under the header falls where the preset row
    // begins.
    constexpr int headerHeight = 54;
    constexpr int presetRowHeight = 40;
    constexpr int meterColumnWidth = 220;
    constexpr int meterHeight = 189;
}

CG1AudioProcessorEditor::CG1AudioProcessorEditor (CG1AudioProcessor& limiter)
    : AudioProcessorEditor (limiter),
      presetBar (*limiter.presetManager),
      thresholdKnob (limiter.apvts, CG1::ParameterIds::threshold, "Threshold"),
      ceilingKnob (limiter.apvts, CG1::ParameterIds::ceiling, "Ceiling"),
      releaseKnob (limiter.apvts, CG1::ParameterIds::release, "Release"),
      kneeKnob (limiter.apvts, CG1::ParameterIds::knee, "Knee"),
      inGainKnob (limiter.apvts, CG1::ParameterIds::inGain, "Input"),
      outGainKnob (limiter.apvts, CG1::ParameterIds::outGain, "Output"),
      inputMeterL (limiter.meters.inputLevelL, CG1::LevelMeter::inputLevel, CG1::VelourColours::meterGreen),
      inputMeterR (limiter.meters.inputLevelR, CG1::LevelMeter::inputLevel, CG1::VelourColours::meterGreen),
      outputMeterL (limiter.meters.outputLevelL, CG1::LevelMeter::outputLevel, CG1::VelourColours::meterGreen),
      outputMeterR (limiter.meters.outputLevelR, CG1::LevelMeter::outputLevel, CG1::VelourColours::meterGreen),
      gainReductionMeter (limiter.meters.gainReductionDb, CG1::LevelMeter::gainReduction, CG1::VelourColours::grColour),
      scope (limiter.meters)
{
    setLookAndFeel (&lookAndFeel);

    for (auto* child : std::initializer_list<juce::Component*> {
             &presetBar, &thresholdKnob, &ceilingKnob, &releaseKnob, &kneeKnob, &inGainKnob, &outGainKnob,
             &lookaheadButton, &autoReleaseButton, &stereoLinkButton, &bypassButton,
             &inputMeterL, &inputMeterR, &outputMeterL, &outputMeterR, &gainReductionMeter, &scope })
        addAndMakeVisible (child);

    gainReductionMeter.setHoldSource (&limiter.meters.gainReductionHoldDb);

    namespace Ids = CG1::ParameterIds;
    // The attachments keep a reference to their button and are declared after the buttons, so they
    // are destroyed first.
    lookaheadAttachment = std::make_unique<ButtonAttachment> (limiter.apvts, Ids::lookahead, lookaheadButton);
    autoReleaseAttachment = std::make_unique<ButtonAttachment> (limiter.apvts, Ids::autoRelease, autoReleaseButton);
    stereoLinkAttachment = std::make_unique<ButtonAttachment> (limiter.apvts, Ids::stereoLink, stereoLinkButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (limiter.apvts, Ids::bypass, bypassButton);

    setResizable (false, false);
    // setSize calls resized at once, so it comes after the children have been set up.
    setSize (editorWidth, editorHeight);
}

CG1AudioProcessorEditor::~CG1AudioProcessorEditor()
{
    // lookAndFeel is destroyed with the members while the base component still exists, so the
    // pointer to it has to be cleared first.
    setLookAndFeel (nullptr);
}

void CG1AudioProcessorEditor::paint (juce::Graphics& g)
{
    using namespace CG1::VelourColours;

    const auto width = getWidth();
    const auto height = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (bgTop.brighter (0.08f), 0.0f, bgBottom, (float) height));
    g.fillAll();

    // Fine grain, the same on every paint.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x03));
    // The meters repaint on a timer and let the background show through at their edges, so paint
    // runs often; a changing seed would make the grain flicker.
    juce::Random random (12648430);
    for (int i = 0; i < 800; ++i)
    {
        const auto x = random.nextInt (width);
        const auto y = random.nextInt (height);
        g.fillRect (x, y, 1, 1);
    }

    const juce::Rectangle<float> header (12.0f, 6.0f, (float) width - 24.0f, (float) juce::jmin (height, headerHeight) - 12.0f);
    g.setColour (panel.darker (0.15f));
    g.fillRoundedRectangle (header, 6.0f);
    g.setColour (gold.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (header, 6.0f, 1.0f);

    const auto nameFont = juce::Font (28.0f, juce::Font::bold).withExtraKerningFactor (0.04f);
    g.setColour (goldBright);
    g.setFont (nameFont);
    g.drawText ("CG-1", 28, 6, width - 40, 42, juce::Justification::centredLeft, false);

    // The subtitle starts at x = 88, or after the name where the typeface
    // draws the name wider than that.
    const auto subtitleX = juce::jmax (88, 28 + juce::roundToInt (nameFont.getStringWidthFloat ("CG-1")) + 10);
    g.setColour (gold.withAlpha ((juce::uint8) 0xd9));
    g.setFont (juce::Font (12.0f, juce::Font::italic).withExtraKerningFactor (0.25f));
    g.drawText ("VELOUR  LIMITER", subtitleX, 6, width - subtitleX - 12, 42, juce::Justification::centredLeft, false);

    g.setColour (gold.withAlpha ((juce::uint8) 0x99));
    g.drawLine (0.0f, (float) headerHeight, (float) width, (float) headerHeight, 0.6f);
}

void CG1AudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (headerHeight);
    presetBar.setBounds (area.removeFromTop (presetRowHeight).reduced (12, 4));

    auto content = area.reduced (16, 12);
    // Of the 940 x 560 window, 908 x 442 is left here. The column takes 220 and the gap after it
    // 6, leaving 682 across for the scope and the controls.
    auto meterColumn = content.removeFromRight (meterColumnWidth).withTrimmedLeft (8);
    content.removeFromRight (6);

    // The gain-reduction meter above, the input pair and the output pair below.
    auto upperMeters = meterColumn.removeFromTop (meterColumn.getHeight() / 2).withTrimmedTop (22);
    // Centring sets the horizontal position, and withY then moves the meter to the top of its
    // area, which is 199 high for a meter of 189.
    gainReductionMeter.setBounds (upperMeters.withSizeKeepingCentre (92, meterHeight).withY (upperMeters.getY()));

    constexpr int meterWidth = 35, pairGap = 8, groupGap = 28;
    // The lower half is 221 high, and trimming 26 and 6 leaves exactly the 189 of the meters. The
    // four meters and their gaps take 4 x 35 + 2 x 8 + 28 = 184 of the 212 across.
    auto levelMeters = meterColumn.withTrimmedTop (26).withTrimmedBottom (6)
                                  .withSizeKeepingCentre (4 * meterWidth + 2 * pairGap + groupGap, meterHeight);
    inputMeterL.setBounds (levelMeters.removeFromLeft (meterWidth));
    levelMeters.removeFromLeft (pairGap);
    inputMeterR.setBounds (levelMeters.removeFromLeft (meterWidth));
    levelMeters.removeFromLeft (groupGap);
    outputMeterL.setBounds (levelMeters.removeFromLeft (meterWidth));
    levelMeters.removeFromLeft (pairGap);
    outputMeterR.setBounds (levelMeters.removeFromLeft (meterWidth));

    scope.setBounds (content.removeFromTop (212));
    content.removeFromTop (12);

    auto knobRow = content.removeFromTop (174);
    // Six cells of 113 take 678 of the 682 available, so a wider cell would squeeze the last knob.
    for (auto* knob : { &thresholdKnob, &ceilingKnob, &releaseKnob, &kneeKnob, &inGainKnob, &outGainKnob })
        knob->setBounds (knobRow.removeFromLeft (113).reduced (4, 0));
    content.removeFromTop (10);

    auto switchRow = content.removeFromTop (28);
    for (auto* toggle : { &lookaheadButton, &autoReleaseButton, &stereoLinkButton })
        toggle->setBounds (switchRow.removeFromLeft (170).reduced (8, 0));
    // Bypass gets what the three cells of 170 leave, 172 pixels.
    bypassButton.setBounds (switchRow.reduced (8, 0));
}
