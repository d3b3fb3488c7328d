/*
 * Checks three look-and-feel classes by drawing into images and inspecting pixels, or by asking
 * them directly for fonts, sizes and positions. The drawing tests call a draw method on a fresh
 * image, then compare two images, count the pixels that match a colour test or read single points.
 * Where enablement matters, the widget is placed in a parent and the parent is disabled. The
 * peak-hold test passes its own times in, so it needs no real waiting.
 */
#include "ui/widgets/CustomLookAndFeel.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/PropertyPanelLookAndFeel.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
    juce::Image paintComponent (juce::Component& component)
    {
        // At scale 1 one image pixel is one component pixel, so snapshots of equally sized
        // components can be compared point by point.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // Position runs from 0 to 1 between the two angles, -2.4 and 2.4 radians. The slider is
    // resized as well, so its own bounds agree with the area drawn.
    juce::Image knob (ElegantDarkLookAndFeel& lookAndFeel, juce::Slider& slider, int size, float position)
    {
        slider.setSize (size, size);
        return render (size, size, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, size, size, position, -2.4f, 2.4f, slider);
        });
    }

    // Greys can't pass: with equal channels, a blue above 200 would mean a green above 200 too,
    // which the last condition refuses.
    bool isBrightAccent (juce::Colour c) { return c.getAlpha() > 200 && c.getBlue() > 200 && c.getRed() > 100 && c.getGreen() < 200; }
}

TEST (ElegantDarkLookAndFeel, AButtonsOwnColourNeverChangesItsBody)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::TextButton plain ("OK"), red ("OK");
    red.setColour (juce::TextButton::buttonColourId, juce::Colours::red);

    for (auto* button : { &plain, &red })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setSize (80, 26);
    }

    EXPECT_TRUE (sameImage (paintComponent (plain), paintComponent (red)));

    // The buttons do not own the look and feel, so they let go of it while all three objects still
    // exist.
    plain.setLookAndFeel (nullptr);
    red.setLookAndFeel (nullptr);
}

TEST (ElegantDarkLookAndFeel, EveryLabelShowsPlainTextOfHeightSixteen)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Label label;
    // Both the height and the style differ from the expected result, so a font simply taken from
    // the label would fail.
    label.setFont (juce::Font (24.0f, juce::Font::bold));

    const auto font = lookAndFeel.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    EXPECT_FALSE (font.isBold());
}

TEST (ElegantDarkLookAndFeel, TextEditorOutlineFollowsEditabilityAndEnablement)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::TextEditor editor;
    parent.addAndMakeVisible (editor);
    editor.setSize (100, 24);

    // Each call draws afresh, so the checks below see the editor's state at that moment.
    const auto outline = [&] { return render (100, 24, [&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 100, 24, editor); }); };
    const auto drawn = [] (const juce::Image& image) { return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }); };

    EXPECT_GT (drawn (outline()), 0) << "an editable, enabled editor has its outline";
    // Setting the alpha bits leaves only red, green and blue to be compared, whatever the opacity
    // of the line.
    EXPECT_EQ (outline().getPixelAt (50, 0).getARGB() | 0xff000000, 0xff262932u) << "unfocused outline colour at the top edge";

    editor.setReadOnly (true);
    EXPECT_EQ (drawn (outline()), 0) << "a read-only editor has no outline";

    editor.setReadOnly (false);
    // A component counts as disabled when its parent is, though its own flag has not changed. This
    // catches drawing code that looks only at the editor's own flag.
    parent.setEnabled (false);
    EXPECT_EQ (drawn (outline()), 0) << "a disabled parent hides the outline";
}

TEST (ElegantDarkLookAndFeel, SmallKnobsDropTicksAndThenTheBody)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    // 20 x 20: R = 8, kr = 2 -> body drawn; 18 x 18: kr = 1 -> only the arcs.
    const auto twenty = knob (lookAndFeel, slider, 20, 0.0f);
    const auto eighteen = knob (lookAndFeel, slider, 18, 0.0f);
    EXPECT_GT (twenty.getPixelAt (10, 10).getAlpha(), 0) << "knob body at the centre";
    EXPECT_EQ (eighteen.getPixelAt (9, 9).getAlpha(), 0) << "no body when kr is 1";

    // Ticks lie between R + 0.5 and R + 3 from the centre: only from 24 pixels on.
    const auto big = knob (lookAndFeel, slider, 40, 0.0f);   // R = 18, tick at 12 o'clock from y 20-21 up to 20-18.5
    // R is half the size less 2, here 23 / 2 - 2 = 9.5. This is one pixel under the size at which
    // ticks begin.
    const auto small = knob (lookAndFeel, slider, 23, 0.0f); // R = 9.5
    EXPECT_GT (big.getPixelAt (20, 0).getAlpha(), 0) << "tick at the top of a 40-pixel knob";
    EXPECT_EQ (small.getPixelAt (11, 0).getAlpha(), 0) << "no tick on a 23-pixel knob";
}

