/*
 * A strip of four labels in a row. The constructor gives them a common style and placeholder
 * texts, which stay until someone writes real figures into the public labels.
 */
#include "ui/main/StatusBarComponent.h"

StatusBarComponent::StatusBarComponent()
{
    const std::pair<juce::Label*, const char*> labels[] = { { &cpuStatusLabel, "CPU: --" },
                                                            { &ramStatusLabel, "RAM: --" },
                                                            { &rateStatusLabel, "-- kHz / --" },
                                                            { &tempoStatusLabel, "Tempo: --" } };
    for (auto [label, text] : labels)
    {
        label->setFont (juce::Font (11.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (0xffbbbbbb));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setText (text, juce::dontSendNotification);
        addAndMakeVisible (*label);
    }
}

StatusBarComponent::~StatusBarComponent() = default;

void StatusBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff333333));
    // A one-pixel line along the top edge; the labels start at y 2 and so leave it visible.
    g.fillRect (0, 0, getWidth(), 1);
}

void StatusBarComponent::resized()
{
    juce::Rectangle<int> usable (8, 2, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 4, 0));
    // At a width of 1000 the usable 984 give four columns of 246. At 400 the usable 384 would give
    // 96, so the minimum of 110 applies and the tempo label is left with 54.
    const auto column = juce::jmax (usable.getWidth() / 4, minimumColumnWidth);

    for (auto* label : { &cpuStatusLabel, &ramStatusLabel, &rateStatusLabel })
        label->setBounds (usable.removeFromLeft (juce::jmin (column, usable.getWidth())));

    tempoStatusLabel.setBounds (usable);
}
