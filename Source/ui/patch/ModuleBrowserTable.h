#pragma once

#include "graph/PrefabFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The module browser's table: every catalogue entry with its icon and name
    in ascending prefab id, narrowed by a search text, and the source of the
    drags that put a module on the patch canvas (the description is the
    prefab id). Message thread. */
class ModuleBrowserTable : public juce::Component,
                           public juce::TableListBoxModel
{
public:
    ModuleBrowserTable();
    ~ModuleBrowserTable() override;

    /** Shows the entries whose lower-case name, else category, contains the
        lower-cased text (not trimmed), in catalogue order. */
    void applyFilter (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    /** The prefab id of the selected row, as an int. */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;

    juce::TableListBox table;
    std::vector<PrefabFactory::Prefab> allPrefabs;
    std::unique_ptr<std::vector<PrefabFactory::Prefab>> shownPrefabs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleBrowserTable)
};
