/*
 * Puts one set of dark colours on components and paints the matching background and header card.
 * applyTo and styleToggle store colours in a component, while the two paint functions draw
 * straight into the Graphics they are given. Nothing is remembered between calls.
 */
#include "app/SettingsPalette.h"

namespace SettingsPalette
{

void applyTo (juce::Component& component)
{
    component.setColour (juce::ListBox::backgroundColourId, surface);
    component.setColour (juce::ListBox::outlineColourId, border);
    component.setColour (juce::ListBox::textColourId, textPrimary);
    component.setColour (juce::ComboBox::backgroundColourId, surfaceLight);
    component.setColour (juce::ComboBox::textColourId, textPrimary);
    component.setColour (juce::ComboBox::outlineColourId, border);
    component.setColour (juce::ComboBox::buttonColourId, surfaceLight);
    component.setColour (juce::ComboBox::arrowColourId, textPrimary);
    component.setColour (juce::TextButton::buttonColourId, surfaceLight);
    component.setColour (juce::TextButton::textColourOffId, textPrimary);
    component.setColour (juce::Label::textColourId, textPrimary);
    component.setColour (juce::ToggleButton::textColourId, textPrimary);
    component.setColour (juce::ToggleButton::tickColourId, accent);
    component.setColour (juce::ToggleButton::tickDisabledColourId, border);
}

void paintHeaderCard (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius)
{
    const auto area = bounds.toFloat();
    juce::ColourGradient gradient (accent, area.getTopLeft(), accentSecondary, area.getBottomRight(), false);
    gradient.addColour (0.55, gradientMiddle);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    // Starts and ends 16 pixels inside the card, clear of the rounded corners for a radius up to
    // 16: a card 300 wide at x 0 gets a line from 16 to 284.
    g.drawLine (area.getX() + 16.0f, area.getY() + 1.0f, area.getRight() - 16.0f, area.getY() + 1.0f, 1.0f);
}

void paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds, float glowY, float fadeFraction)
{
    g.fillAll (background);
    const auto centreX = (float) bounds.getWidth() / 2.0f;
    // The radius is the distance between the two points: glowY -100, fadeFraction 0.5 and a height
    // of 600 give 400. The outer colour is fully transparent, so the base colour stays untouched
    // beyond it. Only width and height enter the sum, so bounds are expected to start at 0, 0.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x2e), centreX, glowY,
                                             background.withAlpha ((juce::uint8) 0), centreX, fadeFraction * (float) bounds.getHeight(), true));
    g.fillRect (bounds);
}

void styleToggle (juce::ToggleButton& toggle, juce::Colour textColour)
{
    toggle.setColour (juce::ToggleButton::textColourId, textColour);
    toggle.setColour (juce::ToggleButton::tickColourId, accent);
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, border);
}

} // namespace SettingsPalette
