/*
 * Sets the colours once in the constructor, then overrides three drawing and layout hooks of
 * LookAndFeel_V4. Bar sliders are drawn as two flat fills, other slider styles go to the base
 * class, and section headers get a background before the base draws them. Row layout goes through
 * a static function of width and height, so it can be worked out without a component.
 */
#include "ui/widgets/PropertyPanelLookAndFeel.h"

PropertyPanelLookAndFeel::PropertyPanelLookAndFeel()
{
    // The first two hex digits are the alpha: 0x99 makes the focus outline 60 percent opaque,
    // while the others here are solid.
    const juce::Colour panel (0xff222222), text (0xffe8e9ec), outline (0xff2a2d33), accent (0xff5a8fff),
                       secondaryText (0xffa8acb4), focus (0x995a8fff);

    setColour (juce::Slider::backgroundColourId, outline);
    setColour (juce::Slider::trackColourId, accent);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::textBoxTextColourId, text);
    // In the bar styles the value box lies over the bar, so a clear background leaves the fill
    // visible behind the number.
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x665a8fff));
    setColour (juce::PropertyComponent::backgroundColourId, panel);
    setColour (juce::PropertyComponent::labelTextColourId, text);
    setColour (juce::BooleanPropertyComponent::backgroundColourId, panel);
    setColour (juce::BooleanPropertyComponent::outlineColourId, outline);
    setColour (juce::TextPropertyComponent::backgroundColourId, panel);
    setColour (juce::TextPropertyComponent::textColourId, text);
    setColour (juce::TextPropertyComponent::outlineColourId, outline);
    setColour (juce::TextEditor::backgroundColourId, panel);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, focus);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::buttonColourId, panel);
    setColour (juce::ComboBox::arrowColourId, secondaryText);
    setColour (juce::ComboBox::focusedOutlineColourId, focus);
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, secondaryText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x595a8fff));
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::TextButton::textColourOffId, secondaryText);
    setColour (juce::ResizableWindow::backgroundColourId, panel);
}

PropertyPanelLookAndFeel::~PropertyPanelLookAndFeel() = default;

void PropertyPanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    // 0x8c is 140 of 255, about 55 percent, so the background shows through. The cast selects the
    // 0 to 255 overload of withAlpha, as the other one takes a float from 0 to 1.
    g.setColour (slider.findColour (juce::Slider::trackColourId).withAlpha ((juce::uint8) 0x8c));

    // sliderPos is a pixel position, not a value. With x 0 and sliderPos 75 a horizontal bar is 75
    // wide; with y 0, height 100 and sliderPos 30 a vertical one covers 30 to 100. jmax keeps the
    // size from going negative.
    if (style == juce::Slider::LinearBar)
        g.fillRect ((float) x, (float) y, juce::jmax (sliderPos - (float) x, 0.0f), (float) height);
    else
        g.fillRect ((float) x, sliderPos, (float) width, juce::jmax ((float) (y + height) - sliderPos, 0.0f));
}

void PropertyPanelLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                               int width, int height)
{
    g.fillAll (isColourSpecified (juce::PropertyComponent::backgroundColourId)
                   ? findColour (juce::PropertyComponent::backgroundColourId)
                   : juce::Colours::black);
    juce::LookAndFeel_V4::drawPropertyPanelSectionHeader (g, name, isOpen, width, height);
}

juce::Rectangle<int> PropertyPanelLookAndFeel::contentPositionFor (int width, int height) noexcept
{
    // A width of 300 gives a label of 120 and a content width of 172; from 400 on the label stays
    // at 160. The content is never narrower than 40, and one pixel is left free at the bottom.
    const auto labelWidth = juce::jmin (160, (4 * width) / 10);
    return { labelWidth, 0, juce::jmax (width - labelWidth, 48) - 8, height - 1 };
}

juce::Rectangle<int> PropertyPanelLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    return contentPositionFor (component.getWidth(), component.getHeight());
}
