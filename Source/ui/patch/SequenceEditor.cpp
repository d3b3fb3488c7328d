#include "ui/patch/SequenceEditor.h"

int SequenceEditor::gridWidth = SequenceEditor::maxColumns;
int SequenceEditor::gridHeight = SequenceEditor::maxRows;
std::array<std::array<SequenceEditor::Cell, SequenceEditor::maxRows>, SequenceEditor::maxColumns> SequenceEditor::grid {};

SequenceEditor::SequenceEditor (Pin* outputPin)
    : pin (outputPin)
{
    widthControl.setRange (1.0, maxColumns, 1.0);
    widthControl.setValue (gridWidth, juce::dontSendNotification);
    addAndMakeVisible (widthControl);

    gateControl.setRange (5.0, 100.0, 1.0);
    gateControl.setValue (gateTime * 100.0f, juce::dontSendNotification);
    addAndMakeVisible (gateControl);
}

SequenceEditor::~SequenceEditor() = default;

void SequenceEditor::setGridWidth (int width)
{
    gridWidth = juce::jlimit (1, maxColumns, width);
}

void SequenceEditor::setGridHeight (int height)
{
    gridHeight = juce::jlimit (1, maxRows, height);
}

SequenceEditor::Cell* SequenceEditor::getCell (int column, int row) noexcept
{
    if (column < 0 || column >= maxColumns || row < 0 || row >= maxRows)
        return nullptr;

    return &grid[static_cast<size_t> (column)][static_cast<size_t> (row)];
}

void SequenceEditor::setGateTime (float fraction)
{
    gateTime = juce::jlimit (0.05f, 1.0f, fraction);
    gateControl.setValue (juce::roundToInt (gateTime * 100.0f), juce::dontSendNotification);
}
