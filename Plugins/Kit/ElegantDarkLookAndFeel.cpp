/*
 * Draws a dark theme for JUCE widgets: a colour table is loaded into the look-and-feel on
 * construction, and the draw methods paint on top of it. Some colours are looked up through
 * findColour, so a widget can override them; others are fixed in the drawing code and ignore the
 * table. Each method paints back to front, so the order of its calls decides what covers what.
 * Rotary knobs combine drawn tick marks with one frame picked from a film-strip image, and text
 * methods share one plain-font helper.
 */
#include "ElegantDarkLookAndFeel.h"

#include "KnobFilmStrip.h"

#include <cmath>

namespace
{
    // One row of the table; the id is a plain int, so rows can hold either a JUCE enum value or a
    // bare number.
    struct PaletteEntry
    {
        int colourId;
        // Alpha is the top byte: 0xff is opaque, and 0x66 is 102 of 255, or 40 percent.
        juce::uint32 argb;
    };

    // Set in this order; a few ids are set twice with the same value.
    const PaletteEntry palette[] {
        { juce::ResizableWindow::backgroundColourId, 0xff1a1a1a },
        { juce::ResizableWindow::backgroundColourId, 0xff1a1a1a },
        { juce::Label::textColourId, 0xffe8e8e8 },
        { juce::TextEditor::textColourId, 0xffe8e8e8 },
        { juce::TextEditor::backgroundColourId, 0xff2a2a2a },
        { juce::TextEditor::highlightColourId, 0x664d9eff },
        { juce::TextEditor::outlineColourId, 0xff404040 },
        { juce::TextEditor::focusedOutlineColourId, 0xff4d9eff },
        { juce::TextButton::buttonColourId, 0xff1c2438 },
        { juce::TextButton::buttonOnColourId, 0xff2a52a8 },
        { juce::TextButton::textColourOffId, 0xff7a99c0 },
        { juce::TextButton::textColourOnId, 0xffe8f0ff },
        { juce::ComboBox::backgroundColourId, 0xff2a2a2a },
        { juce::ComboBox::textColourId, 0xffe8e8e8 },
        { juce::ComboBox::outlineColourId, 0xff404040 },
        { juce::ComboBox::buttonColourId, 0xff404040 },
        { juce::ComboBox::arrowColourId, 0xffe8e8e8 },
        { juce::PopupMenu::backgroundColourId, 0xff2a2a2a },
        { juce::PopupMenu::textColourId, 0xffe8e8e8 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff4d9eff },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::Slider::backgroundColourId, 0xff404040 },
        { juce::Slider::thumbColourId, 0xff4d9eff },
        { juce::Slider::trackColourId, 0xff666666 },
        { juce::Slider::rotarySliderFillColourId, 0xff4d9eff },
        { juce::Slider::rotarySliderOutlineColourId, 0xff404040 },
        { juce::Slider::textBoxTextColourId, 0xffe8e8e8 },
        { juce::Slider::textBoxBackgroundColourId, 0xff2a2a2a },
        { juce::Slider::textBoxOutlineColourId, 0xff404040 },
        { juce::ToggleButton::textColourId, 0xffe8e8e8 },
        { juce::ToggleButton::tickColourId, 0xff4d9eff },
        { juce::ToggleButton::tickDisabledColourId, 0xff666666 },
        { juce::ListBox::backgroundColourId, 0xff2a2a2a },
        { juce::ListBox::outlineColourId, 0xff404040 },
        { juce::ListBox::textColourId, 0xffe8e8e8 },
        { juce::TreeView::backgroundColourId, 0xff2a2a2a },
        { juce::TreeView::linesColourId, 0xff404040 },
        { juce::TreeView::dragAndDropIndicatorColourId, 0xff4d9eff },
        { juce::TreeView::selectedItemBackgroundColourId, 0x664d9eff },
        { juce::ScrollBar::backgroundColourId, 0xff1a1a1a },
        { juce::ScrollBar::thumbColourId, 0xff4d9eff },
        { juce::ScrollBar::trackColourId, 0xff2a2a2a },
        { juce::TabbedComponent::backgroundColourId, 0xff1a1a1a },
        { juce::TabbedComponent::outlineColourId, 0xff404040 },
        { juce::TabbedButtonBar::tabOutlineColourId, 0xff404040 },
        { juce::TabbedButtonBar::frontOutlineColourId, 0xff4d9eff },
        { juce::ListBox::backgroundColourId, 0xff2a2a2a },
        { juce::ListBox::outlineColourId, 0xff404040 },
        { juce::TableHeaderComponent::backgroundColourId, 0xff333333 },
        { juce::TableHeaderComponent::outlineColourId, 0xff404040 },
        { juce::TableHeaderComponent::textColourId, 0xffe8e8e8 },
        { juce::TableHeaderComponent::highlightColourId, 0xff4d9eff },
        { juce::ProgressBar::backgroundColourId, 0xff404040 },
        { juce::ProgressBar::foregroundColourId, 0xff4d9eff },
        { juce::GroupComponent::outlineColourId, 0xff404040 },
        { juce::GroupComponent::textColourId, 0xffe8e8e8 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0x664d9eff },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xffe8e8e8 },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0xff2a2a2a },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, 0xffe8e8e8 },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, 0xffe8e8e8 },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xff2a2a2a },
        { juce::FileBrowserComponent::filenameBoxTextColourId, 0xffe8e8e8 },
        { juce::AlertWindow::backgroundColourId, 0xff2a2a2a },
        { juce::AlertWindow::textColourId, 0xffe8e8e8 },
        { juce::AlertWindow::outlineColourId, 0xff404040 },
        { juce::TooltipWindow::backgroundColourId, 0xff333333 },
        { juce::TooltipWindow::textColourId, 0xffe8e8e8 },
        { juce::TooltipWindow::outlineColourId, 0xff404040 },
        { 0x1004500 /* CodeEditorComponent::backgroundColourId */, 0xff1a1a1a },
        { 0x1004502 /* CodeEditorComponent::highlightColourId */, 0x664d9eff },
        { 0x1004503 /* CodeEditorComponent::defaultTextColourId */, 0xffe8e8e8 },
        { 0x1004504 /* CodeEditorComponent::lineNumberBackgroundId */, 0xff2a2a2a },
        { 0x1004505 /* CodeEditorComponent::lineNumberTextId */, 0xff999999 },
        { juce::CaretComponent::caretColourId, 0xff4d9eff },
        { juce::HyperlinkButton::textColourId, 0xff4d9eff },
        { 0x1004000 /* MidiKeyboardComponent::upDownButtonBackgroundColourId */, 0xff2a2a2a },
        { 0x1004001 /* MidiKeyboardComponent::upDownButtonArrowColourId */, 0xffe8e8e8 },
        { 0x1005000 /* MidiKeyboardComponent::whiteNoteColourId */, 0xffe8e8e8 },
        { 0x1005001 /* MidiKeyboardComponent::blackNoteColourId */, 0xff1a1a1a },
        { 0x1005002 /* MidiKeyboardComponent::keySeparatorLineColourId */, 0xff404040 },
        { 0x1005003 /* MidiKeyboardComponent::mouseOverKeyOverlayColourId */, 0x664d9eff },
        { 0x1005004 /* MidiKeyboardComponent::keyDownOverlayColourId */, 0x994d9eff },
        { 0x1005005 /* MidiKeyboardComponent::textLabelColourId */, 0xff1a1a1a },
        { 0x1004000 /* MidiKeyboardComponent::upDownButtonBackgroundColourId */, 0xff2a2a2a },
        { 0x1004001 /* MidiKeyboardComponent::upDownButtonArrowColourId */, 0xffe8e8e8 },
        { juce::TabbedComponent::backgroundColourId, 0xff1a1a1a },
    };

    // The code editor and keyboard ids live in juce_gui_extra and
    // juce_audio_utils, which a plug-in kit built on juce_gui_basics alone does
    // not include; their numeric values are fixed by JUCE.
    static_assert (std::size (palette) == 87, "the palette sets 87 entries");

    // Component::isEnabled() is false when the component or any parent is disabled.

    juce::Font plainFont (float height)
    {
        // No typeface is named here, so the font follows the default sans-serif name set in the
        // constructor.
        return juce::Font (height, juce::Font::plain);
    }
}

