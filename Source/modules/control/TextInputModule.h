#pragma once

#include "graph/Module.h"

/** A one-line module whose text sets a value. Built on the message thread;
    process() runs on the audio thread. */
class TextInputModule : public Module
{
public:
    TextInputModule();

    void configurePins() override;
    juce::String getCategory() override;

    /** Does nothing: the text is edited in place. */
    void setEditing (bool shouldEdit) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputModule)
};
