#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's tab area (the central editor tabs and the tools panel),
    with its tab bar at the top. Message thread only. */
class MainTabbedComponent : public juce::TabbedComponent
{
public:
    MainTabbedComponent();
    explicit MainTabbedComponent (juce::TabbedButtonBar::Orientation orientation);
    ~MainTabbedComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTabbedComponent)
};
