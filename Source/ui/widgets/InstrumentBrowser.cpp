/*
 * Keeps two name lists, the full one read from the plug-in manager and the filtered one the list
 * box shows, and reports a chosen name through a callback. Construction, a refresh and edits of
 * the filter text end in the same filtering step, which rebuilds the shown names and then tells
 * the list box. Row numbers index the shown names, so a double click resolves against what is on
 * screen.
 */
#include "ui/widgets/InstrumentBrowser.h"

#include "engine/PluginManager.h"

InstrumentBrowser::InstrumentBrowser()
    : filterEditor ("InstrumentFilter"), list ("InstrumentBrowserList", this)
{
    filterEditor.setTextToShowWhenEmpty ("Filter...", juce::Colour (0xff888888));
    filterEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    filterEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe8e8e8));
    filterEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff404040));
    filterEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff4d9eff));
    filterEditor.onTextChange = [this] { applyFilter(); };
    filterEditor.onReturnKey = [this]
    {
        // Return does nothing while two or more names match, so it can't pick an arbitrary one.
        if (shownNames.size() == 1 && onInstrumentChosen)
            onInstrumentChosen (shownNames[0]);
    };
    filterEditor.onEscapeKey = [this]
    {
        // The false suppresses the change notification, so the filter is applied by hand on the
        // next line.
        filterEditor.setText ({}, false);  // also clears the field's undo history
        applyFilter();
    };
    addAndMakeVisible (filterEditor);

    list.setRowHeight (22);
    list.getViewport()->setSingleStepSizes (20, 22);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1f1f1f));
    addAndMakeVisible (list);

    refresh();
}

InstrumentBrowser::~InstrumentBrowser()
{
    list.setModel (nullptr);
}

void InstrumentBrowser::refresh()
{
    allNames = PluginManager::getInstance()->getAvailablePlugins();
    allNames.sort (true);
    applyFilter();
}

void InstrumentBrowser::applyFilter()
{
    const auto filter = filterEditor.getText().trim();

    if (filter.isEmpty())
    {
        shownNames = allNames;
    }
    else
    {
        shownNames.clear();
        for (const auto& name : allNames)
            if (name.containsIgnoreCase (filter))
                shownNames.add (name);
    }

    // updateContent reads the row count again; the repaint covers a filter change that swaps names
    // but leaves the count equal.
    list.updateContent();
    list.repaint();
}

void InstrumentBrowser::visibilityChanged()
{
    // Being visible is not enough: a hidden parent makes isShowing false, and then the names
    // aren't read again.
    if (isShowing())
        refresh();
}

void InstrumentBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1f1f1f));
}

void InstrumentBrowser::resized()
{
    // At a height of 10 the strip is 10, the field 4 high and the list 0, so no size goes
    // negative.
    const int strip = juce::jmin (26, getHeight());
    filterEditor.setBounds (4, 3, juce::jmax (0, getWidth() - 8), juce::jmax (0, strip - 6));
    list.setBounds (0, strip, getWidth(), getHeight() - strip);
}

int InstrumentBrowser::getNumRows()
{
    return shownNames.size();
}

void InstrumentBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, shownNames.size()))
        return;

    if (selected)
        g.fillAll (juce::Colour (0x594d9eff));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xff262626));

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (13.0f));
    g.drawText (shownNames[row], 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void InstrumentBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, shownNames.size()) && onInstrumentChosen)
        onInstrumentChosen (shownNames[row]);
}
