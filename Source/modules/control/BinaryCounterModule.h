#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <array>
#include <atomic>
#include <memory>

/** Counts trigger events and shows the count as a number and as bits; the
    number of bits (1...16) only grows. Built and grown on the message
    thread; events arrive on the sender's thread; process() runs on the audio
    thread and reads the bit outputs from a fixed table, never from the pin
    list that growing may reallocate. */
class BinaryCounterModule : public Module
{
public:
    static constexpr int maxBits = 16;

    BinaryCounterModule();
    ~BinaryCounterModule() override;

    /** Counts a trigger at "Clk", resets on one at "Rst"; any thread. */
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Adds bit outputs up to count (clamped to 1...16); never removes any.
        Message thread; takes the engine lock while pins are added. */
    void setNumBits (int count);
    int getNumBits() const noexcept { return numBits.load(); }

    int getCounter() const noexcept { return counter.load(); }

    juce::Value bitsValue;

private:
    void addBitOutput (int bit);

    std::atomic<int> numBits { 4 };
    std::atomic<int> counter { 0 };
    Pin* clockInput = nullptr;
    Pin* resetInput = nullptr;
    Pin* valueOutput = nullptr;
    std::array<std::atomic<Pin*>, maxBits> bitOutputs {};
    std::unique_ptr<ValueCallback> bitsListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinaryCounterModule)
};
