#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's tab area (the central editor tabs, the tools panel and
    the side panel's tabs), with its tab bar at the top. Every tab but the one
    that was first when it was made carries a close button and a "Close tab"
    menu; closing makes the last remaining tab current. A double click sends
    a change message. Nothing can be dropped on the tab bar.
    Message thread only. */
class MainTabbedComponent : public juce::TabbedComponent,
                            public juce::Button::Listener,
                            public juce::DragAndDropTarget,
                            public juce::ChangeBroadcaster
{
public:
    MainTabbedComponent();
    explicit MainTabbedComponent (juce::TabbedButtonBar::Orientation orientation);
    ~MainTabbedComponent() override;

    /** Appends a tab. The first tab becomes current; later ones do not. */
    void addTab (const juce::String& name, juce::Colour colour, juce::Component* content, bool deleteWhenRemoved);

    /** Removes the tab at index (a tab that has been first is never closed) and
        makes the last remaining tab current. Returns whether a tab went. */
    bool closeTab (int tabIndex);

    /** The close button of a tab, or null for a tab without one. */
    juce::Button* getCloseButton (int tabIndex) const;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
    void buttonClicked (juce::Button*) override;
    void itemDropped (const SourceDetails&) override;
    bool isInterestedInDragSource (const SourceDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTabbedComponent)
};
