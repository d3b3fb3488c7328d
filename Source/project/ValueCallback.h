#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** A juce::Value listener that calls a function when the value changes. It
    listens through its own juce::Value on the watched value's source, so it
    never refers to the watched juce::Value object itself (which may go first),
    and it unregisters when destroyed: once it is gone its function is never
    called again, however long the source lives on (a property panel may hold
    it). The function may write to the value it is given. Message thread
    (JUCE delivers value changes there).

    The program's one listener class of this kind: every module, track and
    region uses it, so there is exactly one definition of the name. */
class ValueCallback : public juce::Value::Listener
{
public:
    ValueCallback (juce::Value& valueToWatch, std::function<void (juce::Value&)> onChange)
        : value (valueToWatch), function (std::move (onChange))
    {
        value.addListener (this);
    }

    ~ValueCallback() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        if (function)
            function (changed);
    }

private:
    juce::Value value;
    std::function<void (juce::Value&)> function;

    JUCE_DECLARE_NON_COPYABLE (ValueCallback)
};
