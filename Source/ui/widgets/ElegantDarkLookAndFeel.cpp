/*
 * Paints the dark look in two ways: the constructor registers a table of colours by id, and the
 * drawing methods paint shapes, partly with those ids through findColour and partly with fixed
 * ARGB values of their own. A changed palette entry therefore does not reach every painter. Bar
 * sliders go through the shared peakHold, while the vertical fader depends on the fader picture,
 * whose height also sets the thumb radius JUCE uses for layout. Knobs are built from layers
 * painted back to front, so the order of calls decides what stays visible.
 */
#include "ui/widgets/ElegantDarkLookAndFeel.h"

#include "ui/widgets/WidgetImages.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    namespace palette
    {
        // Values are 0xAARRGGBB. The faint and strong accents are the accent itself at alpha 0x33
        // (20 %) and 0x99 (60 %), so all three must change together. Several painters below repeat
        // these numbers as literals and have to be edited as well.
        constexpr juce::uint32 window = 0xff0e0f13, list = 0xff16181d, field = 0xff1d1f25, outline = 0xff262932,
                               menu = 0xff2a2d36, secondaryControl = 0xff353945, secondaryText = 0xff8a8e98,
                               text = 0xffd6d8de, brightText = 0xfff2f3f5, accent = 0xff818cf8,
                               accentFaint = 0x33818cf8, accentStrong = 0x99818cf8, linkText = 0xffa5b4fc;
    }

    // Walks from the component up to its top-level parent; one disabled ancestor is enough to make
    // the result false.
    bool isEnabledWithParents (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isEnabled())
                return false;

        return true;
    }

    // Angles are radians measured clockwise from twelve o'clock, the convention of JUCE's arcs and
    // rotary sliders. Screen y grows downwards, hence the minus before the cosine: centre (50,
    // 50), radius 10 and angle pi/2 give (60, 50).
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // Strokes a circular arc between two angles given as for pointOnCircle. The rounded caps reach
    // half the thickness past both ends, so a thick arc looks slightly longer than a thin one over
    // the same angles.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    float thickness, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

