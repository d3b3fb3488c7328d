/*
 * Builds the plug-in's window, binds its rotary knobs and bypass switch to parameters, lays the
 * controls out and paints the background behind them. The constructor styles the controls, then
 * creates the attachments that carry values both ways between control and parameter, and sets the
 * size last. resized() places the child components while paint() draws the frames and title around
 * them, each from its own pixel constants, so moving the header or the knob panel means changing
 * both.
 */
#include "QZ1AudioProcessorEditor.h"

#include "QZ1AudioProcessor.h"

namespace
{
    // Parallel tables: index i picks the caption, the parameter ID and the knob, so both need the
    // same order and at least knobCount entries.
    constexpr const char* knobCaptions[] { "DRIVE", "BITS", "RATE", "DITHER", "TONE", "MIX", "OUTPUT" };
    constexpr const char* knobParameters[] { "drive", "bits", "rate", "dither", "tone", "mix", "output" };
}

QZ1AudioProcessorEditor::QZ1AudioProcessorEditor (QZ1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      presetBar (owner.presetManager),
      scope (owner)
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (scope);
    bypassButton.setButtonText ("BYPASS");
    addAndMakeVisible (bypassButton);

    for (int i = 0; i < knobCount; ++i)
        configureKnob (knobs[(size_t) i], knobCaptions[i]);

    // Each attachment gives its slider the parameter's range, text conversion and present value,
    // which is why configureKnob() sets none of these.
    for (int i = 0; i < knobCount; ++i)
        sliderAttachments[(size_t) i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.apvts, knobParameters[i], knobs[(size_t) i].slider);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, "bypass", bypassButton);

    // Changing the size calls resized() at once, so this follows the set-up of the children it
    // places.
    setSize (880, 560);
}

QZ1AudioProcessorEditor::~QZ1AudioProcessorEditor()
{
    // The look-and-feel is a member and dies before the Component base does, so the editor must
    // let go of it first.
    setLookAndFeel (nullptr);
    // The attachments go before the controls they observe.
    bypassAttachment.reset();
    for (auto it = sliderAttachments.rbegin(); it != sliderAttachments.rend(); ++it)
        it->reset();
}

void QZ1AudioProcessorEditor::configureKnob (KnobControl& knob, const juce::String& labelText)
{
    addAndMakeVisible (knob.label);
    knob.label.setText (labelText, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setFont (juce::Font (12.0f, juce::Font::bold));
    knob.label.setColour (juce::Label::textColourId, juce::Colour (0xff8aa6c8));
    knob.label.setInterceptsMouseClicks (false, false);

    auto& slider = knob.slider;
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock: 225 to 495 degrees, a 270 degree sweep from lower
    // left to lower right, and a drag stops at either end.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 20);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd6e6ff));
    slider.setVelocityBasedMode (true);
    // The last argument keeps modifier keys from switching a drag out of velocity mode.
    slider.setVelocityModeParameters (0.7, 1, 0.09, false);
    slider.setMouseDragSensitivity (180);
}

void QZ1AudioProcessorEditor::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto atLeastZero = [] (int value) { return juce::jmax (0, value); };

    auto row = juce::Rectangle<int> (12, 8, atLeastZero (width - 24), 46);
    // Leaves the left 190 pixels free for the title that paint() draws there.
    row.removeFromLeft (juce::jmin (190, row.getWidth()));
    auto bypassArea = row.removeFromRight (juce::jmin (110, row.getWidth()));
    bypassButton.setBounds (bypassArea.reduced (4, 6));
    row.removeFromRight (juce::jmin (10, row.getWidth()));
    presetBar.setBounds (row.reduced (4, 0));

    // At a height of 560 the scope spans y 76 to 346 and the panel 360 to 548, the fixed position
    // paint() uses for its frame.
    auto below = juce::Rectangle<int> (12, 62, atLeastZero (width - 24), atLeastZero (height - 62));
    below.removeFromTop (juce::jmin (14, below.getHeight()));
    scope.setBounds (below.removeFromTop (juce::jmin (270, below.getHeight())));
    below.removeFromTop (juce::jmin (14, below.getHeight()));

    const auto panel = below.removeFromTop (juce::jmin (188, below.getHeight()));
    const auto inner = juce::Rectangle<int> (24, panel.getY() + 14, atLeastZero (width - 48), atLeastZero (panel.getHeight() - 28));
    // Integer division: at a width of 880, 832 / 7 gives 118, and the 6 pixels left over stay at
    // the right.
    const auto column = inner.getWidth() / knobCount;
    for (int i = 0; i < knobCount; ++i)
    {
        auto area = juce::Rectangle<int> (inner.getX() + i * column, inner.getY(), column, inner.getHeight()).reduced (4, 0);
        knobs[(size_t) i].label.setBounds (area.removeFromTop (22));
        knobs[(size_t) i].slider.setBounds (area);
    }
}

void QZ1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();

    g.setGradientFill ({ juce::Colour (0xff141a23), 0.0f, 0.0f, juce::Colour (0xff0a0d12), 0.0f, height, false });
    g.fillAll();
    // A faint radial glow centred 120 pixels above the top edge; its radius is 360, so it has
    // faded out by y = 240.
    g.setGradientFill ({ juce::Colour (0x14a8c8ff), width / 2.0f, -120.0f, juce::Colours::transparentBlack, width / 2.0f, 240.0f, true });
    g.fillAll();

    const juce::Rectangle<float> header (12.0f, 8.0f, juce::jmax (0.0f, width - 24.0f), 46.0f);
    g.setGradientFill ({ juce::Colour (0xff1d2533), 0.0f, 8.0f, juce::Colour (0xff10141d), 0.0f, 54.0f, false });
    g.fillRoundedRectangle (header, 8.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (header, 8.0f, 1.0f);

    g.setColour (juce::Colour (0xff8fc7ff));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("QZ-1", juce::Rectangle<int> (28, 16, 70, 24), juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff4d9eff));
    g.fillRect (98, 20, 1, 18);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (juce::Colour (0xffb6c8e2));
    g.drawText ("VELOUR", juce::Rectangle<int> (108, 18, 60, 12), juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff8aa6c8));
    g.drawText ("BITCRUSHER", juce::Rectangle<int> (108, 30, 80, 12), juce::Justification::centredLeft);

    const juce::Rectangle<float> panel (12.0f, 360.0f, juce::jmax (0.0f, width - 24.0f), 188.0f);
    g.setGradientFill ({ juce::Colour (0xff1a212c), 0.0f, 360.0f, juce::Colour (0xff0d1118), 0.0f, 548.0f, false });
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
    g.setColour (juce::Colour (0x224d9eff));
    // A highlight one pixel below the panel's top, inset far enough to stay clear of the rounded
    // corners.
    g.drawLine (26.0f, 361.0f, width - 26.0f, 361.0f, 1.0f);
}
