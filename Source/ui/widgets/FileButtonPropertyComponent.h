#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A property row whose button, pressed, lets the user pick a file; the
    file's full path goes into the owner's value (which must outlive the row).
    The button always shows the row's name. Message thread only. */
class FileButtonPropertyComponent : public juce::ButtonPropertyComponent
{
public:
    FileButtonPropertyComponent (const juce::String& name, juce::Value& value);
    ~FileButtonPropertyComponent() override;

    void buttonClicked() override;
    juce::String getButtonText() const override;

    /** Asks the user for a file; an invalid file means cancelled. The default
        shows the system's chooser, titled "Select file to open", modally. */
    std::function<juce::File()> chooseFile;

private:
    juce::String buttonText;
    juce::Value& value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileButtonPropertyComponent)
};
