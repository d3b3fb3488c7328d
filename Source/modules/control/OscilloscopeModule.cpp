/*
 * Records the input signal into a ring of samples on the audio thread and draws it on the message
 * thread. process() fills the ring from position 0, restarts it once a frame is complete and the
 * trigger has fired, and takes over the scales from the other pins. A timer asks for repaints, and
 * paint() reads the atomics that process() left, without any lock. strokesFor() decides how many
 * lines a repaint draws, so painting and getStrokeCount() agree.
 */
#include "modules/control/OscilloscopeModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

OscilloscopeModule::OscilloscopeModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 320, 200, "Scope");
    // Set here as well as in process(), so that a repaint before the first audio block already has
    // a frame length.
    frameLength = juce::jlimit (0, ringSize, bufferSize);
    PrefabSetup::labelAtTopLeft (*this);

    for (auto& sample : samples)
        sample.store (0.0f, std::memory_order_relaxed);

    startTimer (100);
    setResizable (true);
    setInterceptsMouseClicks (false, true);
    resized();
}

OscilloscopeModule::~OscilloscopeModule()
{
    // Stopped first, so that no callback reaches a component that is being taken apart.
    stopTimer();
}

void OscilloscopeModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "In", "", true },
                               { Terminal::IN, Terminal::VALUE, "P", "", true },
                               { Terminal::IN, Terminal::VALUE, "Xs", "", true },
                               { Terminal::IN, Terminal::VALUE, "Ys", "", true } });
}

void OscilloscopeModule::process()
{
    if (pins.size() < 4)
        return;

    const auto n = juce::jlimit (0, ringSize, bufferSize);
    frameLength.store (n, std::memory_order_relaxed);
    const auto* source = ControlPins::hasSingleSource (pins[0]) ? pins[0]->connections.front() : nullptr;

    if (source != nullptr && source->buffer != nullptr && source->buffer->getNumChannels() > 0)
    {
        const auto* input = source->buffer->getReadPointer (0);
        // A source buffer shorter than the block is read only to its own end.
        const auto frames = juce::jmin (n, source->buffer->getNumSamples());

        for (int j = 0; j < frames; ++j)
        {
            // This tests the value still held in the slot about to be overwritten, not the
            // incoming sample. With n = 512 and a ring of zeros, the first block sets the trigger
            // and fills 0 to 511; the next finds writeIndex at 512, goes back to 0 and returns.
            if (getSample (writeIndex) >= triggerLevel)
                triggered = true;

            // A frame always begins at ring position 0; the rest of this block is dropped.
            if (writeIndex >= n && triggered)
            {
                writeIndex = 0;
                triggered = false;
                return;
            }

            samples[(size_t) writeIndex].store (input[j], std::memory_order_relaxed);
            writeIndex = (writeIndex + 1) % ringSize;
        }
    }
    else
    {
        // Without a usable source, zeros run on through the whole ring, so an old trace fades out:
        // at n = 512 two blocks clear all 1024 slots.
        for (int j = 0; j < n; ++j)
        {
            samples[(size_t) writeIndex].store (0.0f, std::memory_order_relaxed);
            writeIndex = (writeIndex + 1) % ringSize;
        }
    }

    // A pin without a single source leaves its scale at the last value.
    if (ControlPins::hasSingleSource (pins[1])) periods = ControlPins::readSingle (pins[1], 1.0f);
    if (ControlPins::hasSingleSource (pins[2])) xScale = ControlPins::readSingle (pins[2], 1.0f);
    if (ControlPins::hasSingleSource (pins[3])) yScale = ControlPins::readSingle (pins[3], 20.0f);
}

int OscilloscopeModule::strokesFor (int frame, float framesAcross) noexcept
{
    // Counts the whole numbers from 1 that lie below frame x framesAcross: 5 x 1.5 = 7.5 gives 7
    // strokes, 512 x 1 gives 511. The product is a double and is limited before the conversion, so
    // a huge factor cannot overflow the int.
    const auto count = static_cast<double> (frame) * static_cast<double> (framesAcross);

    if (! std::isfinite (count) || count - 1.0 <= 0.0)
        return 0;

    return (int) juce::jmin (static_cast<double> (maxStrokes), std::ceil (count) - 1.0);
}

int OscilloscopeModule::getStrokeCount() const noexcept
{
    return strokesFor (frameLength.load (std::memory_order_relaxed), periods.load());
}

void OscilloscopeModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    g.setColour (juce::Colours::black);
    g.fillRect (25, 25, getWidth() - 45, getHeight() - 45);

    // Read once: the audio thread may change them while this paints.
    const auto n = frameLength.load (std::memory_order_relaxed);
    const auto framesAcross = periods.load();
    const auto strokes = strokesFor (n, framesAcross);

    // This also covers n = 0, which would otherwise be a divisor in dx and in the modulo below.
    if (strokes <= 0)
        return;

    g.setColour (juce::Colours::green);
    // The frames share the plot width: 320 pixels wide, n = 512 and one frame across give 275 /
    // 512, about 0.54 pixels a stroke.
    const auto dx = static_cast<float> (getWidth() - 45) / (static_cast<float> (n) * framesAcross);
    const auto mid = static_cast<float> (getHeight() / 2);
    const auto scale = yScale.load();
    auto x = 25.0f;

    for (int i = 1; i <= strokes; ++i)
    {
        // Above one frame across, the index wraps and the same frame is drawn again.
        const auto k = (i - 1) % n;
        x += dx;
        g.drawLine (x, getSample (k) * scale + mid, x, getSample (k + 1) * scale + mid, 2.0f);
    }
}

void OscilloscopeModule::timerCallback()
{
    repaint();
}

void OscilloscopeModule::resized()
{
    if (resizer != nullptr)
        resizer->setTopLeftPosition (getWidth() - resizer->getWidth(), getHeight() - resizer->getHeight());
}

void OscilloscopeModule::eventReceived (Event* event)   { delete event; }

juce::String OscilloscopeModule::getCategory()      { return "Controls"; }
juce::String OscilloscopeModule::getDescription()   { return "A simple oscilloscope"; }
Module::Layer OscilloscopeModule::getLayer()        { return CONTROLS; }

void OscilloscopeModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
    repaint();
}

void OscilloscopeModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
}
