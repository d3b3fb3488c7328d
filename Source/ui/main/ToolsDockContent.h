#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainTabbedComponent;

/** The content of the dock panel "tools": the tab area in which the patch
    editor opens module editors and the menus open shell consoles. It is the
    project's tools tab area while it lives. Message thread. */
class ToolsDockContent : public juce::Component
{
public:
    explicit ToolsDockContent (std::unique_ptr<MainTabbedComponent> tabs);
    ~ToolsDockContent() override;

    void resized() override;

    MainTabbedComponent* getTabs() const noexcept { return tabs.get(); }

private:
    std::unique_ptr<MainTabbedComponent> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolsDockContent)
};