// The base class has already filled in its own colours when this body runs, so the table overrides
// those and ids missing from it keep the base values. For an id listed twice the later row wins,
// which matters if only one of the two is edited.
ElegantDarkLookAndFeel::ElegantDarkLookAndFeel()
{
    for (const auto& entry : palette)
        setColour (entry.colourId, juce::Colour (entry.argb));

    // DejaVu Sans stands in for Arial on Linux.
    setDefaultSansSerifTypefaceName (defaultTypefaceName);
}

ElegantDarkLookAndFeel::~ElegantDarkLookAndFeel() = default;

// The thumb start and size run along the bar, so they serve as y and height for a vertical bar and
// as x and width for a horizontal one. Only the thumb is painted; the track is left alone.
void ElegantDarkLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                            bool isMouseOver, bool)
{
    auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                     : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    // Trims 2 pixels from each side: a 12 by 50 thumb becomes 8 by 46.
    thumb = { thumb.getX() + 2, thumb.getY() + 2, thumb.getWidth() - 4, thumb.getHeight() - 4 };

    // withAlpha replaces the alpha of the looked-up colour, so an alpha stored in the table for
    // the thumb has no effect here.
    g.setColour (scrollbar.findColour (juce::ScrollBar::thumbColourId).withAlpha (isMouseOver ? 0.8f : 0.6f));
    // Half the shorter side gives fully round ends, for instance a radius of 4 on a thumb 8 pixels
    // wide.
    const auto radius = (float) juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f;
    g.fillRoundedRectangle (thumb.toFloat(), radius);
}

void ElegantDarkLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps its straight
    // edges sharp. An 80 by 24 button gives 79 by 23 at (0.5, 0.5); the limits stop a tiny button
    // from producing a negative size.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f));
    const auto isOn = button.getToggleState();

    auto base = backgroundColour;
    // Pressed is tested first, because a pressed button is usually hovered as well. The glow and
    // border below derive from this adjusted base, so they brighten with it.
    if (shouldDrawButtonAsDown)
        base = base.brighter (0.35f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.15f);

    // Both ends share the same x, so the shading runs straight down, from slightly lighter to
    // slightly darker.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.1f), 0.5f, 0.5f,
                                             base.darker (0.1f), 0.5f, height - 0.5f, false));
    g.fillRoundedRectangle (bounds, 5.0f);

    // The glow goes over the face already filled, tinting it most at the centre and fading to
    // nothing at the bottom right corner distance. It spreads 3 pixels past the bounds. A button
    // that is on glows in its own colour at 0x4c, about 30 percent; one that is merely hovered
    // gets a fixed faint blue.
    if (isOn || shouldDrawButtonAsHighlighted)
    {
        const auto glow = isOn ? base.withAlpha ((juce::uint8) 0x4c) : juce::Colour (0x224d9eff);
        juce::Path glowPath;
        glowPath.addRoundedRectangle (bounds.expanded (3.0f), 8.0f);
        g.setGradientFill (juce::ColourGradient (glow, bounds.getCentre(), glow.withAlpha ((juce::uint8) 0),
                                                 bounds.getBottomRight(), true));
        g.fillPath (glowPath);
    }

    // The cast picks the withAlpha overload that takes 0 to 255; the float overload expects 0 to
    // 1. Here 0x33 is 20 percent and 0x12 about 7 percent.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isOn ? 0x33 : 0x12)));
    // The 5.5 inset is the half-pixel border offset plus the corner radius of 5, so the highlight
    // covers only the straight part of the top edge.
    g.drawLine (5.5f, 1.0f, width - 5.5f, 1.0f, 1.0f);

    // Stroked last, so that neither the glow nor the highlight covers the border.
    g.setColour (isOn ? base.brighter (0.6f).withAlpha ((juce::uint8) 0xbf)
                      : base.brighter (0.25f).withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
}

