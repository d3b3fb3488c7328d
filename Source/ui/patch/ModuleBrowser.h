#pragma once

#include "ui/patch/ModuleBrowserTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The floating module browser: a title, a search field that narrows the
    catalogue table as the user types, and a resize corner. Its table's rows
    are dragged onto the patch canvas; the panel is the drag container.
    Message thread. */
class ModuleBrowser : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::DragAndDropContainer
{
public:
    ModuleBrowser();
    ~ModuleBrowser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

    juce::DropShadow shadow { juce::Colours::black, 5, { 2, 2 } };
    juce::DropShadower shadower { shadow };
    ModuleBrowserTable table;
    juce::Label title { "new label", TRANS ("Browse modules") };
    juce::TextEditor searchText { "searchText" };
    juce::ResizableCornerComponent resizer { this, nullptr };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleBrowser)
};
