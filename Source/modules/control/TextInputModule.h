#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <memory>

/** A one-line module whose typed number becomes its value output; its
    caption reads "name = text". Message thread; the audio thread only
    reads the output value. */
class TextInputModule : public Module
{
public:
    TextInputModule();
    ~TextInputModule() override;

    void configurePins() override;
    juce::String getCategory() override;

    /** Does nothing: the text is edited in place. */
    void setEditing (bool shouldEdit) override;

    /** Sets the component name, keeps it and shows "name = text". */
    void setName (const juce::String& newName) override;
    juce::String getName() const { return inputName; }

    /** Only "Value", a text of at most 16 characters. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    juce::Value value;

private:
    void showCaption();

    juce::String valueText;
    juce::String inputName;
    std::unique_ptr<ValueCallback> valueListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputModule)
};
