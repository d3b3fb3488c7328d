#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** A property's listener: runs a module's handler whenever the property value
    changes (JUCE delivers the change asynchronously, on the message thread).
    Registers itself on construction and withdraws on destruction, so it must
    not outlive the value it listens to. */
class ValueCallback : public juce::Value::Listener
{
public:
    ValueCallback (juce::Value& valueToFollow, std::function<void (juce::Value&)> handlerToRun)
        : value (valueToFollow), handler (std::move (handlerToRun))
    {
        value.addListener (this);
    }

    ~ValueCallback() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        if (handler)
            handler (changed);
    }

private:
    juce::Value& value;
    std::function<void (juce::Value&)> handler;

    JUCE_DECLARE_NON_COPYABLE (ValueCallback)
};