ElegantDarkLookAndFeel::ElegantDarkLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    using namespace palette;

    // Ids that are not listed keep the value JUCE's dark scheme gave them. A colour set on a
    // component itself still wins over this table, because findColour asks the component first.
    // The fully transparent tab outline makes that line disappear.
    const std::initializer_list<std::pair<int, juce::uint32>> colourTable {
        { juce::ResizableWindow::backgroundColourId, window },
        { juce::Label::textColourId, text },
        { juce::TextEditor::textColourId, text }, { juce::TextEditor::backgroundColourId, field },
        { juce::TextEditor::highlightColourId, accentFaint }, { juce::TextEditor::outlineColourId, outline },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::TextButton::buttonColourId, field }, { juce::TextButton::buttonOnColourId, accent },
        { juce::TextButton::textColourOffId, text }, { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, field }, { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, outline }, { juce::ComboBox::buttonColourId, secondaryControl },
        { juce::ComboBox::arrowColourId, secondaryText },
        { juce::PopupMenu::backgroundColourId, menu }, { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accent }, { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::Slider::backgroundColourId, outline }, { juce::Slider::thumbColourId, accent },
        { juce::Slider::trackColourId, secondaryControl }, { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, outline }, { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, field }, { juce::Slider::textBoxOutlineColourId, outline },
        { juce::ToggleButton::textColourId, text }, { juce::ToggleButton::tickColourId, accent },
        { juce::ToggleButton::tickDisabledColourId, secondaryControl },
        { juce::ListBox::backgroundColourId, list }, { juce::ListBox::outlineColourId, outline },
        { juce::ListBox::textColourId, text },
        { juce::TreeView::backgroundColourId, list }, { juce::TreeView::linesColourId, outline },
        { juce::TreeView::dragAndDropIndicatorColourId, accent }, { juce::TreeView::selectedItemBackgroundColourId, accentFaint },
        { juce::ScrollBar::backgroundColourId, list }, { juce::ScrollBar::thumbColourId, secondaryControl },
        { juce::ScrollBar::trackColourId, list },
        { juce::TabbedComponent::backgroundColourId, window }, { juce::TabbedComponent::outlineColourId, outline },
        { juce::TabbedButtonBar::tabOutlineColourId, 0x00000000 }, { juce::TabbedButtonBar::frontOutlineColourId, accent },
        { juce::TableHeaderComponent::backgroundColourId, field }, { juce::TableHeaderComponent::outlineColourId, outline },
        { juce::TableHeaderComponent::textColourId, brightText }, { juce::TableHeaderComponent::highlightColourId, accent },
        { juce::ProgressBar::backgroundColourId, outline }, { juce::ProgressBar::foregroundColourId, accent },
        { juce::GroupComponent::outlineColourId, outline }, { juce::GroupComponent::textColourId, secondaryText },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, accentFaint },
        { juce::DirectoryContentsDisplayComponent::textColourId, text },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, field },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, text },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, secondaryText },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, field },
        { juce::FileBrowserComponent::filenameBoxTextColourId, text },
        { juce::AlertWindow::backgroundColourId, menu }, { juce::AlertWindow::textColourId, text },
        { juce::AlertWindow::outlineColourId, secondaryControl },
        { juce::TooltipWindow::backgroundColourId, menu }, { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::outlineColourId, secondaryControl },
        { juce::CodeEditorComponent::backgroundColourId, window }, { juce::CodeEditorComponent::highlightColourId, accentFaint },
        { juce::CodeEditorComponent::defaultTextColourId, text }, { juce::CodeEditorComponent::lineNumberBackgroundId, list },
        { juce::CodeEditorComponent::lineNumberTextId, secondaryText },
        { juce::CaretComponent::caretColourId, accent },
        { juce::HyperlinkButton::textColourId, linkText },
        { juce::KeyboardComponentBase::upDownButtonBackgroundColourId, field },
        { juce::KeyboardComponentBase::upDownButtonArrowColourId, secondaryText },
        { juce::MidiKeyboardComponent::whiteNoteColourId, brightText }, { juce::MidiKeyboardComponent::blackNoteColourId, window },
        { juce::MidiKeyboardComponent::keySeparatorLineColourId, outline },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, accentFaint },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, accentStrong },
        { juce::MidiKeyboardComponent::textLabelColourId, window },
    };

    // setColour replaces an existing entry, so if an id were listed twice the later line would
    // count.
    for (const auto& [id, argb] : colourTable)
        setColour (id, juce::Colour (argb));
}

ElegantDarkLookAndFeel::~ElegantDarkLookAndFeel() = default;

// Paints the thumb alone, without a track. It is inset by 2 pixels on each side and its ends are
// half circles: a vertical bar 10 wide gets a thumb 6 wide with a corner radius of 3.
void ElegantDarkLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                            bool isScrollbarVertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    const auto thumb = isScrollbarVertical
                         ? juce::Rectangle<float> ((float) x + 2.0f, (float) thumbStart + 2.0f, (float) width - 4.0f, (float) thumbSize - 4.0f)
                         : juce::Rectangle<float> ((float) thumbStart + 2.0f, (float) y + 2.0f, (float) thumbSize - 4.0f, (float) height - 4.0f);

    // withAlpha replaces the alpha of the looked-up colour instead of scaling it: 80 % under the
    // mouse, 60 % otherwise.
    g.setColour (scrollBar.findColour (juce::ScrollBar::thumbColourId).withAlpha ((juce::uint8) (isMouseOver ? 0xcc : 0x99)));
    g.fillRoundedRectangle (thumb, 0.5f * juce::jmin (thumb.getWidth(), thumb.getHeight()));
}

