/*
 * Offers a value that is set by turning a dial or by a MIDI controller. DialModule supplies the
 * dial and the value handling; the code here adds controller learning, the two layouts and the
 * mouse routing. Locking decides whether the dial reacts, and a layer change switches the body's
 * clicks off again.
 */
#include "modules/control/Knob.h"

#include "modules/control/ControlPins.h"

Knob::Knob()
    : DialModule ("knob", juce::Slider::RotaryVerticalDrag, 90, 90, 70, 70)
{
    dial.addMouseListener (this, true);
    setCurrentLayer (ALL);
    dial.setEnabled (false);
}

Knob::~Knob()
{
    // The dial belongs to the base class and outlives this part of the object, so the listener has
    // to be taken off here.
    dial.removeMouseListener (this);
}

void Knob::handleController (int number, float controllerValue)
{
    // Learning comes before the comparison so that the binding message also sets the value:
    // controller 7 is stored, then matches.
    if (midiLearn)
    {
        setController (true);
        setControllerNumber (number);
        midiLearn = false;
    }

    if (controllerNumber == number)
        setValue (controllerValue);
}

void Knob::controllerNumberTyped (int number)
{
    setControllerNumber (number);
}

void Knob::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::Array<juce::PropertyComponent*>* Knob::getProperties()
{
    Module::getProperties();
    appendDialProperties();
    return &properties;
}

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
        valueLabel.setVisible (false);
    }
    else
    {
        setSize (90, 90);
        dial.setBounds (10, 18, 70, 70);
        nameLabel->setBounds (2, 0, 86, 14);
        valueLabel.setVisible (true);
    }

    setInterceptsMouseClicks (false, false);
}

// Gestures on the knob's body turn the dial as well; the dial's own run with
// the same event gives the same value, since its drag is measured from the press.
void Knob::mouseMove (const juce::MouseEvent& e)   { dial.mouseMove (e.getEventRelativeTo (&dial)); }
// The position is converted to the dial's own coordinates: with the dial at 10, 18, a press at 45,
// 53 becomes 35, 35.
void Knob::mouseDown (const juce::MouseEvent& e)   { dial.mouseDown (e.getEventRelativeTo (&dial)); }
void Knob::mouseDrag (const juce::MouseEvent& e)   { dial.mouseDrag (e.getEventRelativeTo (&dial)); }
void Knob::mouseUp (const juce::MouseEvent& e)     { dial.mouseUp (e.getEventRelativeTo (&dial)); }
