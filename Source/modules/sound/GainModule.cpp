/*
 * Scales a block of audio by one factor that holds for the whole block. configurePins() keeps the
 * three pins as members; process() follows the input pins to their sources and writes into the
 * output pin's own buffer. The icon is built from paths.
 */
#include "modules/sound/GainModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

GainModule::GainModule (float rate, int blockSize)
{
    PrefabSetup::apply (*this, (double) rate, blockSize, 120, 140, "Gain");
}

GainModule::~GainModule() = default;

void GainModule::configurePins()
{
    audioIn = SoundPins::make (Terminal::AUDIO, "Audio In", {}, this);
    gainIn = SoundPins::make (Terminal::VALUE, "Gain", {}, this);
    audioOut = SoundPins::make (Terminal::AUDIO, "Audio Out", {}, this);

    addPin (Terminal::IN, audioIn);
    addPin (Terminal::IN, gainIn);
    addPin (Terminal::OUT, audioOut);
    SoundPins::clearOnce (audioOut);
}

juce::String GainModule::getCategory()
{
    return "Audio";
}

juce::String GainModule::getDescription()
{
    return "Adjusts the gain/volume of an audio signal";
}

void GainModule::process()
{
    if (audioOut == nullptr || audioOut->buffer == nullptr)
        return;

    const int n = SoundPins::framesFor (audioOut, bufferSize);
    float* out = audioOut->buffer->getWritePointer (0);   // marks the output as not silent

    auto* gainSource = EffectPins::firstSource (gainIn);
    const float gain = gainSource != nullptr ? gainSource->getValue() : 1.0f;

    // Zeros are written when no input samples are found; without them the buffer would repeat the
    // previous block.
    if (const float* in = EffectPins::audioOf (EffectPins::firstSource (audioIn)); in != nullptr)
        juce::FloatVectorOperations::multiply (out, in, gain, n);
    else
        juce::FloatVectorOperations::clear (out, n);
}

void GainModule::paintKeptDrawing (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);

    const int half = getWidth() / 2;
    const float b = (float) (half - 20);
    constexpr float quarterTurn = juce::MathConstants<float>::pi / 4.0f;

    for (const float r : { 15.0f, 30.0f, 45.0f })
    {
        juce::Path arc;
        // Angle 0 points straight up from the centre at (b + r, 70). At a width of 120, b is 40,
        // so the arc with r = 15 peaks at (55, 55).
        const auto pointAt = [b, r] (float angle) { return juce::Point<float> (b + r + r * std::sin (angle), 70.0f - r * std::cos (angle)); };

        arc.startNewSubPath (pointAt (-quarterTurn));
        for (float angle = -quarterTurn + 0.05f; angle < quarterTurn; angle += 0.05f)
            arc.lineTo (pointAt (angle));
        // Steps of 0.05 do not land exactly on the end angle, so the last point is added
        // separately.
        arc.lineTo (pointAt (quarterTurn));

        g.strokePath (arc, juce::PathStrokeType (2.0f));
    }

    const auto h = (float) half;
    juce::Path speaker;
    speaker.addRectangle (b, 60.0f, 10.0f, 20.0f);
    // The two triangles share an edge and form one four-sided shape, whose left side meets the
    // rectangle at h - 10.
    speaker.addTriangle (h - 10.0f, 55.0f, h - 10.0f, 85.0f, h + 5.0f, 80.0f);
    speaker.addTriangle (h - 10.0f, 55.0f, h + 5.0f, 60.0f, h + 5.0f, 80.0f);
    g.fillPath (speaker);
}