juce::Font ElegantDarkLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A button 20 pixels high gets 12-pixel text; from a height of 25 the size stays at 15.
    return plainFont (juce::jmin ((float) buttonHeight * 0.6f, 15.0f));
}

// Hover and press are ignored: the look depends only on the toggle state, the enabled state and
// the size. The box is placed from the left edge and centred vertically, and the label takes the
// rest of the width.
void ElegantDarkLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto buttonHeight = (float) button.getHeight();
    // A height of 24 gives a box of 13.2 with its top at 5.4; the cap of 14 applies from a height
    // of about 25.5.
    const auto box = juce::jmin (buttonHeight * 0.55f, 14.0f);
    const auto top = (buttonHeight - box) / 2.0f;
    // The space inside the one-pixel outline, held at 0 when the box is smaller than 2 pixels.
    const auto innerSide = juce::jmax (box - 2.0f, 0.0f);

    g.setColour (juce::Colour (0xff404040));
    g.drawRect (juce::Rectangle<float> (2.0f, top, box, box), 1.0f);

    if (button.getToggleState())
    {
        g.setColour (juce::Colour (0x404d9eff));
        // A halo 2.5 pixels wider than the box on every side, hence the left edge at 2 - 2.5 =
        // -0.5. It also tints the outline, and must come before the solid square or it would tint
        // that too.
        g.fillRect (juce::Rectangle<float> (-0.5f, top - 2.5f, box + 5.0f, box + 5.0f));
        g.setColour (juce::Colour (0xff4d9eff));
        g.fillRect (juce::Rectangle<float> (3.0f, top + 1.0f, innerSide, innerSide));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        // A gloss in the top left of the square: 7.7 by 4.9 pixels for a box of 14. The inner
        // limit of box - 2 keeps it inside the outline on very small boxes.
        g.fillRect (juce::Rectangle<float> (3.0f, top + 1.0f,
                                            juce::jmax (juce::jmin (box * 0.55f, box - 2.0f), 0.0f),
                                            juce::jmax (juce::jmin (box * 0.35f, box - 2.0f), 0.0f)));
    }
    else
    {
        g.setColour (juce::Colour (0xff1a1a1a));
        g.fillRect (juce::Rectangle<float> (3.0f, top + 1.0f, innerSide, innerSide));
        // The well sits 2 pixels inside the dark square on each side, so it loses 6 pixels against
        // the box and vanishes once the box is 6 or smaller.
        const auto well = juce::jmax (box - 6.0f, 0.0f);
        g.setColour (juce::Colour (0xff2a3040));
        g.fillRect (juce::Rectangle<float> (5.0f, top + 3.0f, well, well));
    }

    // Only the label fades when the button is disabled; the box is painted the same either way.
    g.setColour (button.findColour (juce::ToggleButton::textColourId).withAlpha (button.isEnabled() ? 1.0f : 0.4f));
    g.setFont (plainFont (juce::jmin (buttonHeight * 0.55f, 13.0f)));

    // Adds up the box's left offset of 2, its width and a gap of 6: a box of 14 puts the text at
    // 22. These must change together with the box position above.
    const auto textLeft = (int) (box + 2.0f + 6.0f);
    // The false turns off the ellipsis, so a label that is too long is cut instead of ending in
    // dots.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (textLeft, 0, button.getWidth() - textLeft, button.getHeight()),
                juce::Justification::centredLeft, false);
}

void ElegantDarkLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The border reuses the text colour at 0x1a, about 10 percent, so it stays visible if the menu
    // colours are changed as a pair.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x1a));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font ElegantDarkLookAndFeel::getPopupMenuFont()
{
    return plainFont (14.0f);
}

