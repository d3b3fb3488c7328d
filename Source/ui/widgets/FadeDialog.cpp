/*
 * Lays out and wires a small form with two fade lengths, a curve choice and two buttons. The
 * constructor fills in the controls first and then sets the size, which makes resized() place
 * them. The form interprets nothing itself: a click runs whichever callback is assigned at that
 * moment, and that callback reads the public controls.
 */
#include "ui/widgets/FadeDialog.h"

FadeDialog::FadeDialog()
{
    setupComponents();
    setSize (400, 220);
}

void FadeDialog::setupComponents()
{
    fadeInLabel.setText ("Fade In (ms):", juce::dontSendNotification);
    fadeOutLabel.setText ("Fade Out (ms):", juce::dontSendNotification);
    fadeInUnit.setText ("ms", juce::dontSendNotification);
    fadeOutUnit.setText ("ms", juce::dontSendNotification);
    fadeTypeLabel.setText ("Fade Type:", juce::dontSendNotification);

    for (auto* label : { &fadeInLabel, &fadeInUnit, &fadeOutLabel, &fadeOutUnit, &fadeTypeLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    for (auto* editor : { &fadeInEditor, &fadeOutEditor })
    {
        // The editor takes ownership of the filter (the true argument). Typing is limited to six
        // digits, so no sign or decimal point gets in and the largest entry is 999999, but the
        // field can still be left empty.
        editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (6, "0123456789"), true);
        editor->setText ("100", false);
        addAndMakeVisible (editor);
    }

    // Ids start at 1 because a ComboBox uses 0 for "nothing selected". Code that reads the choice
    // depends on 1 being linear and 2 exponential.
    fadeTypeBox.addItem ("Linear", 1);
    fadeTypeBox.addItem ("Exponential (Smooth)", 2);
    fadeTypeBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (fadeTypeBox);

    // The callback is looked up at click time, so it may be assigned after construction; while it
    // is unset, a click does nothing.
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);
}

void FadeDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f));
    g.drawText ("Fade In/Out Settings", juce::Rectangle<int> (10, 10, getWidth() - 20, 30),
                juce::Justification::centred, true);
}

void FadeDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    const int w = area.getWidth();
    area.removeFromTop (40);

    const auto lengthRow = [&] (juce::Label& label, juce::TextEditor& editor, juce::Label& unit)
    {
        auto row = area.removeFromTop (30);
        label.setBounds (row.removeFromLeft (juce::jmin (w, 120)));
        // The editor gets what the label leaves, up to 100 pixels: at w = 180 it is 60 wide, and
        // below 120 it shrinks to 0 instead of going negative.
        editor.setBounds (row.removeFromLeft (juce::jmax (0, juce::jmin (w - 120, 100))));
        row.removeFromLeft (10);
        unit.setBounds (row.removeFromLeft (40));
    };

    lengthRow (fadeInLabel, fadeInEditor, fadeInUnit);
    area.removeFromTop (10);
    lengthRow (fadeOutLabel, fadeOutEditor, fadeOutUnit);
    area.removeFromTop (10);

    auto typeRow = area.removeFromTop (30);
    fadeTypeLabel.setBounds (typeRow.removeFromLeft (juce::jmin (w, 120)));
    fadeTypeBox.setBounds (typeRow.removeFromLeft (juce::jmax (0, juce::jmin (w - 120, 200))));

    area.removeFromTop (20);
    auto buttons = area.removeFromTop (30);
    // Centres the pair of buttons: 100 + 20 + 100 makes 220, so at w = 360 the left margin is 70.
    // Narrower than 220, the margin stays 0.
    const int v = juce::jmax (0, juce::jmin (w, (w - 220) / 2));
    buttons.removeFromLeft (v);
    applyButton.setBounds (buttons.removeFromLeft (juce::jmax (0, juce::jmin (w - v, 100))));
    buttons.removeFromLeft (20);
    cancelButton.setBounds (buttons.removeFromLeft (100));
}
