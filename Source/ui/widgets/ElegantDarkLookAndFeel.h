#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's dark look-and-feel. The Project owns the one instance;
    the main window takes its background colour from it and dialogs and
    pop-up menus use it. Message thread only. */
class ElegantDarkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ElegantDarkLookAndFeel();
    ~ElegantDarkLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE (ElegantDarkLookAndFeel)
};
