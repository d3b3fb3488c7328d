#include "engine/MasterChannelPanel.h"

#include "engine/VolumeAdjustable.h"

MasterChannelPanel::MasterChannelPanel()
{
    channelVolume.setSliderStyle (juce::Slider::LinearVertical);
    channelVolume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    channelVolume.setRange (0.0, 1.0, 0.01);
    channelVolume.setColour (juce::Slider::thumbColourId, juce::Colours::black);
    channelVolume.setColour (juce::Slider::trackColourId, juce::Colour (0xff061e0f));
    channelVolume.setValue (1.0, juce::sendNotificationAsync);
    channelVolume.addListener (this);
    addAndMakeVisible (channelVolume);

    nameLabel.setText ("Name\n", juce::dontSendNotification);
    nameLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    setSize (110, 340);
}

MasterChannelPanel::~MasterChannelPanel()
{
    if (module != nullptr)
        module->removeChangeListener (this);

    if (auto* mixer = Mixer::getInstanceWithoutCreating())
        mixer->removeChangeListener (this);

    channelVolume.removeListener (this);
    nameLabel.removeListener (this);
}

void MasterChannelPanel::setTrack (Track* newTrack)
{
    track = newTrack;

    // Following the track's name, volume and sends needs the track model;
    // until then a bound track is only remembered.
    if (track != nullptr)
        Mixer::getInstance()->addChangeListener (this);
}

void MasterChannelPanel::setModule (VolumeAdjustable* newModule)
{
    if (module != nullptr)
        module->removeChangeListener (this);

    module = newModule;

    if (module != nullptr)
        module->addChangeListener (this);
}

void MasterChannelPanel::setVolume (float newVolume)
{
    volume = newVolume;
    channelVolume.setValue (newVolume, juce::sendNotificationAsync);
}

void MasterChannelPanel::setStripName (const juce::String& newName)
{
    juce::Component::setName (newName);
    nameLabel.setText (newName, juce::dontSendNotification);
}

void MasterChannelPanel::processMasterFX (juce::AudioBuffer<float>&, int, bool, bool)
{
    // The insert chain is not built yet: no inserts, the buffer passes unchanged.
}

void MasterChannelPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds());
}

void MasterChannelPanel::resized()
{
    nameLabel.setBounds (5, getHeight() - 30, getWidth() - 10, 24);
    channelVolume.setBounds (getWidth() / 2 - 15, 120, 30, juce::jmax (40, getHeight() - 160));
}

void MasterChannelPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the Mixer's messages about the bound track count; following the
    // track comes with the track model.
}

void MasterChannelPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &channelVolume)
        return;

    volume = channelVolume.getValue();

    if (channel != nullptr)
        channel->volume.store (volume);

    if (module != nullptr)
        module->setVolume ((float) volume);

    if (track == nullptr)
        sendChangeMessage();

    Mixer::getInstance()->sendChangeMessage();
}

void MasterChannelPanel::labelTextChanged (juce::Label* label)
{
    if (label != &nameLabel || track != nullptr)
        return;

    const auto text = nameLabel.getText();

    if (channel != nullptr)
        channel->name = text;

    if (module != nullptr)
        module->channelName = text;

    setStripName (text);
}