// Chooses the fill from the button's state and not from the background colour JUCE passes in, so
// setting a button's colour ids does not change what is painted here.
void ElegantDarkLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isHighlighted, bool isDown)
{
    const auto w = (float) juce::jmax (0, button.getWidth());
    const auto h = (float) juce::jmax (0, button.getHeight());
    const juce::Rectangle<float> box (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    // The corner grows with the height up to a limit: a button 20 high gets 0.35 * 19 = 6.65, one
    // 40 high would get 13.65 and is held at 10.
    const auto corner = juce::jmin (0.35f * (h - 1.0f), 10.0f);

    const auto on = button.getToggleState();
    const auto pressed = isDown || on;

    // Toggled on wins over held down, which wins over hovered. A toggled button therefore keeps
    // the accent colour while it is being clicked.
    const juce::Colour base (pressed ? (on ? 0xff818cf8 : 0xff313338) : (isHighlighted ? 0xff262932 : 0xff1d1f25));

    // The shadow is the same box one pixel lower and must be painted before the box, which then
    // covers all but its lower edge. Leaving it out for pressed buttons makes them look sunk in.
    if (! pressed)
    {
        g.setColour (juce::Colour (0x59000000));
        g.fillRoundedRectangle (box.translated (0.0f, 1.0f), corner);
    }

    // The gradient runs over the box height only, from slightly lighter at the top to slightly
    // darker at the bottom, so one base colour serves each state.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.04f), 0.0f, 0.5f, base.darker (0.08f), 0.0f, 0.5f + h - 1.0f, false));
    g.fillRoundedRectangle (box, corner);

    // A one-pixel light line along the top edge. It starts and ends where the rounded corners
    // begin, with butt caps, so that it does not stick out over the curve.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0x33 : 0x0d)));
    juce::Path highlight;
    highlight.startNewSubPath (corner + 0.5f, 1.0f);
    highlight.lineTo (w - 0.5f - corner, 1.0f);
    g.strokePath (highlight, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The hover rim is left out for pressed or toggled buttons, whose fill already shows their
    // state.
    if (isHighlighted && ! pressed)
    {
        g.setColour (juce::Colour (0x2e818cf8));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, corner, 1.2f);
    }
}

// The text takes 60 % of the button height, at most 15: a height of 20 gives 12, and from 25
// upwards the size stays at 15.
juce::Font ElegantDarkLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (juce::jmin (0.6f * (float) buttonHeight, 15.0f));
}

// Read-only editors and those disabled directly or through a parent get no outline at all. The
// colours are fixed here; the editor's own outline colour ids are not read.
void ElegantDarkLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (editor.isReadOnly() || ! isEnabledWithParents (editor))
        return;

    auto outline = juce::Colour (0xff262932);

    // The argument true also counts focus held by a child component. The translucent halo goes
    // down first, so the sharp accent outline drawn at the end stays on top of it.
    if (editor.hasKeyboardFocus (true))
    {
        g.setColour (juce::Colour (0x40818cf8));
        g.drawRoundedRectangle (-0.5f, -0.5f, (float) width + 1.0f, (float) height + 1.0f, 5.0f, 2.0f);
        outline = juce::Colour (0xff818cf8);
    }

    g.setColour (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

// Three layers: a translucent dark shape over the whole area, the menu colour one pixel further
// in, and a thin border over the seam between them. The inner corner radius is one less than the
// outer so that the curves stay parallel.
void ElegantDarkLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0x8c000000));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 7.0f);

    g.setColour (juce::Colour (0x99353945));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f, 0.8f);
}

juce::Font ElegantDarkLookAndFeel::getPopupMenuFont()
{
    return juce::Font (16.0f);
}

// Ignores the button rectangle and the pressed state JUCE passes and places the arrow by the box
// width alone.
void ElegantDarkLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 6.0f, 1.0f);

    // The chevron is 14 pixels wide and centred 20 pixels from the right edge. In a box 24 high,
    // cy is 12 and the line runs from y 10 down to 15 and back. The integer division keeps cy on a
    // whole pixel for odd heights.
    const auto cy = (float) (height / 2);
    juce::Path chevron;
    chevron.startNewSubPath ((float) width - 27.0f, cy - 2.0f);
    chevron.lineTo ((float) width - 20.0f, cy + 3.0f);
    chevron.lineTo ((float) width - 13.0f, cy - 2.0f);

    // An enabled box shows its arrow at 90 % opacity, a disabled one at 20 %, replacing any alpha
    // the colour had.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (isEnabledWithParents (box) ? 0xe6 : 0x33)));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font ElegantDarkLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

