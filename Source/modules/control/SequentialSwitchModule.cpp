/*
 * Copies one audio input to whichever output activeOutput selects and leaves the other outputs
 * silent. Clock and reset events change activeOutput from the sender's thread, while process()
 * reads it once per block. The output count can grow while audio runs: pins enter the outputs
 * table under the engine lock, and only then does numOutputs rise. The property value and
 * setNumOutputs() feed each other until both hold the same count.
 */
#include "modules/control/SequentialSwitchModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "project/AudioManager.h"

SequentialSwitchModule::SequentialSwitchModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Seq Switch");
}

SequentialSwitchModule::~SequentialSwitchModule()
{
    outputsListener.reset();
}

void SequentialSwitchModule::configurePins()
{
    // Room for every pin the module can ever have, so growing never moves the list.
    pins.reserve (pins.size() + 4 + maxOutputs);

    audioInput = ControlPins::add (*this, { Terminal::IN, Terminal::AUDIO, "In", "Audio-Eingang. Wird in den jeweils aktiven Out kopiert.", true });
    clockInput = ControlPins::add (*this, { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Event. Rueckt den aktiven Out um 1 vor und wrappt am Ende.", true });
    resetInput = ControlPins::add (*this, { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt den aktiven Out auf 1 zurueck.", true });
    stepOutput = ControlPins::add (*this, { Terminal::OUT, Terminal::VALUE, "Step", "Aktueller Step-Index 0..N-1 als VALUE-Out (z.B. fuer LED/Display).", true });

    for (int output = 1; output <= numOutputs; ++output)
        addOutput (output);

    createProperties();
    // Each output needs 18 pixels plus 40 in all, with 140 as the floor: 5 outputs give 130 and so
    // 140, 6 give 148.
    setSize (getWidth(), juce::jmax (140, 18 * numOutputs + 40));
}

void SequentialSwitchModule::addOutput (int number)
{
    // number counts from 1, as the pin label does, while the table counts from 0: "O1" lies in
    // outputs[0].
    outputs[(size_t) number - 1] = ControlPins::add (*this, { Terminal::OUT, Terminal::AUDIO, ("O" + juce::String (number)).toRawUTF8(), "", true });
}

void SequentialSwitchModule::setNumOutputs (int count)
{
    count = juce::jlimit (2, maxOutputs, count);

    // stepOutput is null until configurePins() has run; growing earlier would put outputs before
    // the fixed pins.
    if (count <= numOutputs || stepOutput == nullptr)
        return;

    {
        const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());

        for (int number = numOutputs + 1; number <= count; ++number)
            addOutput (number);

        // Published after the pins exist, so a reader never finds fewer outputs.
        numOutputs.store (count, std::memory_order_release);
    }

    // numOutputs already equals count here, so if the listener answers this assignment, the call
    // ends at the guard above.
    outputsValue = count;
    setSize (getWidth(), juce::jmax (140, 18 * count + 40));
    repaint();
}

void SequentialSwitchModule::createProperties()
{
    // configurePins() calls this as well, so a repeated call must not replace the listener.
    if (outputsListener != nullptr)
        return;

    outputsListener = std::make_unique<ValueCallback> (outputsValue, [this] (juce::Value& v)
    {
        setNumOutputs (v.toString().getIntValue());
    });
    outputsValue = numOutputs.load();
}

juce::Array<juce::PropertyComponent*>* SequentialSwitchModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (outputsValue, "Outputs", 2.0, 16.0, 1.0));
    return &properties;
}

void SequentialSwitchModule::eventReceived (Event* event)
{
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr || stepOutput == nullptr || ! ControlPins::isTrigger (*owned))
        return;

    // The source pin tells reset from clock. Reset writes the step output itself because it never
    // reaches the stepping code below.
    if (owned->source != nullptr && owned->source == resetInput)
    {
        activeOutput.store (0);
        ControlPins::write (stepOutput, 0.0f);
        return;
    }

    // An event without a source passes this test and counts as a clock step.
    if (owned->source != nullptr && owned->source != clockInput)
        return;

    // One indivisible step, so triggers from several threads all advance it.
    const auto count = numOutputs.load (std::memory_order_acquire);
    // A failed exchange reloads current, so next is worked out again from the newer value. With 4
    // outputs, 2 leads to 3 and 3 wraps to 0.
    auto current = activeOutput.load();
    int next = 0;

    do
        next = (current + 1) % count;
    while (! activeOutput.compare_exchange_weak (current, next));

    ControlPins::write (stepOutput, static_cast<float> (next));
}

void SequentialSwitchModule::process()
{
    const auto count = numOutputs.load (std::memory_order_acquire);

    if (audioInput == nullptr || count < 1 || bufferSize < 1)
        return;

    // Clearing comes before the source is checked, so a disconnected input leaves silence instead
    // of repeating the last block.
    for (int i = 0; i < count; ++i)
        if (auto* output = outputs[(size_t) i].load (std::memory_order_relaxed); output != nullptr && output->buffer != nullptr
                                                                                 && output->buffer->getNumChannels() > 0)
            output->buffer->clear (0, 0, juce::jmin (bufferSize, output->buffer->getNumSamples()));

    auto* source = ControlPins::hasSingleSource (audioInput) ? audioInput->connections.front() : nullptr;

    if (source == nullptr || source->buffer == nullptr || source->buffer->getNumChannels() < 1)
        return;

    // Outputs may be added after count was read, and a trigger may then step past it. With count 4
    // and activeOutput 4, the limit picks index 3 for this block.
    auto* active = outputs[(size_t) juce::jlimit (0, count - 1, activeOutput.load())].load (std::memory_order_relaxed);

    if (active == nullptr || active->buffer == nullptr || active->buffer->getNumChannels() < 1)
        return;

    // The three sizes may differ; the smallest keeps the copy inside both buffers.
    const auto frames = juce::jmin (bufferSize, source->buffer->getNumSamples(), active->buffer->getNumSamples());
    active->buffer->copyFrom (0, 0, *source->buffer, 0, 0, frames);
}

juce::String SequentialSwitchModule::getCategory()   { return "Audio"; }

juce::String SequentialSwitchModule::getDescription()
{
    return "1-zu-N Audio-Sequential-Switch. Pins: In (Audio), Clk (Event, rueckt den aktiven Out um 1 vor), "
           "Rst (Event, springt auf Out1). Out1..OutN bekommen das Eingangssignal sequentiell. "
           "Step (VALUE) gibt den aktuellen Index aus. Anzahl Outs per Property 2..16.";
}
