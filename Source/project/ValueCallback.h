#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** A juce::Value listener that calls a function when the value changes; it
    holds its own copy of the value and unregisters itself when destroyed.
    Message thread (JUCE delivers value changes there). */
class ValueCallback : public juce::Value::Listener
{
public:
    ValueCallback (juce::Value& valueToWatch, std::function<void (const juce::Value&)> onChange)
        : value (valueToWatch), function (std::move (onChange))
    {
        value.addListener (this);
    }

    ~ValueCallback() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override { function (changed); }

private:
    juce::Value value;
    std::function<void (const juce::Value&)> function;

    JUCE_DECLARE_NON_COPYABLE (ValueCallback)
};
