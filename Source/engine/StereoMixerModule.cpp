/*
 * Mixes a growing number of stereo channels into one stereo output, each channel scaled by its own
 * level. The constructor makes the property object, which configurePins then relies on; until
 * configurePins has made the output pins, process() returns at once. Channels added later stand
 * behind the outputs in the pin list, so process() finds channels by the type and direction of
 * neighbouring pins instead of by a fixed index.
 */
#include "engine/StereoMixerModule.h"

#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "project/AudioManager.h"

StereoMixerModule::StereoMixerModule (float rate, int blockSize)
{
    PrefabSetup::apply (*this, (double) rate, blockSize, 140, 200, "Stereo Mixer");
    StereoMixerModule::createProperties();
}

StereoMixerModule::~StereoMixerModule()
{
    inputsProperty.reset();
}

void StereoMixerModule::createProperties()
{
    inputsProperty = std::make_unique<MixerModule::InputsProperty> ([this] (int count) { setChannelCount (count); });
}

juce::Array<juce::PropertyComponent*>* StereoMixerModule::getProperties()
{
    properties.clear();
    properties.add (inputsProperty->makeSlider());
    return &properties;
}

// The order of the three pins matters, because process() recognises a channel by it. Index 2 adds
// InL3, InR3 and A3.
void StereoMixerModule::appendChannel (int channelIndex)
{
    const juce::String number (channelIndex + 1);
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "InL" + number, {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "InR" + number, {}, this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "A" + number, {}, this));
}

void StereoMixerModule::configurePins()
{
    for (int i = 0; i < channelCount; ++i)
        appendChannel (i);

    // With 3 channels the inputs take places 0 to 8 and the outputs 9 and 10; a fourth channel
    // added later takes 11 to 13.
    outputPin = SoundPins::make (Terminal::AUDIO, "OutL", {}, this);
    secondOutputPin = SoundPins::make (Terminal::AUDIO, "OutR", {}, this);
    addPin (Terminal::OUT, outputPin);
    addPin (Terminal::OUT, secondOutputPin);
    SoundPins::clearOnce (outputPin);
    SoundPins::clearOnce (secondOutputPin);

    inputsProperty->value = channelCount;
}

void StereoMixerModule::setChannelCount (int count)
{
    count = juce::jmin (count, MixerModule::maxChannels);

    // Channels only grow: a smaller, equal, zero or negative count ends here.
    if (count <= channelCount)
        return;

    {
        // The audio thread walks the pin list; it only tries this lock.
        const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());

        for (int i = channelCount; i < count; ++i)
            appendChannel (i);

        channelCount = count;
    }

    // Done after the lock is released, which keeps the time the audio thread is shut out short.
    // Five channels give a height of 320.
    setSize (getWidth(), 60 * count + 20);
    repaint();
}

juce::String StereoMixerModule::getCategory()
{
    return "Audio";
}

juce::String StereoMixerModule::getDescription()
{
    return "Stereo-Mixer. Pro Kanal: InL, InR (Audio), A (Level 0..1). Outputs OutL, OutR. Anzahl Kanaele 1..16 ueber Properties.";
}

void StereoMixerModule::process()
{
    if (outputPin == nullptr || secondOutputPin == nullptr || outputPin->buffer == nullptr || secondOutputPin->buffer == nullptr)
        return;

    // The shorter of the two outputs sets the length, so neither is written past its end.
    const int n = juce::jmin (SoundPins::framesFor (outputPin, bufferSize), SoundPins::framesFor (secondOutputPin, bufferSize));
    float* outs[] = { outputPin->buffer->getWritePointer (0), secondOutputPin->buffer->getWritePointer (0) };
    // Channels are added on top below, so both sums must start from silence.
    juce::FloatVectorOperations::clear (outs[0], n);
    juce::FloatVectorOperations::clear (outs[1], n);

    // A channel is two audio inputs followed by a value input; the scan moves
    // on by one pin where that pattern does not hold (the output pins).
    for (size_t j = 0; j + 2 < pins.size();)
    {
        const bool isChannel = pins[j]->getType() == Terminal::AUDIO && pins[j + 1]->getType() == Terminal::AUDIO
                            && pins[j + 2]->getType() == Terminal::VALUE
                            && pins[j]->direction == Terminal::IN && pins[j + 1]->direction == Terminal::IN
                            && pins[j + 2]->direction == Terminal::IN;

        if (! isChannel)
        {
            // A step of three could jump over a channel behind the outputs: from place 9 it would
            // land on 12 and miss the one starting at 11. Single steps reject 9 and 10 and then
            // match 11.
            ++j;
            continue;
        }

        float level = 0.0f;

        // A channel whose level cannot be read adds nothing to the sums.
        if (SoundPins::readValue (pins[j + 2], level))
        {
            // Each side is handled alone, so a channel with only one input connected still sounds
            // on that side. A source shorter than the output adds just the samples it has.
            for (size_t side = 0; side < 2; ++side)
                if (const auto* source = SoundPins::singleSource (pins[j + side]); source != nullptr && source->buffer != nullptr)
                    juce::FloatVectorOperations::addWithMultiply (outs[side], source->buffer->getReadPointer (0), level,
                                                                  juce::jmin (n, source->buffer->getNumSamples()));
        }

        j += 3;
    }
}

void StereoMixerModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    MixerModule::drawMixerIcon (g, 25.0f, 40.0f);
}