// Every label shows plain text of height 16, whatever font it was given.
juce::Font ElegantDarkLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (16.0f);
}

// drawLinearSlider squeezes the picture to half its height, so a quarter of the full height is
// half the drawn thumb. A picture 72 high gives 18; one 20 high gives 5, which is raised to 6, the
// value also used when there is no picture.
int ElegantDarkLookAndFeel::faderThumbRadius()
{
    const auto fader = WidgetImages::getFader();
    const auto radius = fader.isValid() ? fader.getHeight() / 4 : 6;
    return radius < 7 ? 6 : radius;
}

// Splits by style: vertical faders get a JUCE track with the picture on top, other styles are
// offered to the peak hold first, and what it does not draw goes to the stock JUCE code.
void ElegantDarkLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Fills the whole clip area, not just the given rectangle, so it has to come before anything
    // else is drawn.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // A NaN position would make the cast to int further down undefined, so it is replaced by the
    // minimum position.
    if (std::isnan (sliderPos))
        sliderPos = minSliderPos;


    if (style == juce::Slider::LinearVertical)
    {
        const auto fader = WidgetImages::getFader();
        juce::Image thumb;

        // Keeps the full width and halves the height. This runs on each repaint of a vertical
        // slider. Without a valid picture, thumb stays a null image.
        if (fader.isValid())
            thumb = fader.rescaled (fader.getWidth(), fader.getHeight() / 2, juce::Graphics::mediumResamplingQuality);

        // A missing picture counts as size 0, which keeps the position arithmetic valid while no
        // thumb is drawn.
        const auto thumbWidth = thumb.isValid() ? thumb.getWidth() : 0;
        const auto thumbHeight = thumb.isValid() ? thumb.getHeight() : 0;

        // The qualified call asks for the V3 track alone; V4's drawLinearSlider would paint its
        // own thumb too.
        juce::LookAndFeel_V3::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

        // Centres the thumb on the position, then keeps it inside the track. With y 10, height 100
        // and a thumb 36 high, position 15 gives -3 and becomes 10, and position 110 gives 92 and
        // becomes 74. If the track is shorter than the thumb, the outer jmax wins and the thumb
        // starts at y.
        auto thumbY = (int) sliderPos - thumbHeight / 2;
        thumbY = juce::jmax (y, juce::jmin (thumbY, y + height - thumbHeight));
        const auto thumbX = x + (width - thumbWidth) / 2;

        if (thumb.isValid())
        {
            // Images are drawn with the opacity of the current colour, so an opaque one must be
            // set first or the thumb could turn out translucent.
            g.setColour (juce::Colours::white);
            g.drawImageAt (thumb, thumbX, thumbY);
        }
    }
    else if (! peakHold.drawBar (g, style, x, y, width, height, sliderPos, maxSliderPos,
                               (juce::int64) juce::Time::getMillisecondCounter(), 2000, 1000))
    {
        // Reached when drawBar returned false; JUCE then draws the slider over the background fill
        // above.
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }
}

