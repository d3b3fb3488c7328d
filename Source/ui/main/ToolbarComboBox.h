#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The layer selector of the main toolbar (item 8): a combo box "layers"
    with "All", "Controls only", "Modules" and "Connections" (ids 1 to 4);
    the main window sets the patch editor's layer to the id - 1. Message thread. */
class ToolbarComboBox : public juce::ToolbarItemComponent
{
public:
    explicit ToolbarComboBox (int itemId);
    ~ToolbarComboBox() override;

    bool getToolbarItemSizes (int toolbarDepth, bool isToolbarVertical, int& preferredSize, int& minSize, int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown) override;
    void contentAreaChanged (const juce::Rectangle<int>& newArea) override;

    juce::ComboBox comboBox { "layers" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarComboBox)
};
