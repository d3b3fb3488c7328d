#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The secondary look-and-feel of the application; the Session holds one
    instance by value. Message thread only. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE (CustomLookAndFeel)
};
