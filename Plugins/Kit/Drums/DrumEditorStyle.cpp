/*
 * Cuts a drum editor's bounds into header, display, panels and knob columns, and paints the frame
 * behind the controls. The layout step only returns rectangles; the caller places its controls by
 * them and hands the panel rectangles back to the painting step, which draws background and header
 * first, then the panels. Both steps use fixed pixel positions for the header, so a change to one
 * must be matched in the other. The style object stays unchanged throughout, so equal bounds give
 * equal layouts.
 */
#include "DrumEditorStyle.h"

DrumEditorStyle::Layout DrumEditorStyle::layOut (juce::Rectangle<int> bounds) const
{
    Layout layout;
    auto area = bounds;

    // The 62 px strip less 8 px above and below leaves 46 px, the position and height of the plate
    // that paintFrame draws at y = 8.
    auto header = area.removeFromTop (62).reduced (12, 8);
    header.removeFromLeft (titleBlockWidth);   // the painted title texts
    layout.auditionButton = header.removeFromRight (110).reduced (4, 6);
    header.removeFromRight (10);
    layout.presetBar = header.reduced (4, 0);

    auto body = area.reduced (12, 0);
    body.removeFromTop (10);
    layout.scope = body.removeFromTop (260);
    body.removeFromTop (12);
    body.removeFromBottom (12);

    // Both factors apply to the full width before the gaps come off, so the third panel absorbs
    // the two 10 px gaps and the rounding. With 1000 px and factors 0.5 and 0.25 the panels are
    // 500, 250 and 230 px wide.
    const auto contentWidth = (float) body.getWidth();
    layout.panels[0] = body.removeFromLeft ((int) (contentWidth * panelFactor1));
    body.removeFromLeft (10);
    layout.panels[1] = body.removeFromLeft ((int) (contentWidth * panelFactor2));
    body.removeFromLeft (10);
    layout.panels[2] = body;

    for (int panel = 0; panel < 3; ++panel)
    {
        std::vector<size_t> members;
        for (size_t index = 0; index < knobs.size(); ++index)
            if (knobs[index].panel == panel)
                members.push_back (index);
        // Besides having nothing to place, an empty panel would make the column width below divide
        // by zero.
        if (members.empty())
            continue;

        // With the 8 px taken next, knobs start 26 px below the panel's top edge, clear of the
        // title that paintPanel puts at 6 to 20 px.
        auto inner = layout.panels[(size_t) panel].reduced (12, 18);
        inner.removeFromTop (8);
        // Whole pixels only: three knobs in 200 px get 66 px each, and 2 px stay free at the
        // right.
        const auto columnWidth = inner.getWidth() / (int) members.size();

        for (size_t k = 0; k < members.size(); ++k)
        {
            auto column = juce::Rectangle<int> (inner.getX() + (int) k * columnWidth, inner.getY(), columnWidth, inner.getHeight())
                              .reduced (4, 0);
            // Sized to the whole knob table, since results are stored by table index; a knob whose
            // panel is not 0, 1 or 2 keeps an empty rectangle.
            layout.captions.resize (knobs.size());
            layout.knobs.resize (knobs.size());
            layout.captions[members[k]] = column.removeFromTop (20);
            layout.knobs[members[k]] = column;
        }
    }
    return layout;
}

void DrumEditorStyle::paintFrame (juce::Graphics& g, int editorWidth, int editorHeight,
                                  const std::array<juce::Rectangle<int>, 3>& panels) const
{
    const auto w = (float) editorWidth, h = (float) editorHeight;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), 0.0f, 0.0f, juce::Colour (0xff0a0d12), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    // The radial glow is centred 120 px above the editor and fades out at a radius of 360 px, so
    // only its lower part shows, down to y = 240.
    g.setGradientFill (juce::ColourGradient (glow, w / 2.0f, -120.0f, juce::Colour (0x00000000), w / 2.0f, 240.0f, true));
    g.fillRect (0.0f, 0.0f, w, h);

    const auto plateWidth = juce::jmax (editorWidth - 24, 0);
    const juce::Rectangle<float> plate (12.0f, 8.0f, (float) plateWidth, 46.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2533), (float) (12 + plateWidth / 2), 8.0f,
                                             juce::Colour (0xff10141d), (float) (12 + plateWidth / 2), 54.0f, false));
    g.fillRoundedRectangle (plate, 8.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (plate, 8.0f, 1.0f);

    g.setColour (codeText);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText (code, 28, 16, 70, 24, juce::Justification::centredLeft, true);

    g.setColour (divider);
    g.fillRect (98, 20, 1, 18);

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (family);
    g.drawText ("VELOUR", 108, 18, 60, 12, juce::Justification::centredLeft, true);
    g.setColour (subtitleColour);
    // This box ends at 108 + subtitleWidth, while layOut starts the preset bar at 16 +
    // titleBlockWidth from the left edge; the two widths have to be chosen together.
    g.drawText (subtitle, 108, 30, subtitleWidth, 12, juce::Justification::centredLeft, true);

    // The size test matters because paintPanel draws its title in a fixed 240 px box, which would
    // show even for an empty panel.
    for (size_t panel = 0; panel < panels.size(); ++panel)
        if (panels[panel].getWidth() > 0 && panels[panel].getHeight() > 0)
            paintPanel (g, panels[panel], panelTitles[panel]);
}

void DrumEditorStyle::paintPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
{
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto middle = (float) (area.getX() + area.getWidth() / 2);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a212c), middle, y, juce::Colour (0xff0d1118), middle, y + h, false));
    g.fillRoundedRectangle (area.toFloat(), 10.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (area.toFloat(), 10.0f, 1.0f);

    g.setColour (panelAccent);
    // The 14 px inset keeps the line on the straight part of the edge, past the 10 px corner
    // radius.
    g.drawLine (x + 14.0f, y + 1.0f, x + w - 14.0f, y + 1.0f, 1.0f);

    g.setColour (panelTitle);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (title, area.getX() + 14, area.getY() + 6, 240, 14, juce::Justification::centredLeft, true);
}

void DrumEditorStyle::configureKnob (juce::Label& caption, juce::Slider& knob, const juce::String& captionText) const
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (11.0f, juce::Font::bold));
    caption.setColour (juce::Label::textColourId, knobCaption);
    caption.setInterceptsMouseClicks (false, false);

    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from the top: 225 to 495 degrees is a 270 degree sweep with its middle
    // straight up. The last argument stops the knob at its ends.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 18);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    knob.setColour (juce::Slider::textBoxTextColourId, knobValue);

    knob.setVelocityBasedMode (true);
    knob.setVelocityModeParameters (0.7, 1, 0.09, false);
    knob.setMouseDragSensitivity (180);
    // Creating a slider attachment turns this reset on again, so a caller that attaches afterwards
    // has to repeat the call.
    knob.setDoubleClickReturnValue (false, 0.0);
}