// Paints tick marks, groove, value arc, knob body, pointer and indicator dot in that order.
// Measures derive from the shorter side: an area of 60 by 40 gives size 40, radius 18, arc radius
// 17, knob radius 12 and inner radius 10.
void ElegantDarkLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float startAngle, float endAngle, juce::Slider& slider)
{
    const auto size = (float) juce::jmin (width, height);
    const juce::Point<float> centre ((float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height);
    const auto radius = 0.5f * size - 2.0f;
    const auto arcRadius = radius - 1.0f;
    // sliderPos is the proportion 0 to 1 of the sweep, so 0.5 points midway between the start and
    // end angles.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto bright = fill.brighter (0.4f);
    const auto enabled = isEnabledWithParents (slider);
    // A disabled knob is never hot, even under the mouse. Hot strengthens the glow around the arc
    // and the dot and brightens the arc.
    const auto hot = enabled && (slider.isMouseOverOrDragging() || slider.hasKeyboardFocus (true));

    // Eleven ticks mark ten equal steps and include both ends. Knobs smaller than 24 pixels skip
    // them.
    if (size >= 24.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 0x2e : 0x1a)));

        for (int i = 0; i <= 10; ++i)
        {
            const auto tickAngle = startAngle + (float) i * 0.1f * (endAngle - startAngle);
            g.drawLine ({ pointOnCircle (centre, radius + 0.5f, tickAngle), pointOnCircle (centre, radius + 3.0f, tickAngle) }, 1.0f);
        }
    }

    // The dark groove covers the full sweep and lies under the value arc, so it remains visible
    // from the current angle to the end.
    strokeArc (g, centre, arcRadius, startAngle, endAngle, 3.5f, juce::Colour (0xff141416));

    if (enabled)
    {
        // The wide translucent stroke is the glow and must come before the narrow solid one.
        strokeArc (g, centre, arcRadius, startAngle, angle, 8.5f, fill.withAlpha ((juce::uint8) (hot ? 0x66 : 0x38)));
        strokeArc (g, centre, arcRadius, startAngle, angle, 3.0f, hot ? bright : fill);
    }
    else
    {
        strokeArc (g, centre, arcRadius, startAngle, angle, 3.0f, juce::Colour (0xff5a5a5a));
    }

    const auto knobRadius = radius - 6.0f;

    // With size 18 or less the knob radius is at most 1, and the control ends here as a bare arc
    // without pointer or dot.
    if (knobRadius <= 1.0f)
        return;

    g.setColour (juce::Colour (0x73000000));
    g.fillEllipse (centre.x - knobRadius + 1.0f, centre.y - knobRadius + 2.0f, 2.0f * knobRadius, 2.0f * knobRadius);

    // Lit from the upper left: this larger circle runs from light to dark diagonally and stays
    // visible as a 2-pixel rim around the disc painted next.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff70747a), centre.x - knobRadius, centre.y - knobRadius,
                                             juce::Colour (0xff0e0e10), centre.x + knobRadius, centre.y + knobRadius, false));
    g.fillEllipse (centre.x - knobRadius, centre.y - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius);

    const auto innerRadius = knobRadius - 2.0f;
    const juce::Rectangle<float> disc (centre.x - innerRadius, centre.y - innerRadius, 2.0f * innerRadius, 2.0f * innerRadius);

    juce::ColourGradient discFill (juce::Colour (0xff5a5d63), disc.getX(), disc.getY(),
                                   juce::Colour (0xff1d1e21), disc.getX(), disc.getBottom(), false);
    // The extra stop at the middle bends the top-to-bottom shading, which would otherwise be a
    // straight blend of the two end colours.
    discFill.addColour (0.5, juce::Colour (0xff35373b));
    g.setGradientFill (discFill);
    g.fillEllipse (disc);

    // A radial sheen centred above and left of the middle. Its radius is the distance between the
    // two points, about 1.84 times innerRadius, so it fades gradually across the disc.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x33),
                                             centre.x - 0.4f * innerRadius, centre.y - 0.4f * innerRadius,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0),
                                             centre.x + 0.9f * innerRadius, centre.y + 0.9f * innerRadius, true));
    g.fillEllipse (disc);

    g.setColour (juce::Colour (0xb2000000));
    g.drawEllipse (disc, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.drawEllipse (disc.reduced (1.0f), 1.0f);

    // The pointer runs from 30 % to 92 % of the inner radius. The faint light line one pixel below
    // the dark one makes it look engraved.
    const auto pointerFrom = pointOnCircle (centre, 0.3f * innerRadius, angle);
    const auto pointerTo = pointOnCircle (centre, 0.92f * innerRadius, angle);
    g.setColour (juce::Colour (0xd9000000));
    g.drawLine ({ pointerFrom, pointerTo }, 2.5f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.drawLine ({ pointerFrom.translated (0.0f, 1.0f), pointerTo.translated (0.0f, 1.0f) }, 1.0f);

    // The dot scales with the disc but never drops below radius 2: an inner radius of 10 gives
    // 1.1, raised to 2, while 30 gives 3.3. Its centre is pulled back by 0.3 of its radius from
    // the pointer's outer end.
    const auto dotRadius = juce::jmax (0.11f * innerRadius, 2.0f);
    const auto dot = pointOnCircle (centre, 0.92f * innerRadius - 0.3f * dotRadius, angle);
    auto dotColour = juce::Colour (0xff7a7a7e);

    if (enabled)
    {
        // The glow fades to nothing at three dot radii and is painted before the dot, so it does
        // not wash it out. Disabled knobs keep the grey dot without a glow.
        const auto glowRadius = 3.0f * dotRadius;
        g.setGradientFill (juce::ColourGradient (bright.withAlpha ((juce::uint8) (hot ? 0xb2 : 0x8c)), dot.x, dot.y,
                                                 bright.withAlpha ((juce::uint8) 0), dot.x + glowRadius, dot.y, true));
        g.fillEllipse (dot.x - glowRadius, dot.y - glowRadius, 2.0f * glowRadius, 2.0f * glowRadius);
        dotColour = bright;
    }

    g.setColour (dotColour);
    g.fillEllipse (dot.x - dotRadius, dot.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);

    // A small bright spot, slightly up and left of the dot's centre, to match the light on the
    // disc.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
    g.fillEllipse (dot.x - 0.4f * dotRadius, dot.y - 0.55f * dotRadius, 0.6f * dotRadius, 0.6f * dotRadius);
}

// JUCE shortens the travel of linear sliders by this radius at both ends, so it has to agree with
// the thumb that drawLinearSlider paints. Other styles get half their thickness, at most 12: a
// horizontal bar 20 high gives 10, one 30 high gives 12.
int ElegantDarkLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
        return faderThumbRadius();

    const auto horizontal = style == juce::Slider::LinearBar || style == juce::Slider::TwoValueHorizontal
                            || style == juce::Slider::ThreeValueHorizontal;
    return juce::jmin (12, (int) (0.5f * (float) (horizontal ? slider.getHeight() : slider.getWidth())));
}

