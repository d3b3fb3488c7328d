/*
 * Sets a grey colour scheme and paints sliders: rotary ones as a dashed arc beneath a knob
 * picture, vertical faders with a picture as the thumb, and bar styles as meters with a peak
 * marker. The pictures come from WidgetImages and are checked before use, so a slider without one
 * still shows its arc or track. The peak marker's state lives in this object, so drawing a bar
 * slider changes it.
 */
#include "ui/widgets/CustomLookAndFeel.h"

#include "ui/widgets/WidgetImages.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    // The scheme comes first because setting it reloads the default colours, which would overwrite
    // those below.
    setColourScheme (juce::LookAndFeel_V4::getGreyColourScheme());

    const auto grey = juce::Colours::grey;
    const auto dark = grey.darker (0.4f);     // ff5b5b5b
    const auto light = grey.brighter (0.4f);  // ffa4a4a4
    const juce::Colour panel (0xff222222);

    setColour (juce::Slider::rotarySliderFillColourId, dark);
    setColour (juce::Slider::trackColourId, juce::Colour (0xff5a5a5a));
    setColour (juce::Slider::thumbColourId, grey);
    setColour (juce::ResizableWindow::backgroundColourId, panel);
    setColour (juce::AlertWindow::backgroundColourId, panel);
    setColour (juce::AlertWindow::outlineColourId, grey);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::textColourId, light);
    setColour (juce::ComboBox::outlineColourId, light);
    setColour (juce::ComboBox::arrowColourId, light);
    setColour (juce::ComboBox::buttonColourId, light);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2d2d2d));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, light);
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    setColour (juce::ListBox::backgroundColourId, panel);
    setColour (juce::ListBox::textColourId, light);
    setColour (juce::TextButton::buttonColourId, dark);
    setColour (juce::TextButton::buttonOnColourId, dark);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextEditor::outlineColourId, dark);
    setColour (juce::TextEditor::backgroundColourId, panel);
    setColour (juce::TextEditor::highlightColourId, dark);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    setColour (juce::TextEditor::textColourId, light);
    setColour (juce::CaretComponent::caretColourId, grey);
    setColour (juce::ScrollBar::thumbColourId, dark);
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff5a5a5a));
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

// Rounding up keeps the first frame for position 0 alone: with 101 frames, 0.001 already gives 1,
// 0.5 gives 50 and 1 gives the last, 100. The position has to lie between 0 and 1 for the frame to
// exist.
int CustomLookAndFeel::frameForPosition (float sliderPos, int numFrames) noexcept
{
    return (int) std::ceil ((double) sliderPos * (double) (numFrames - 1));
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider&)
{
    const auto strip = WidgetImages::getKnobFilmStrip();
    // Square frames are stacked downwards, so a strip 64 wide and 6464 high holds 101. Without an
    // image the count is 0, which avoids dividing by a zero width and skips the knob below.
    const auto numFrames = strip.isValid() ? strip.getHeight() / strip.getWidth() : 0;

    const auto radius = juce::jmin ((float) width / 2.0f, (float) height / 2.0f);
    const auto centreX = (float) x + (float) width / 2.0f;
    const auto centreY = (float) y + (float) height / 2.0f;
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    if (angle > startAngle)
    {
        // Dashes of 0.1 rad every 0.15 rad; the last one is not cut at the value.
        juce::Path dashes;

        // A value 0.35 rad past the start gets dashes at 0, 0.15 and 0.3, the last ending at 0.4.
        // The inner edge lies at 0.9 of the radius, which leaves a thin ring.
        for (float a = startAngle; a < angle; a = (float) ((double) a + 0.15))
            dashes.addPieSegment (centreX - radius, centreY - radius, 2.0f * radius - 0.5f, 2.0f * radius - 0.5f,
                                  a, a + 0.1f, 0.9f);

        g.setColour (juce::Colours::darkorange);
        g.fillPath (dashes);
    }

    if (numFrames > 0)
    {
        const auto frame = frameForPosition (sliderPos, numFrames);
        const auto side = strip.getWidth();
        // The radius is truncated before it is doubled: a slider 45 pixels wide and high gives 22
        // and a picture of 44.
        const auto destination = (int) radius * 2;
        g.setOpacity (1.0f);
        g.drawImage (strip, (int) (centreX - radius - 1.0f), (int) (centreY - radius - 1.0f), destination, destination,
                     0, frame * side, side, side);
    }
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (style == juce::Slider::LinearVertical)
    {
        const auto fader = WidgetImages::getFader();
        juce::LookAndFeel_V3::drawLinearSliderBackground (g, x, y + 10, width, height + 10, sliderPos, minSliderPos,
                                                          maxSliderPos, style, slider);
        g.setColour (juce::Colours::white);

        if (fader.isValid())
        {
            // The thumb is half the picture's height, so a quarter is half the thumb and centres
            // it on the position. For a picture 80 high, a height of 200 and a position half way,
            // its top is 100 - 20 + 10 = 90; the 10 matches the shift of the track.
            const auto quarter = fader.getHeight() / 4;
            const auto thumb = fader.rescaled (fader.getWidth(), fader.getHeight() / 2);
            g.drawImageAt (thumb, 0, (int) ((float) height * sliderPos / maxSliderPos - (float) quarter + 10.0f));
        }
    }
    else if (! peakHold.drawBar (g, style, x, y, width, height, sliderPos, maxSliderPos,
                               (juce::int64) juce::Time::getMillisecondCounter(), 2000, 2000))
    {
        // Reached when drawBar() has drawn nothing, which leaves the styles other than the
        // vertical fader and the two bars.
        juce::LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }
}