// The button rectangle and the pressed flag are ignored; the arrow is placed from the right edge
// alone. Colours are asked of the box itself, so one set on a single box beats the table.
void ElegantDarkLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // Offset by half a pixel and one pixel smaller than the fill, so the stroke stays within the
    // component's edges.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 6.0f, 1.0f);

    // At 120 by 30 the arrow runs from (93, 13) down to (100, 18) and up to (107, 13), 7 pixels to
    // each side of its tip. The three points use separate offsets from the width, so moving the
    // arrow means changing all of them.
    const auto arrowX = width - 30;
    const auto centreY = height / 2;
    juce::Path chevron;
    chevron.startNewSubPath ((float) (arrowX + 3), (float) (centreY - 2));
    chevron.lineTo ((float) (width - 20), (float) (centreY + 3));
    chevron.lineTo ((float) (width - 13), (float) (centreY - 2));

    // Disabling the box dims just the arrow, from 90 to 20 percent.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xe6 : 0x33)));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font ElegantDarkLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return plainFont (14.0f);
}

juce::Font ElegantDarkLookAndFeel::getLabelFont (juce::Label&)
{
    return plainFont (14.0f);
}

void ElegantDarkLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Vertical, bar and multi-thumb styles go to the base class with their arguments unchanged.
    // From here on the minimum and maximum positions are not needed, as a plain horizontal slider
    // has one thumb.
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto left = (float) x;
    const auto top = (float) y;
    const auto w = (float) width;
    const auto h = (float) height;

    // The empty track fills the whole area first; the part up to sliderPos is then covered by the
    // value bar.
    g.setColour (juce::Colour (0xff1a2332));
    g.fillRoundedRectangle (left, top, w, h, 4.0f);

    // Equal limits would divide by zero, so such a slider counts as 0. The result is the share of
    // the value range, whereas sliderPos is a pixel position: on a skewed slider the two differ,
    // and the colour change follows the value. On a range of 0 to 10, a value of 9 gives 0.9 and
    // takes the paler right-hand colour.
    const auto range = (float) (slider.getMaximum() - slider.getMinimum());
    const auto normalised = range != 0.0f ? ((float) slider.getValue() - (float) slider.getMinimum()) / range : 0.0f;
    const auto rightColour = juce::Colour (normalised > 0.8f ? 0xff5a7fa0 : 0xff2e5c8a);

    // The gradient ends at sliderPos instead of the track's right edge, so the bar shows its full
    // colour change at any length.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a90e2), left, top, rightColour, sliderPos, top, false));
    g.fillRoundedRectangle (left, top, sliderPos - left, h, 4.0f);

    // Lines in the track colour cut the bar into segments, like a level meter. A width of 200
    // gives a step of 10, so a bar 55 pixels long is cut at 10, 20, 30, 40 and 50. Counting from 1
    // to 19 leaves out both ends of the track, and the strict comparison skips a line exactly at
    // the bar's end.
    g.setColour (juce::Colour (0xff1a2332));
    const auto step = w / 20.0f;
    for (int k = 1; k <= 19; ++k)
    {
        const auto px = left + (float) k * step;
        if (px < sliderPos)
            g.drawLine (px, top + 2.0f, px, top + h - 2.0f, 2.0f);
    }

    // A sheen over the upper half of the bar, from 25 percent white at the top to clear at
    // mid-height. It follows the dividing lines, so it lightens them as well.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x40), left, top,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), left, top + h * 0.5f, false));
    g.fillRoundedRectangle (left, top, sliderPos - left, h * 0.5f, 4.0f);

    // The frame comes last, to cover the edges of the bar and the sheen.
    g.setColour (juce::Colour (0xff0d1419));
    g.drawRoundedRectangle (left, top, w, h, 4.0f, 1.5f);
}

