#include "ui/widgets/MainTabbedComponent.h"

MainTabbedComponent::MainTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

// Every instance keeps its tab bar at the top, whatever it is constructed with.
MainTabbedComponent::MainTabbedComponent (juce::TabbedButtonBar::Orientation)
    : MainTabbedComponent()
{
}

MainTabbedComponent::~MainTabbedComponent() = default;
