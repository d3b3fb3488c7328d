/*
 * Copies the prefab catalogue once, then shows a filtered copy of it through a table list box.
 * Painting, the row count and the drag description all index shownPrefabs, so a row number means a
 * position in the filtered list, not in allPrefabs. applyFilter rebuilds that list and then tells
 * the table to count its rows again.
 */
#include "ui/patch/ModuleBrowserTable.h"

ModuleBrowserTable::ModuleBrowserTable()
    : shownPrefabs (std::make_unique<std::vector<PrefabFactory::Prefab>>())
{
    auto& header = table.getHeader();
    header.addColumn ({}, 1, 80, 30, -1);
    header.addColumn ({}, 2, 320, 30, -1);

    table.setRowHeight (64);
    table.setModel (this);
    table.setMultipleSelectionEnabled (false);
    addAndMakeVisible (table);
    resized();

    // The pair is taken by value, so writing the id changes this copy and not the factory's entry.
    for (auto [id, prefab] : PrefabFactory::getInstance()->prefabs)
    {
        prefab.id = id;
        allPrefabs.push_back (prefab);
        shownPrefabs->push_back (prefab);
    }
}

ModuleBrowserTable::~ModuleBrowserTable()
{
    // shownPrefabs is destroyed before table, so the table must stop asking this model for rows
    // first.
    table.setModel (nullptr);
}

void ModuleBrowserTable::applyFilter (const juce::String& text)
{
    const auto all = allPrefabs;
    shownPrefabs->clear();
    const auto wanted = text.toLowerCase();

    for (const auto& prefab : all)
        if (prefab.name.toLowerCase().contains (wanted) || prefab.category.toLowerCase().contains (wanted))
            shownPrefabs->push_back (prefab);

    // Without this the list box would keep the row count of the previous filter.
    table.updateContent();
}

void ModuleBrowserTable::paint (juce::Graphics&)
{
}

void ModuleBrowserTable::resized()
{
    // The table fills its parent; its list leaves room for the panel's
    // title and search field above it.
    if (auto* parent = getParentComponent())
    {
        // A changed size calls resized again; the second pass finds the size unchanged and the
        // recursion ends. A 590 x 390 parent gives a list of 578 x 300.
        setSize (parent->getWidth(), parent->getHeight());
        table.setSize (getWidth() - 12, getHeight() - 90);
    }
}

int ModuleBrowserTable::getNumRows()
{
    return (int) shownPrefabs->size();
}

void ModuleBrowserTable::paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    g.setColour (rowIsSelected ? juce::Colours::orange : (rowNumber % 2 == 0 ? juce::Colours::grey : juce::Colours::darkgrey));
    g.fillRect (0, 0, width, height);
}

void ModuleBrowserTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour (juce::Colours::black);

    if (! juce::isPositiveAndBelow (rowNumber, getNumRows()))
        return;

    const auto& prefab = (*shownPrefabs)[(size_t) rowNumber];

    if (columnId == 1)
    {
        const auto icon = PrefabFactory::getInstance()->getIcon (prefab.id);

        if (icon.isValid())
            g.drawImageAt (icon, 0, 0);
    }
    else if (columnId == 2)
    {
        if (rowIsSelected)
            g.setColour (juce::Colours::white);

        g.drawText (prefab.name, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                    juce::Justification::centredLeft, true);
    }
}

juce::var ModuleBrowserTable::getDragSourceDescription (const juce::SparseSet<int>&)
{
    const auto row = table.getSelectedRow();

    // With no selection the row is -1, and the void result tells the list box not to start a drag.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return {};

    return juce::var ((*shownPrefabs)[(size_t) row].id);
}