// Rounding up keeps frame 0 for position 0: with 64 frames, 0.001 already shows frame 1, 0.5 gives
// 31.5 and so frame 32, and 1 gives frame 63. Positions outside 0 to 1 are held to the first or
// last frame. With no frames the upper limit becomes 0 instead of -1, so the limits stay in order
// and the result is 0.
int ElegantDarkLookAndFeel::filmStripFrameIndex (float sliderPosProportional, int frameCount) noexcept
{
    const auto last = frameCount - 1;
    const auto index = (int) std::ceil ((double) sliderPosProportional * (double) last);
    return juce::jlimit (0, juce::jmax (last, 0), index);
}

juce::Image ElegantDarkLookAndFeel::getFilmStrip()
{
    // Fetched on every repaint, which is cheap while the image cache still holds the decoded
    // picture. Data that can't be decoded gives an invalid image, which drawRotarySlider checks
    // for.
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size);
}

void ElegantDarkLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                               juce::Slider&)
{
    // The shorter side sets the size, and integer halving drops an odd pixel: 65 by 80 gives 32.
    // The centre is worked out in floats and keeps the half pixel.
    const auto radius = (float) juce::jmin (width / 2, height / 2);
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;

    // The same 0.78 marks the inner end of the long ticks, so they begin at the edge of the knob
    // square's inscribed circle. With a radius of 50 the knob is 78 wide, long ticks run from 39
    // to 49.5 and short ones from 41.5 to 46.5. Change both factors together.
    const auto knobHalf = 0.78f * radius;
    const auto knobLeft = centreX - knobHalf;
    const auto knobTop = centreY - knobHalf;
    const auto knobSide = 2.0f * knobHalf;

    const auto strip = getFilmStrip();

    // Draws 33 ticks for 32 steps, so both ends of the travel have one; every fourth is long, nine
    // in all.
    for (int i = 0; i <= 32; ++i)
    {
        const auto fraction = (float) i / 32.0f;
        const auto isLong = i % 4 == 0;
        // The small margin keeps a tick lit when rounding leaves the position just below it. At
        // 0.5, ticks 0 to 16 are lit, and tick 0 is lit even at position 0.
        const auto isLit = fraction <= sliderPosProportional + 0.001f;

        juce::uint32 colour = 0xff383838;
        if (isLit)
            colour = isLong ? 0xff4d9eff : 0xaa4d9eff;
        else if (isLong)
            colour = 0xff555555;

        // JUCE measures rotary angles clockwise from the top, so x uses the sine and y the negated
        // cosine: an angle of 0 points straight up. The start and end angles come from the slider,
        // which keeps the ticks in step with its travel.
        const auto angle = rotaryStartAngle + fraction * (rotaryEndAngle - rotaryStartAngle);
        const auto inner = (isLong ? 0.78f : 0.83f) * radius;
        const auto outer = (isLong ? 0.99f : 0.93f) * radius;
        const auto sine = std::sin (angle);
        const auto cosine = std::cos (angle);

        g.setColour (juce::Colour (colour));
        g.drawLine (centreX + inner * sine, centreY - inner * cosine,
                    centreX + outer * sine, centreY - outer * cosine, isLong ? 1.5f : 1.0f);
    }

    // The ticks are already drawn by now, so without the picture the control still shows its
    // value.
    if (! strip.isValid())
        return;

    // Frames are square and stacked downwards, so the strip's width is also the height of one
    // frame. The check that follows guards the division that counts them.
    const auto frameSize = strip.getWidth();
    if (frameSize <= 0)
        return;

    // A strip 64 wide and 6400 high holds 100 frames; position 1 picks frame 99, whose source
    // starts at y = 6336.
    const auto frame = filmStripFrameIndex (sliderPosProportional, strip.getHeight() / frameSize);
    // The destination is cut to whole pixels and the frame is scaled to fit it, so frames need not
    // match the knob's size on screen.
    g.drawImage (strip, (int) knobLeft, (int) knobTop, (int) knobSide, (int) knobSide,
                 0, frame * frameSize, frameSize, frameSize);
}