TEST (ElegantDarkLookAndFeel, ADisabledKnobIsGreyWhateverItsFillColour)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    parent.addAndMakeVisible (slider);

    // At 0.8 most of the arc is filled, so an enabled knob has accent pixels to count. Without
    // this check, the zero expected below could also come from a knob that never draws any.
    EXPECT_GT (countPixels (knob (lookAndFeel, slider, 60, 0.8f), isBrightAccent), 0) << "enabled: accent value arc";

    parent.setEnabled (false);
    EXPECT_EQ (countPixels (knob (lookAndFeel, slider, 60, 0.8f), isBrightAccent), 0) << "disabled: no accent anywhere";
    slider.setLookAndFeel (nullptr);
}

TEST (ElegantDarkLookAndFeel, ThumbRadiusDependsOnStyleAndSize)
{
    ElegantDarkLookAndFeel lookAndFeel;

    struct Case { juce::Slider::SliderStyle style; int width, height, expected; };
    // The values fit half the slider's thickness, rounded down and capped: 40 / 2 = 20 becomes 18
    // for a plain linear slider, and 15 / 2 becomes 7. For rotary sliders the width counts, not
    // the smaller side: 20 wide gives 10, while 100 wide and 20 high gives 12, where half the
    // height would give 10.
    const Case cases[] = {
        { juce::Slider::LinearVertical, 40, 200, 18 },
        { juce::Slider::LinearHorizontal, 200, 40, 18 },
        { juce::Slider::LinearBar, 200, 10, 5 },
        { juce::Slider::TwoValueHorizontal, 200, 50, 12 },
        { juce::Slider::Rotary, 20, 100, 10 },
        { juce::Slider::Rotary, 100, 20, 12 },
        { juce::Slider::LinearBarVertical, 15, 10, 7 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.expected) << c.width << " x " << c.height;
    }
}

TEST (ElegantDarkLookAndFeel, AFaderWithoutAPositionShowsItsThumbAtTheMinimum)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setSize (40, 200);

    const auto draw = [&] (float position)
    {
        return render (40, 200, [&] (juce::Graphics& g)
        {
            // The two values after the position are the ends of the travel: the minimum lies at y
            // 190, near the bottom, and the maximum at y 10.
            lookAndFeel.drawLinearSlider (g, 0, 0, 40, 200, position, 190.0f, 10.0f, juce::Slider::LinearVertical, slider);
        });
    };

    EXPECT_TRUE (sameImage (draw (std::numeric_limits<float>::quiet_NaN()), draw (190.0f)));
    // Shows that the position does move the thumb; otherwise the equality above would hold for a
    // fader that ignores it.
    EXPECT_FALSE (sameImage (draw (100.0f), draw (190.0f)));
}

TEST (ElegantDarkLookAndFeel, BarPeakMarkersHoldAndAreSharedByAllBars)
{
    // Drawing is only the means to advance the marker here. The scratch image is never looked at.
    BarSliderPeakHold hold;
    auto scratch = juce::Image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (scratch);

    // Vertical: the marker stays at the highest top until the window ends.
    struct Step { juce::int64 now; float top; int expectedMarker; };
    // A smaller y is a higher bar. The window opened at 5000 lasts 1000 ms and still includes
    // 6000, so 90 replaces 40 only at 6001, although it is the lower bar. At 6500 the bar rises to
    // 50, and a higher bar moves the marker at once, without waiting for the window to end.
    const Step steps[] = { { 5000, 40.0f, 40 }, { 5500, 80.0f, 40 }, { 6000, 90.0f, 40 }, { 6001, 90.0f, 90 }, { 6500, 50.0f, 50 } };

    for (const auto& s : steps)
    {
        hold.drawVertical (g, 0, 10, 200, s.top, 200.0f, s.now, 1000);
        EXPECT_EQ (hold.verticalBarPeak, s.expectedMarker) << "at " << s.now;
    }

    // Horizontal: two bars drawn alternately share one marker at the larger end.
    hold.peakResetTimeMs = 0;
    // With the reset time back at 0, the window left by the vertical steps is over. A new one of
    // 2000 ms starts at 10000 and includes 12000. The second bar ends at 60, short of 120, so it
    // leaves the shared marker alone.
    hold.drawHorizontal (g, 0, 10, 120.0f, 10000, 2000);
    hold.drawHorizontal (g, 20, 10, 60.0f, 10001, 2000);
    EXPECT_EQ (hold.horizontalBarPeak, 120);
    hold.drawHorizontal (g, 0, 10, 30.0f, 12000, 2000);
    EXPECT_EQ (hold.horizontalBarPeak, 120) << "still inside the window";
    hold.drawHorizontal (g, 0, 10, 30.0f, 12001, 2000);
    EXPECT_EQ (hold.horizontalBarPeak, 30) << "window over: the marker restarts";
}

