#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** A named float value of the MessageBus. The bus owns it and keeps it for
    its whole life, so a Topic* stays valid until the bus is deleted. The value
    is atomic: the audio thread, the HTTP server thread and the message thread
    read and write it without a lock. */
class Topic
{
public:
    explicit Topic (juce::String topicName) : name (std::move (topicName)) {}

    float getValue() const noexcept { return value.load(); }

    const juce::String name;
    std::atomic<float> value { 0.0f };

private:
    JUCE_DECLARE_NON_COPYABLE (Topic)
};
