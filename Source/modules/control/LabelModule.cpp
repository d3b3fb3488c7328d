/*
 * Shows the module's name as a caption, with painting and pins left empty so that the label is the
 * whole appearance.
 */
#include "modules/control/LabelModule.h"

LabelModule::LabelModule (juce::String text)
    : Module (text)
{
    setSize (120, 30);
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setTopLeftPosition (2, 2);
    nameLabel->setFont (juce::Font ("DejaVu Sans", 24.0f, juce::Font::bold));
    isPrefab = true;  // isContainer stays set: the editor offers it a container's menu
}

void LabelModule::paint (juce::Graphics&) {}

void LabelModule::setSelected (bool shouldBeSelected)
{
    nameLabel->setColour (juce::Label::textColourId, shouldBeSelected ? juce::Colours::orange : juce::Colours::white);
    // The base version is not called, so the flag is stored here; the text colour is what marks
    // the selection.
    selected = shouldBeSelected;
}

void LabelModule::configurePins()         {}
juce::String LabelModule::getCategory()   { return "Controls"; }
Module::Layer LabelModule::getLayer()     { return CONTROLS; }
