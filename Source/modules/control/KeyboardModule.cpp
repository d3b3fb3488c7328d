/*
 * Plays notes from an on-screen piano and sends them out as gates. The juce keyboard component
 * reports key presses to keyboardState, which calls handleNoteOn and handleNoteOff here as its
 * listener; these scale the velocity and pass through gateOn and gateOff to ControlPins. The lock
 * state and the layer decide whether the keys or the editor behind them get the mouse. Child and
 * pin positions are worked out in resized(), so code that adds pins or changes the layer calls it
 * afterwards.
 */
#include "modules/control/KeyboardModule.h"

#include "modules/control/ChannelProperty.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

KeyboardModule::KeyboardModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 340, 100);
    PrefabSetup::labelAtTopLeft (*this);
    nameLabel->setTopLeftPosition (2, 2);
    setInterceptsMouseClicks (false, true);

    keyboardState.addListener (this);

    keyboard = std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setKeyWidth (50.0f);
    keyboard->setTopLeftPosition (0, 0);
    keyboard->setEnabled (false);
    keyboard->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*keyboard);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, nullptr);
    resizeCorner->setSize (10, 10);
    addAndMakeVisible (*resizeCorner);
    resizeCorner->toFront (false);

    createProperties();
    channelValue = channel;
    resized();
}

KeyboardModule::~KeyboardModule()
{
    // The keyboard component refers to keyboardState, so it is destroyed while that state still
    // exists.
    keyboardState.removeListener (this);
    channelListener.reset();
    resizeCorner.reset();
    keyboard.reset();
}

void KeyboardModule::gateOn (int velocity, int noteNumber)
{
    ControlPins::gateOn (*this, velocity, noteNumber);
}

void KeyboardModule::gateOff (int noteNumber)
{
    ControlPins::gateOff (*this, noteNumber);
}

void KeyboardModule::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // Limited first, then scaled and truncated: 0.5 gives 63.5 and so 63, while 1.0 gives 127.
    gateOn (static_cast<int> (juce::jlimit (0.0f, 1.0f, velocity) * 127.0f), note);
}

void KeyboardModule::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    gateOff (note);
}

void KeyboardModule::setChannel (int newChannel)
{
    channel = ChannelProperty::limited (newChannel);
    // The property gets the limited number, not the argument, so the row and the field agree.
    channelValue = channel;
}

void KeyboardModule::createProperties()
{
    // A repeated call keeps the listener made by the constructor.
    if (channelListener != nullptr)
        return;

    channelListener = ChannelProperty::follow (channelValue, channel);
}

juce::Array<juce::PropertyComponent*>* KeyboardModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "channel", 1.0, 16.0, 1.0));
    return &properties;
}

void KeyboardModule::configurePins()
{
    ControlPins::addGateOutputs (*this);
    // The pins just added get their x position from resized().
    resized();
}

void KeyboardModule::eventReceived (Event* event)   { delete event; }

juce::String KeyboardModule::getCategory()    { return "Controls"; }
Module::Layer KeyboardModule::getLayer()      { return CONTROLS; }

void KeyboardModule::paint (juce::Graphics& g)
{
    if (currentLayer == ALL)
        Module::paint (g);

    if (selected)
    {
        g.setColour (juce::Colours::orange);
        g.drawRect (getLocalBounds(), 1);
    }
}

void KeyboardModule::resized()
{
    // A size set during construction can lead here before the children exist; the constructor
    // calls resized() again once they do.
    if (resizeCorner == nullptr || keyboard == nullptr)
        return;

    resizeCorner->setTopLeftPosition (getWidth() - 10, getHeight() - 10);
    // On the wiring layer the keys leave a 15 pixel strip for the pins: at width 340 they end at
    // 325 and the pins stand at 330.
    keyboard->setSize (currentLayer == ALL ? getWidth() - 15 : getWidth(), getHeight());

    if (pins.size() == 2)
        for (auto* pin : pins)
            if (pin != nullptr)
                pin->x = getWidth() - 10;
}

void KeyboardModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    keyboard->setEnabled (isLocked);

    // Unlocked, the keys let every click through to the editor, but the
    // resize corner that is shown then must still take the mouse.
    keyboard->setInterceptsMouseClicks (isLocked, isLocked);
    // Children may take clicks in both states, which keeps the resize corner usable while the
    // module's own body lets them through.
    setInterceptsMouseClicks (isLocked, true);
    resizeCorner->setEnabled (! isLocked);
    resizeCorner->setVisible (! isLocked);
    repaint();
}

void KeyboardModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    keyboard->setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (false, true);
    // Comes after the base call because the keyboard's width depends on currentLayer.
    resized();
}
