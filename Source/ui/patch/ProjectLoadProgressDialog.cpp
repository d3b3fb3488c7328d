#include "ui/patch/ProjectLoadProgressDialog.h"

ProjectLoadProgressDialog::ProjectLoadProgressDialog()
{
    bar.setPercentageDisplay (true);
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::chartreuse);
    addAndMakeVisible (bar);
}

ProjectLoadProgressDialog::~ProjectLoadProgressDialog() = default;

void ProjectLoadProgressDialog::resized()
{
    bar.setBounds (20, 20, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 40));
}

void ProjectLoadProgressDialog::show (double value)
{
    progress = juce::jlimit (0.0, 1.0, value);
    bar.repaint();

    // The ProgressBar polls its value from a timer, which cannot run while the
    // load holds the message thread.
    bar.setTextToDisplay (juce::String (juce::roundToInt (progress * 100.0)) + "%");

    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}
