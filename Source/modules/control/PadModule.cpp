/*
 * Turns presses of one button into gate-on and gate-off calls for a fixed note and velocity.
 * buttonStateChanged() chooses between momentary and latching play, and both ways end in
 * ControlPins, which drives the gate outputs. Channel, note and hold each exist twice, as a plain
 * member that the code reads and as a property value for the editor; the setters write both, and
 * the listeners carry property edits back to the members.
 */
#include "modules/control/PadModule.h"

#include "modules/control/ChannelProperty.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

PadModule::PadModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 140, 140);
    PrefabSetup::labelAtTopLeft (*this);
    nameLabel->setTopLeftPosition (2, 2);
    setInterceptsMouseClicks (false, true);

    padButton = std::make_unique<juce::TextButton> ("Pad");
    padButton->setBounds (20, 20, getWidth() - 40, getHeight() - 40);
    padButton->addListener (this);
    addAndMakeVisible (*padButton);

    // The listeners are attached first; the values then take the members' defaults, so the editors
    // start at channel 1, note 64 and no hold.
    createProperties();
    channelValue = channel;
    noteValue = note;
    holdValue = hold;
}

PadModule::~PadModule()
{
    // The button must lose its listener before it goes, and the callbacks, which write into the
    // members, go while those still exist.
    padButton->removeListener (this);
    padButton.reset();
    channelListener.reset();
    noteListener.reset();
    holdListener.reset();
}

void PadModule::gateOn (int gateVelocity, int noteNumber)
{
    ControlPins::gateOn (*this, gateVelocity, noteNumber);
}

void PadModule::gateOff (int noteNumber)
{
    ControlPins::gateOff (*this, noteNumber);
}

void PadModule::buttonStateChanged (juce::Button* button)
{
    const auto isDown = button->getState() == juce::Button::buttonDown;

    if (hold)
    {
        // Only the press counts when latching: press, release, press, release gives gate on,
        // nothing, gate off, nothing.
        if (! isDown)
            return;

        latched = ! latched;

        if (latched)
            gateOn (velocity, note);
        else
            gateOff (note);

        // paint() picks the button colours from latched, so a change of the latch needs a repaint
        // to show.
        repaint();
        return;
    }

    if (isDown)
        gateOn (velocity, note);
    else
        gateOff (note);
}

void PadModule::setChannel (int newChannel)
{
    channel = ChannelProperty::limited (newChannel);
    channelValue = channel;
}

void PadModule::setNote (int newNote)
{
    note = newNote;
    noteValue = newNote;
}

void PadModule::setHold (bool shouldHold)
{
    hold = shouldHold;
    holdValue = shouldHold;
}

void PadModule::createProperties()
{
    // The constructor has already attached the listeners, so a later call must not replace them.
    if (channelListener != nullptr)
        return;

    channelListener = ChannelProperty::follow (channelValue, channel);
    noteListener = std::make_unique<ValueCallback> (noteValue, [this] (juce::Value& v) { note = v.toString().getIntValue(); });
    holdListener = std::make_unique<ValueCallback> (holdValue, [this] (juce::Value& v)
    {
        // A boolean property stores "true"/"false"; a file or script may give a number.
        const auto text = v.toString().trim();
        // "true", "TRUE" and "1" switch hold on; "0", "-1" and an empty text switch it off.
        hold = text.equalsIgnoreCase ("true") || text.getIntValue() > 0;

        // The property is brought back to a real boolean. Writing only on a difference ends the
        // cycle, because the callback this write causes finds both equal.
        if (v.getValue() != juce::var (hold))
            v = hold;
    });
}

juce::Array<juce::PropertyComponent*>* PadModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "channel", 1.0, 16.0, 1.0));
    properties.add (new juce::SliderPropertyComponent (noteValue, "note", 0.0, 127.0, 1.0));
    properties.add (new juce::BooleanPropertyComponent (holdValue, "Hold", "Hold"));
    return &properties;
}

void PadModule::configurePins()
{
    ControlPins::addGateOutputs (*this);
}

void PadModule::eventReceived (Event* event)   { delete event; }

juce::String PadModule::getCategory()    { return "Controls"; }
Module::Layer PadModule::getLayer()      { return CONTROLS; }

void PadModule::paint (juce::Graphics& g)
{
    const auto dimmed = juce::Colours::orange.darker (0.4f);
    padButton->setColour (juce::TextButton::buttonColourId, latched ? juce::Colours::green : dimmed);
    padButton->setColour (juce::TextButton::buttonOnColourId, latched ? juce::Colours::orange : dimmed);

    if (currentLayer == ALL)
        Module::paint (g);

    if (selected)
    {
        g.setColour (juce::Colours::orange);
        g.drawRect (getLocalBounds(), 1);
    }
}

void PadModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    nameLabel->setVisible (layer != CONTROLS);
}
