#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "isMono" switch of the oscillator, envelope and super-saw modules: a
    juce::Value with a listener that turns its text into a bool and hands it to
    the module. Message thread. */
class MonoProperty
{
public:
    /** Reads the value's text as an integer and calls onChange with (i > 0). */
    struct IsMonoListener : public juce::Value::Listener
    {
        IsMonoListener (juce::Value& watched, std::function<void (bool)> callback)
            : value (watched), onChange (std::move (callback))
        {
            value.addListener (this);
        }

        ~IsMonoListener() override { value.removeListener (this); }

        void valueChanged (juce::Value& changed) override
        {
            onChange (changed.toString().getIntValue() > 0);
        }

        juce::Value value;
        std::function<void (bool)> onChange;
    };

    MonoProperty (bool initial, std::function<void (bool)> onChange)
        : listener (value, std::move (onChange))
    {
        value = initial;
    }

    /** Shows state without calling back when it already holds. */
    void show (bool state) { value = state; }

    /** A new "isMono" / "Mono" component; the caller's panel owns it. */
    juce::BooleanPropertyComponent* createComponent()
    {
        return new juce::BooleanPropertyComponent (value, "isMono", "Mono");
    }

    /** Empties props and puts a new mono component in it alone; returns it. */
    juce::BooleanPropertyComponent* offerIn (juce::Array<juce::PropertyComponent*>& props)
    {
        props.clear();
        auto* component = createComponent();
        props.add (component);
        return component;
    }

    juce::Value value;

private:
    IsMonoListener listener;
};
