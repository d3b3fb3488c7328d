/*
 * Fills a document tab with the recorder's control panel and listens for the deletion of the
 * module it was opened on. After that, paint() draws a notice where the panel was.
 */
#include "ui/patch/AudioRecorderTab.h"

#include "engine/AudioRecorderModule.h"
#include "ui/widgets/AudioRecorderPanel.h"

AudioRecorderTab::AudioRecorderTab (AudioRecorderModule& recorder)
    : module (&recorder),
      recorderIndex (recorder.index),
      panel (std::make_unique<AudioRecorderPanel> (recorder))
{
    addAndMakeVisible (*panel);
    recorder.addComponentListener (this);
    setSize (panel->getWidth(), panel->getHeight());
}

AudioRecorderTab::~AudioRecorderTab()
{
    // A module that outlives the tab would otherwise keep calling a destroyed listener; one that
    // went first has already set the pointer to null.
    if (module != nullptr)
        module->removeComponentListener (this);
}

void AudioRecorderTab::componentBeingDeleted (juce::Component& component)
{
    if (&component != module)
        return;

    module = nullptr;
    panel.reset();
    repaint();
}

void AudioRecorderTab::paint (juce::Graphics& g)
{
    if (panel != nullptr)
        return;

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f));
    g.drawText ("The audio recorder of this tab has been deleted.", getLocalBounds().reduced (10), juce::Justification::centred, true);
}

void AudioRecorderTab::resized()
{
    if (panel != nullptr)
        panel->setBounds (getLocalBounds());
}
