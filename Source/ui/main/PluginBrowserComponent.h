#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class PluginBrowserRootItem;

/** The small modal picker of one known plug-in: the description files of
    ~/.Wirebank/plugins as a tree of manufacturers and plug-ins, a search
    field, OK and Cancel. It hands the chosen plug-in's name to a callback and
    never loads anything itself. Message thread. */
class PluginBrowserComponent : public juce::Component,
                               public juce::TextEditor::Listener
{
public:
    PluginBrowserComponent();
    ~PluginBrowserComponent() override;

    /** Reads the descriptions, builds the browser and opens its window; the
        callback runs later, once, when the user confirms a plug-in. Returns
        the browser, which the window owns. */
    static PluginBrowserComponent* show (std::function<void (juce::String)> callback);

    /** Reads and sorts the descriptions of the folder (by manufacturer, then
        name, both ignoring case); files that do not parse or have no name are
        left out. */
    void loadDescriptions (const juce::File& folder);

    /** Calls the callback with the selected plug-in's name when a plug-in
        row is selected, then closes the window. */
    void confirmSelection();

    /** Rebuilds the tree with the descriptions whose name or manufacturer
        contains the filter, ignoring case; groups open while filtering. */
    void rebuildTree (const juce::String& filter);

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void resized() override;

    std::function<void (juce::String)> callback;
    std::vector<juce::PluginDescription> descriptions;

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TreeView& getTree() noexcept { return tree; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void closeWindow();

    juce::TextEditor searchBox;
    juce::TreeView tree;
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };
    std::unique_ptr<PluginBrowserRootItem> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBrowserComponent)
};
