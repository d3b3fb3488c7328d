#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <array>
#include <atomic>
#include <memory>

/** Routes an audio input to one of its outputs at a time, moving on by one
    output on every trigger; the number of outputs (2...16) only grows.
    Built and grown on the message thread; events arrive on the sender's
    thread; process() runs on the audio thread and reads the outputs from a
    fixed table, never from the pin list that growing may reallocate. */
class SequentialSwitchModule : public Module
{
public:
    static constexpr int maxOutputs = 16;

    SequentialSwitchModule (double sampleRateToUse, int bufferSizeToUse);
    ~SequentialSwitchModule() override;

    /** Steps on a trigger at "Clk", returns to "O1" on one at "Rst"; any thread. */
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Adds outputs up to count (clamped to 2...16); never removes any.
        Message thread; takes the engine lock while pins are added. */
    void setNumOutputs (int count);
    int getNumOutputs() const noexcept { return numOutputs.load(); }

    std::atomic<int> activeOutput { 0 };
    juce::Value outputsValue;

private:
    void addOutput (int number);

    std::atomic<int> numOutputs { 4 };
    Pin* audioInput = nullptr;
    Pin* clockInput = nullptr;
    Pin* resetInput = nullptr;
    Pin* stepOutput = nullptr;
    std::array<std::atomic<Pin*>, maxOutputs> outputs {};
    std::unique_ptr<ValueCallback> outputsListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequentialSwitchModule)
};
