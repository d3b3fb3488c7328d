#include "modules/control/Knob.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

Knob::Knob()
    : dial ("knob")
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 90, 30);

    dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    dial.setRange (minimum, maximum, stepSize);
    dial.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::darkgrey);
    dial.setColour (juce::Slider::thumbColourId, juce::Colours::orange);
    dial.setBounds (2, 2, 26, 26);
    dial.setEnabled (false);
    addAndMakeVisible (dial);

    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (30, 2);

    minimumValue = minimum;
    maximumValue = maximum;
    stepSizeValue = stepSize;
}

Knob::~Knob() = default;

void Knob::setMinimum (float newMinimum)
{
    minimum = newMinimum;
    minimumValue = static_cast<double> (newMinimum);
    updateDialRange();
}

void Knob::setMaximum (float newMaximum)
{
    maximum = newMaximum;
    maximumValue = static_cast<double> (newMaximum);
    updateDialRange();
}

void Knob::setStepSize (float newStepSize)
{
    stepSize = newStepSize;
    stepSizeValue = static_cast<double> (newStepSize);
    updateDialRange();
}

void Knob::updateDialRange()
{
    // A patch file may bring an empty or reversed range for a moment (the
    // maximum is restored before the minimum); the dial keeps its last valid one.
    if (maximum > minimum && stepSize > 0.0f)
        dial.setRange (minimum, maximum, stepSize);
}

void Knob::setValue (float v)
{
    if (isController)
        v = v * (maximum - minimum) / 127.0f + minimum;

    value = v;

    if (auto* output = ControlPins::at (*this, 0))
        SoundPins::writeValue (output, v);

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Knob> (this), v]
    {
        if (safeThis != nullptr)
            safeThis->dial.setValue (v, juce::dontSendNotification);
    });
}

void Knob::liveController (int controller, float v)
{
    if (learning)
    {
        setController (true);
        setControllerNumber (controller);
        learning = false;
    }

    if (controller == controllerNumber)
        setValue (v);
}

void Knob::setController (bool shouldFollowController)
{
    isController = shouldFollowController;
    isControllerValue = shouldFollowController;
}

void Knob::setControllerNumber (int number)
{
    controllerNumber = number;
    controllerNumberValue = number;
}

void Knob::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::String Knob::getCategory()      { return "Controls"; }
Module::Layer Knob::getLayer()        { return CONTROLS; }

void Knob::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    dial.setEnabled (isLocked);
    dial.setInterceptsMouseClicks (isLocked, isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
}

void Knob::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);

    if (layer == ALL)
    {
        setSize (90, 30);
        dial.setBounds (2, 2, 26, 26);
        nameLabel->setTopLeftPosition (30, 2);
    }
    else
    {
        setSize (90, 90);
        dial.setBounds (10, 18, 70, 70);
        nameLabel->setBounds (2, 0, 86, 14);
    }

    setInterceptsMouseClicks (false, false);
}
