/*
 * Fits a combo box into a toolbar slot: the constructor fills and preselects it, the size query
 * tells the toolbar how wide the slot may be, and each content-area change fits the box into what
 * was granted.
 */
#include "ui/main/ToolbarComboBox.h"

ToolbarComboBox::ToolbarComboBox (int toolbarItemId)
    : juce::ToolbarItemComponent (toolbarItemId, "Custom Toolbar Item", false)
{
    addAndMakeVisible (comboBox);
    comboBox.addItem ("All", 1);
    comboBox.addItem ("Controls only", 2);
    comboBox.addItem ("Modules", 3);
    comboBox.addItem ("Connections", 4);
    // Asynchronous, so a listener added while the toolbar is filled still
    // hears "All" once after construction.
    comboBox.setSelectedId (1);
    comboBox.setEditableText (false);
}

ToolbarComboBox::~ToolbarComboBox() = default;

bool ToolbarComboBox::getToolbarItemSizes (int, bool isToolbarVertical, int& preferredSize, int& minSize, int& maxSize)
{
    if (isToolbarVertical)
        return false;

    preferredSize = 125;
    minSize = 40;
    maxSize = 150;
    return true;
}

void ToolbarComboBox::paintButtonArea (juce::Graphics&, int, int, bool, bool)
{
}

void ToolbarComboBox::contentAreaChanged (const juce::Rectangle<int>& newArea)
{
    // At most 22 pixels high: an area of 125 x 30 gives a box of 123 x 22, centred.
    comboBox.setSize (newArea.getWidth() - 2, juce::jmin (newArea.getHeight() - 2, 22));
    comboBox.setCentrePosition (newArea.getCentre());
}
