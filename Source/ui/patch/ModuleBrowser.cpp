/*
 * Lays out a title, a search field and a table in a resizable panel, and sends each edit of the
 * search text to the table's applyFilter. The table takes its size from this panel, so resized has
 * to pass every change on to it.
 */
#include "ui/patch/ModuleBrowser.h"

ModuleBrowser::ModuleBrowser()
{
    addAndMakeVisible (title);
    title.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    title.setBounds (16, 16, 150, 24);

    addAndMakeVisible (searchText);
    searchText.setMultiLine (false);
    searchText.setReturnKeyStartsNewLine (false);
    searchText.setReadOnly (false);
    searchText.setScrollbarsShown (true);
    searchText.setCaretVisible (true);
    searchText.setPopupMenuEnabled (true);
    searchText.setTextToShowWhenEmpty ("Type your text here.", juce::Colours::white);
    searchText.setText ({});

    table.setName ("new component");
    addAndMakeVisible (table);

    // Comes after the table is added, because setSize calls resized at once and the table measures
    // its parent there.
    setSize (590, 390);
    shadower.setOwner (this);

    resizer.setBounds (getWidth() - 10, getHeight() - 10, 10, 10);
    addAndMakeVisible (resizer);
    searchText.addListener (this);
}

ModuleBrowser::~ModuleBrowser()
{
    searchText.removeListener (this);
}

void ModuleBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::lightgrey);
    g.drawRect (getLocalBounds(), 1);
}

void ModuleBrowser::resized()
{
    searchText.setBounds (16, 48, juce::roundToInt (0.8 * getWidth()), 24);
    table.setTopLeftPosition (5, 80);
    // Moving the table does not make it measure the panel again, hence the direct call.
    table.resized();
    resizer.setTopLeftPosition (getWidth() - 10, getHeight() - 10);
}

void ModuleBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    table.applyFilter (editor.getText());
}
