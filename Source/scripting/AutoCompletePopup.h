#pragma once

#include "scripting/ApiMember.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The script editor's member-completion list: a child of the script panel,
    placed under the caret, showing the catalogue entries of one object path
    that start with the typed prefix (case ignored, catalogue order). It never
    takes the keyboard focus; the code editor drives it. Message thread. */
class AutoCompletePopup : public juce::Component,
                          public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 22;
    static constexpr int maxVisibleRows = 8;
    static constexpr int popupWidth = 360;

    AutoCompletePopup();
    ~AutoCompletePopup() override;

    /** Fills the list with path's members matching prefix, places it at anchor
        (in the parent's coordinates, kept inside the parent) and shows it;
        dismisses it instead when nothing matches. */
    void showFor (const juce::String& path, const juce::String& prefix, juce::Point<int> anchor);

    bool isOpen() const noexcept { return open; }
    void dismiss();

    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** Called with the entry of a clicked row. */
    std::function<void (const ApiMember&)> onSelect;

    juce::ListBox& getList() noexcept { return list; }
    const std::vector<ApiMember>& getVisibleMembers() const noexcept { return visibleMembers; }
    const juce::String& getPrefix() const noexcept { return prefix; }

private:
    juce::ListBox list { "wirebank.autocomplete", nullptr };
    std::vector<ApiMember> allMembers;
    std::vector<ApiMember> visibleMembers;
    juce::String prefix;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoCompletePopup)
};
