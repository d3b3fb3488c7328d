#pragma once

#include "graph/Module.h"

#include <atomic>
#include <memory>

/** Passes a value on (Out) and keeps a damped copy of it (FB), so that a value
    can be led back into an earlier part of a patch; one smoothing step per
    block. Initial value and damping are user properties: their listeners run
    on the message thread and store atomics that process() (audio thread) reads
    from the next block on. */
class FeedbackModule : public Module
{
public:
    FeedbackModule();
    ~FeedbackModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    float getState() const noexcept { return state; }
    float getInitialValue() const noexcept { return initialValue; }
    float getDamping() const noexcept { return damping; }

    enum PinNumber { inPin, fbPin, outPin, numPins };

    struct InitialValueListener;
    struct DampingListener;

    std::unique_ptr<juce::Value> initialValueProperty, dampingProperty;

private:
    float state = 0.0f;
    std::atomic<float> initialValue { 0.0f };
    std::atomic<float> damping { 1.0f };

    std::unique_ptr<InitialValueListener> initialValueListener;
    std::unique_ptr<DampingListener> dampingListener;
    juce::TextPropertyComponent* initialValueComponent = nullptr;   // owned by whoever shows the list
    juce::TextPropertyComponent* dampingComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackModule)
};
