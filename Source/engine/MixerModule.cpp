/*
 * Mixes a variable number of audio inputs into one output, each scaled by its own level input. A
 * channel is a pair of neighbouring pins, which process finds by position, not by name. The slider
 * edits a juce::Value whose listener calls setChannelCount, and that adds the missing pairs under
 * the engine lock.
 */
#include "engine/MixerModule.h"

#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "project/AudioManager.h"

MixerModule::InputsProperty::InputsProperty (std::function<void (int)> onCountChanged)
    : countChanged (std::move (onCountChanged))
{
    value.addListener (this);
}

MixerModule::InputsProperty::~InputsProperty()
{
    value.removeListener (this);
}

juce::PropertyComponent* MixerModule::InputsProperty::makeSlider()
{
    slider = new juce::SliderPropertyComponent (value, "Inputs", 1.0, (double) maxChannels, 1.0);
    return slider;
}

void MixerModule::InputsProperty::valueChanged (juce::Value& changed)
{
    countChanged (changed.toString().getIntValue());
}

MixerModule::MixerModule (float rate, int blockSize)
{
    PrefabSetup::apply (*this, (double) rate, blockSize, 120, 140, "Mixer");
    MixerModule::createProperties();
}

MixerModule::~MixerModule()
{
    inputsProperty.reset();
}

void MixerModule::createProperties()
{
    inputsProperty = std::make_unique<InputsProperty> ([this] (int count) { setChannelCount (count); });
}

// Each call makes a fresh slider on the same Value, so the count doesn't depend on a slider's
// lifetime. clear() drops the old pointers without deleting the sliders.
juce::Array<juce::PropertyComponent*>* MixerModule::getProperties()
{
    properties.clear();
    properties.add (inputsProperty->makeSlider());
    return &properties;
}

// The level pin must directly follow its audio pin, because process reads the level from the next
// index.
void MixerModule::appendChannel (int number)
{
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "In" + juce::String (number), {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "A" + juce::String (number), {}, this));
}

void MixerModule::configurePins()
{
    for (int n = 1; n <= channelCount; ++n)
        appendChannel (n);

    outputPin = SoundPins::make (Terminal::AUDIO, "Out", {}, this);
    addPin (Terminal::OUT, outputPin);
    SoundPins::clearOnce (outputPin);

    inputsProperty->value = initialChannels;
}

// The count can only grow: going from 4 to 6 appends In5, A5, In6 and A6, while a lower or equal
// count changes nothing.
void MixerModule::setChannelCount (int count)
{
    count = juce::jmin (count, maxChannels);

    if (count <= channelCount)
        return;

    {
        // The audio thread walks the pin list; it only tries this lock.
        const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());

        for (int n = channelCount + 1; n <= count; ++n)
            appendChannel (n);

        channelCount = count;
    }

    setSize (getWidth(), 40 * count);
    repaint();
}

juce::String MixerModule::getCategory()
{
    return "Audio";
}

void MixerModule::process()
{
    if (outputPin == nullptr || outputPin->buffer == nullptr)
        return;

    const int n = SoundPins::framesFor (outputPin, bufferSize);
    float* out = outputPin->buffer->getWritePointer (0);   // marks the output as not silent
    // Cleared first because the channels are added on top of each other.
    juce::FloatVectorOperations::clear (out, n);

    // An audio input counts with exactly one cable, and only when the level
    // input after it has exactly one cable too.
    for (size_t j = 0; j + 1 < pins.size(); ++j)
    {
        const auto* input = pins[j];

        // The output pin is AUDIO too, so the direction test keeps it out of the sum.
        if (input->getType() != Terminal::AUDIO || input->direction != Terminal::IN)
            continue;

        const auto* source = SoundPins::singleSource (input);
        float level = 0.0f;

        if (source == nullptr || source->buffer == nullptr || ! SoundPins::readValue (pins[j + 1], level))
            continue;

        // One level holds for the whole block: samples 0.4 at level 0.5 and 0.2 at level 1 sum to
        // 0.4. The length limit keeps a shorter source from being read past its end.
        juce::FloatVectorOperations::addWithMultiply (out, source->buffer->getReadPointer (0), level,
                                                      juce::jmin (n, source->buffer->getNumSamples()));
    }
}

void MixerModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    drawMixerIcon (g, 25.0f, 40.0f);
}

void MixerModule::drawMixerIcon (juce::Graphics& g, float x, float y)
{
    // Three faders with their knobs at different heights.
    g.setColour (juce::Colours::white);

    const float knobHeights[] = { 18.0f, 38.0f, 28.0f };

    for (int i = 0; i < 3; ++i)
    {
        // With x = 25 the faders are centred on 37, 57 and 77; the offsets of 1 and 6 are half the
        // widths drawn.
        const float faderX = x + 12.0f + 20.0f * (float) i;
        g.fillRect (faderX - 1.0f, y + 6.0f, 2.0f, 52.0f);
        g.fillRoundedRectangle (faderX - 6.0f, y + knobHeights[i], 12.0f, 8.0f, 2.0f);
    }
}