TEST (ElegantDarkLookAndFeel, AComboBoxInADisabledParentDimsItsChevron)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.setSize (120, 24);

    // The chevron's middle point: (width - 20, height / 2 + 3).
    const auto chevronAlpha = [&]
    {
        const auto image = render (120, 24, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); });
        // Despite the lambda's name this is brightness, which falls when the chevron is drawn in a
        // dimmer colour.
        return image.getPixelAt (100, 14).getBrightness();
    };

    const auto enabled = chevronAlpha();
    parent.setEnabled (false);
    const auto disabled = chevronAlpha();
    // The margin of 0.15 asks for a visible difference, not one that comes from rounding.
    EXPECT_GT (enabled, disabled + 0.15f);
}

TEST (ElegantDarkLookAndFeel, PaintsTheWindowInTheDarkBackground)
{
    ElegantDarkLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff0e0f13));
}

TEST (CustomLookAndFeel, KnobFrameRoundsUpFromThePosition)
{
    struct Case { float position; int frame; };
    // With 128 frames the last index is 127, and the frame is position * 127 rounded up. Half a
    // step, 0.5 / 127, therefore already gives frame 1, and 0.5 gives 63.5, so frame 64. Only
    // position 0 itself shows frame 0.
    const Case cases[] = { { 0.0f, 0 }, { 0.5f / 127.0f, 1 }, { 1.0f / 127.0f, 1 }, { 0.5f, 64 }, { 1.0f, 127 } };

    for (const auto& c : cases)
        EXPECT_EQ (CustomLookAndFeel::frameForPosition (c.position, 128), c.frame) << c.position;
}

TEST (CustomLookAndFeel, KnobShowsTheFilmStripWithADashedArcForTheValue)
{
    CustomLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::Rotary, juce::Slider::NoTextBox);
    // Wide limits on each channel leave room for the blended edges of the dashes.
    const auto isOrange = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 100 && c.getGreen() < 170 && c.getBlue() < 40; };

    const auto draw = [&] (float position)
    {
        // The area is wider than it is high, so the 60-pixel square sits centred between x 20 and
        // x 80. The probe at x 50 lies in its middle and the one at x 10 outside it.
        return render (100, 60, [&] (juce::Graphics& g) { lookAndFeel.drawRotarySlider (g, 0, 0, 100, 60, position, -2.4f, 2.4f, slider); });
    };

    const auto atZero = draw (0.0f);
    EXPECT_EQ (countPixels (atZero, isOrange), 0) << "no dash at position 0";
    EXPECT_GT (atZero.getPixelAt (50, 30).getAlpha(), 0) << "the strip's frame is drawn in the 60 x 60 square";
    EXPECT_EQ (atZero.getPixelAt (10, 30).getAlpha(), 0) << "nothing outside that square";
    EXPECT_GT (countPixels (draw (0.9f), isOrange), 20) << "dashes up to the value";
}

TEST (PropertyPanelLookAndFeel, LabelColumnIsAtMost160PixelsWide)
{
    struct Case { int width; int x; int contentWidth; };
    // The label column takes two fifths of the width up to 160: 500 would give 200 and is cut to
    // 160, and 100 gives 40. The content gets the rest less 8, so 500 - 160 - 8 = 332. For 50 that
    // would be 22, and the expected 40 shows a lower limit.
    const Case cases[] = { { 500, 160, 332 }, { 100, 40, 52 }, { 50, 20, 40 } };

    for (const auto& c : cases)
    {
        const auto area = PropertyPanelLookAndFeel::contentPositionFor (c.width, 25);
        EXPECT_EQ (area.getX(), c.x) << c.width;
        EXPECT_EQ (area.getWidth(), c.contentWidth) << c.width;
        EXPECT_EQ (area.getHeight(), 24);
    }
}

TEST (PropertyPanelLookAndFeel, BarLeftOfItsOriginFillsNothing)
{
    PropertyPanelLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    // With a transparent background, any pixel found in the image must come from the bar's fill.
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);

    const auto image = render (100, 20, [&] (juce::Graphics& g)
    {
        // The position, 10, is left of the bar's origin at 30, which would make the filled width
        // negative.
        lookAndFeel.drawLinearSlider (g, 30, 0, 70, 20, 10.0f, 30.0f, 100.0f, juce::Slider::LinearBar, slider);
    });

    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    const auto half = render (100, 20, [&] (juce::Graphics& g)
    {
        // Position 60 fills from 30 to 60, so x 45 is inside the fill and x 70 beyond it.
        lookAndFeel.drawLinearSlider (g, 30, 0, 70, 20, 60.0f, 30.0f, 100.0f, juce::Slider::LinearBar, slider);
    });

    EXPECT_GT (half.getPixelAt (45, 10).getAlpha(), 0);
    EXPECT_EQ (half.getPixelAt (70, 10).getAlpha(), 0);
}
