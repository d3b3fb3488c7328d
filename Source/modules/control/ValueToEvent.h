#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <memory>

/** Turns a value into MIDI controller events whenever the value changes. The
    catalogue assembles it on a plain Module (size, name, prefab flags) and
    calls createProperties(). Properties change on the message thread;
    process() runs on the audio thread and reads them as atomics. */
class ValueToEvent : public Module
{
public:
    ValueToEvent() = default;
    ~ValueToEvent() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    std::atomic<int> channel { 1 };     // MIDI channel, 1...16
    std::atomic<int> controller { 1 };  // controller number, 0...127
    float lastValue = -1.0f;            // the input value last turned into an event (audio thread)

    juce::Value channelValue, controllerValue;

private:
    std::unique_ptr<ValueCallback> channelListener, controllerListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueToEvent)
};