// Draws the window name centred in the space JUCE leaves beside the buttons, shortened with an
// ellipsis if it does not fit. The icon and the request for left-aligned text are ignored.
void ElegantDarkLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                         int titleSpaceX, int titleSpaceW, const juce::Image*, bool)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2d36), 0.0f, 0.0f, juce::Colour (0xff16181d), 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);

    // The one-pixel separator overwrites the last row of the gradient, so it must follow it.
    g.setColour (juce::Colour (0xff262932));
    g.fillRect (0, h - 1, w, 1);

    g.setColour (juce::Colour (0xfff2f3f5));
    g.setFont (juce::Font (14.0f));
    g.drawText (window.getName(), titleSpaceX, 0, titleSpaceW, h, juce::Justification::centred, true);
}

// The front tab wins over hovering, so moving the mouse over the selected tab changes nothing. A
// tab that is neither gets no fill, just text at about 70 % opacity.
void ElegantDarkLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto area = button.getActiveArea();
    const auto front = button.getToggleState();
    juce::Colour textColour (0xb28a8e98);

    if (front)
    {
        g.setColour (juce::Colour (0xff16181d));
        g.fillRect (area);
        g.setColour (juce::Colour (0xff818cf8));
        // The accent strip takes the lowest 2 pixels of the tab and is painted over the fill.
        g.fillRect (area.getX(), area.getBottom() - 2, area.getWidth(), 2);
        textColour = juce::Colour (0xfff2f3f5);
    }
    else if (isMouseOver)
    {
        g.setColour (juce::Colour (0x80262932));
        g.fillRect (area);
        textColour = juce::Colour (0xf28a8e98);
    }

    g.setColour (textColour);
    g.setFont (juce::Font (13.0f, front ? juce::Font::bold : juce::Font::plain));
    g.drawText (button.getButtonText(), area, juce::Justification::centred, false);
}
