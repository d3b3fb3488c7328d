/*
 * Passes one of three audio inputs to a single output, block by block. process() reads the value
 * behind the first cable of the select pin, turns it into an index with choiceFor() and copies
 * channel 0 of that input's first source. An unwired select pin picks index 0, and a chosen input
 * without a source gives a cleared output. The pin pointers start as null, so process() returns
 * early until configurePins() has run.
 */
#include "engine/AudioInSelector.h"

#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

AudioInSelector::AudioInSelector (int blockSize)
{
    PrefabSetup::apply (*this, sampleRate, blockSize, 120, 160, "Audio selector");
}

AudioInSelector::~AudioInSelector() = default;

void AudioInSelector::configurePins()
{
    selectIn = SoundPins::make (Terminal::VALUE, "Sel", {}, this);
    addPin (Terminal::IN, selectIn);

    const char* names[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i)
    {
        inputs[i] = SoundPins::make (Terminal::AUDIO, names[i], {}, this);
        addPin (Terminal::IN, inputs[i]);
    }

    audioOut = SoundPins::make (Terminal::AUDIO, "Out", {}, this);
    addPin (Terminal::OUT, audioOut);
}

juce::String AudioInSelector::getCategory()
{
    return "Audio";
}

int AudioInSelector::choiceFor (float selection) noexcept
{
    // std::round rounds halves away from zero; NaN chooses "A".
    if (! (selection > 0.0f))
        return 0;

    // The limit comes before the cast, so even infinity becomes a valid index: 0.4 gives 0, 0.5
    // gives 1, 1.5 gives 2 and 7.0 gives 2.
    return (int) juce::jmin (2.0f, std::round (selection));
}

void AudioInSelector::process()
{
    if (audioOut == nullptr || audioOut->buffer == nullptr)
        return;

    int choice = 0;
    if (selectIn != nullptr && ! selectIn->connections.empty() && selectIn->connections.front() != nullptr)
        choice = choiceFor (selectIn->connections.front()->getValue());

    auto& out = *audioOut->buffer;
    Pin* chosen = inputs[choice];
    // Further cables on the chosen pin are ignored; signals are not summed here.
    Pin* source = chosen != nullptr && ! chosen->connections.empty() ? chosen->connections.front() : nullptr;

    if (source != nullptr && source->buffer != nullptr)
    {
        // The smaller of the two lengths keeps the copy inside both buffers.
        const int n = juce::jmin (SoundPins::framesFor (audioOut, bufferSize), source->buffer->getNumSamples());
        if (n > 0)
            out.copyFrom (0, 0, *source->buffer, 0, 0, n);
        else
            out.getWritePointer (0);   // marks the output as not silent
        return;
    }

    out.clear();
}

void AudioInSelector::paint (juce::Graphics& g)
{
    Module::paint (g);

    // A switch: three inputs, one of them joined to the output.
    const float x = 28.0f, y = 40.0f;
    g.setColour (juce::Colours::white);
    juce::Path lines;
    for (const float rowY : { 12.0f, 32.0f, 52.0f })
    {
        g.fillEllipse (x + 2.0f, y + rowY - 3.0f, 6.0f, 6.0f);
    }
    lines.startNewSubPath (x + 8.0f, y + 12.0f);
    lines.lineTo (x + 44.0f, y + 32.0f);
    lines.lineTo (x + 62.0f, y + 32.0f);
    g.strokePath (lines, juce::PathStrokeType (2.5f));
}
