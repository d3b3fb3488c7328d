#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <memory>

/** A one-line module that offers a number set by the user (or a patch file)
    on its value output; its caption reads "name = value". Message thread;
    the audio thread only reads the output value. */
class Constant : public Module
{
public:
    Constant();
    ~Constant() override;

    /** Stores the value and its property value, writes it to the output and
        shows it in the caption. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }

    /** Sets the component name, keeps it for the caption and shows "name = value". */
    void setName (const juce::String& newName) override;
    juce::String getName() const { return name; }

    /** Does nothing: the value is edited in place through the property panel. */
    void setEditing (bool shouldEdit) override;

    /** Only "Value" (-65535...65535, step 0.1); the common properties are not offered. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void configurePins() override;
    juce::String getCategory() override;

    juce::Value valueValue;

private:
    void showCaption();

    float value = 0.0f;
    juce::String name;
    std::unique_ptr<ValueCallback> valueListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Constant)
};
