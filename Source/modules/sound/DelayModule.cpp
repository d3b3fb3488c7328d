#include "modules/sound/DelayModule.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/EffectPins.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

namespace
{
float boundedTime (float ms) noexcept
{
    return juce::jlimit (0.0f, DelayModule::maxDelayMs, ms);
}
}

DelayModule::DelayModule (double rate, int blockSize)
    : delay (std::make_unique<StereoDelay>())
{
    delay->enabled = true;

    for (auto* line : { delay->leftLine.get(), delay->rightLine.get() })
    {
        line->mix = 0.5f;
        line->bypass = false;
        line->useExternalFeedback = false;
        line->feedback = 0.0f;
    }

    PrefabSetup::apply (*this, rate, blockSize, 120, 140, "Stereo delay");

    work.setSize (2, Pin::maxBlockSize);
    work.clear();

    if (rate > 0.0 && rate != preparedRate)
        prepareLines (rate);
}

DelayModule::~DelayModule() = default;

void DelayModule::prepareLines (double rate)
{
    // Two seconds at this rate; times stay in milliseconds, the contents start silent.
    const int size = (int) std::ceil (rate * maxDelayMs / 1000.0);

    for (auto* line : { &delay->leftLine, &delay->rightLine })
    {
        auto fresh = std::make_unique<BasicDelayLine> (size, maxDelayMs);
        fresh->sampleRate = rate;
        fresh->feedback = (*line)->feedback;
        fresh->mix = (*line)->mix;
        fresh->bypass = (*line)->bypass;
        fresh->useExternalFeedback = (*line)->useExternalFeedback;
        fresh->externalFeedbackSample = (*line)->externalFeedbackSample;
        fresh->setDelayMs ((*line)->delayTimeMs);
        *line = std::move (fresh);
    }

    preparedRate = rate;
}

void DelayModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    SoundIcons::drawInBox (g, EffectIcons::get (EffectIcons::Role::stereoDelay));
}

void DelayModule::configurePins()
{
    SoundPins::addAll (*this, {
        { Terminal::AUDIO, Terminal::IN, "L" },   { Terminal::AUDIO, Terminal::IN, "R" },
        { Terminal::AUDIO, Terminal::OUT, "L" },  { Terminal::AUDIO, Terminal::OUT, "R" },
        { Terminal::VALUE, Terminal::IN, "TL" },  { Terminal::VALUE, Terminal::IN, "TR" },
        { Terminal::VALUE, Terminal::IN, "Fb" },  { Terminal::VALUE, Terminal::IN, "Mix" },
    }, this);
}

juce::String DelayModule::getCategory()
{
    return "FX";
}

void DelayModule::process()
{
    if (pins.size() < numPins)
        return;

    juce::ScopedNoDenormals noDenormals;

    // A new engine rate rebuilds the lines (this allocates, once per rate change)
    // so that a time in milliseconds stays that time.
    if (sampleRate > 0.0 && sampleRate != preparedRate)
        prepareLines (sampleRate);

    // Without both inputs the lines do not run, and the outputs are silent rather
    // than repeating their last block.
    EffectPins::runStereo (pins, inLeft, inRight, outLeft, outRight, work, bufferSize,
                           [this] (float* left, float* right, int n) { delay->processStereo (left, right, n); });

    // Taken after the audio: changes sound from the next block on. Values that are
    // not finite are ignored, since a NaN fed back would stay in the lines for good.
    float v = 0.0f;

    if (EffectPins::readFinite (pins[timeLeftPin], v) && v != lastTimeLeft)
    {
        lastTimeLeft = v;
        delay->leftLine->setDelayMs (boundedTime (v));
    }

    if (EffectPins::readFinite (pins[timeRightPin], v) && v != lastTimeRight)
    {
        lastTimeRight = v;
        delay->rightLine->setDelayMs (boundedTime (v));
    }

    if (EffectPins::readFinite (pins[feedbackPin], v) && v != lastFeedback)
    {
        lastFeedback = v;
        delay->leftLine->feedback = delay->rightLine->feedback = v;
    }

    if (EffectPins::readFinite (pins[mixPin], v) && v != lastMix)
    {
        lastMix = v;
        delay->leftLine->mix = delay->rightLine->mix = v;
    }
}
