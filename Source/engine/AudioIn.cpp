/*
 * Offers the device's input channel names as a choice and keeps the chosen index in two places:
 * inputValue, which the property panel edits, and the atomic selectedInput, which can be read from
 * another thread. An edit of inputValue reaches setSelectedAudioInput() through the listener,
 * which checks the index, stores it and repaints. A direct call to that method writes the index
 * back into inputValue, so the panel follows.
 */
#include "engine/AudioIn.h"

#include "modules/sound/SoundPins.h"
#include "project/AudioManager.h"

struct AudioIn::InputListener : public juce::Value::Listener
{
    explicit InputListener (AudioIn& owner) : module (owner) { module.inputValue.addListener (this); }
    ~InputListener() override { module.inputValue.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        // Text that isn't a number converts to 0 and so selects the first input.
        module.setSelectedAudioInput (changed.toString().getIntValue());
    }

    AudioIn& module;
};

AudioIn::AudioIn()
    : RoutingModule ("Audio in", true)
{
    deviceManager = AudioManager::getInstance()->getDeviceManager();

    if (deviceManager != nullptr)
        if (auto* device = deviceManager->getCurrentAudioDevice())
            inputNames = device->getInputChannelNames();

    // Never empty, so that input 0 is always a valid choice.
    if (inputNames.isEmpty())
        inputNames.add ("No inputs available");

    inputListener = std::make_unique<InputListener> (*this);
    inputValue = 0;
}

AudioIn::~AudioIn()
{
    // The listener unregisters from inputValue as it is destroyed, so inputValue must still exist
    // here.
    inputListener.reset();
}

void AudioIn::configurePins()
{
    // An output terminal despite its label: device input leaves this module to enter the patch.
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "In", {}, this));
}

juce::Array<juce::PropertyComponent*>* AudioIn::getProperties()
{
    RoutingModule::getProperties();

    if (! inputNames.isEmpty())
    {
        juce::Array<juce::var> choiceValues;
        for (int i = 0; i < inputNames.size(); ++i)
            choiceValues.add (i);

        properties.add (new juce::ChoicePropertyComponent (inputValue, "Audio Input", inputNames, choiceValues));
    }

    return &properties;
}

void AudioIn::setSelectedAudioInput (int k)
{
    if (k < 0 || k >= inputNames.size())
        return;

    selectedInput.store (k);
    // This can notify the listener, which calls back with the same k; assigning an equal value
    // then notifies nobody, so the loop ends.
    inputValue = k;
    repaint();
}

juce::String AudioIn::shortenedName (const juce::String& inputName)
{
    // "Microphone 12" has 13 characters and becomes "Microphone...", while a 12-character name
    // stays whole.
    return inputName.length() > 12 ? inputName.substring (0, 10) + "..." : inputName;
}

void AudioIn::paint (juce::Graphics& g)
{
    Module::paint (g);

    // A microphone: the device-input picture.
    const float x = 25.0f, y = 40.0f;
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (x + 22.0f, y + 4.0f, 20.0f, 34.0f, 10.0f);
    juce::Path stand;
    // JUCE measures angles clockwise from the top, so this runs from right through bottom to left,
    // a cup whose lowest point, y + 44, is where the stem starts.
    stand.addCentredArc (x + 32.0f, y + 28.0f, 16.0f, 16.0f, 0.0f, juce::MathConstants<float>::halfPi,
                         juce::MathConstants<float>::pi + juce::MathConstants<float>::halfPi, true);
    stand.startNewSubPath (x + 32.0f, y + 44.0f);
    stand.lineTo (x + 32.0f, y + 56.0f);
    stand.startNewSubPath (x + 22.0f, y + 56.0f);
    stand.lineTo (x + 42.0f, y + 56.0f);
    g.strokePath (stand, juce::PathStrokeType (2.0f));

    // Loaded once, so the range check and the name lookup use the same index.
    const int shownInput = selectedInput.load();

    if (! inputNames.isEmpty() && shownInput < inputNames.size())
    {
        g.setFont (juce::Font (10.0f));
        g.drawText (shortenedName (inputNames[shownInput]), juce::Rectangle<int> (5, 110, 110, 15),
                    juce::Justification::centred, true);
    }
}
