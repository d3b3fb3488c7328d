#include "ui/patch/SequenceEditor.h"

#include "modules/control/ControlPins.h"

int SequenceEditor::gridWidth = SequenceEditor::maxColumns;
int SequenceEditor::gridHeight = SequenceEditor::maxRows;
std::array<std::array<SequenceEditor::Cell, SequenceEditor::maxRows>, SequenceEditor::maxColumns> SequenceEditor::grid {};
std::atomic<int> SequenceEditor::selectedColumn { 0 };
std::atomic<int> SequenceEditor::selectedRow { 0 };

SequenceEditor::SequenceEditor (Pin* outputPin)
    : pin (outputPin)
{
    widthControl.setRange (1.0, maxColumns, 1.0);
    widthControl.setValue (gridWidth, juce::dontSendNotification);
    addAndMakeVisible (widthControl);

    gateControl.setRange (5.0, 100.0, 1.0);
    gateControl.setValue (gateTime.load() * 100.0f, juce::dontSendNotification);
    addAndMakeVisible (gateControl);
}

SequenceEditor::~SequenceEditor()
{
    cancelPendingUpdate();
}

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
    gateControl.setValue (juce::roundToInt (gateTime.load() * 100.0f), juce::dontSendNotification);
}

void SequenceEditor::selectCell (int column, int row) noexcept
{
    selectedColumn = juce::jlimit (0, maxColumns - 1, column);
    selectedRow = juce::jlimit (0, maxRows - 1, row);
}

void SequenceEditor::sendGate (const char* name, int velocity, int note)
{
    ControlPins::sendGate (nullptr, pin, name, velocity, note);
}

void SequenceEditor::releaseSoundingNotes()
{
    for (auto& held : sounding)
        if (held.ticksLeft > 0)
        {
            held.ticksLeft = 0;
            sendGate ("gate off", 0, held.note);
        }
}

void SequenceEditor::triggerNextStep()
{
    if (! running.load())
        return;

    for (auto& held : sounding)
        if (held.ticksLeft > 0 && --held.ticksLeft == 0)
            sendGate ("gate off", 0, held.note);

    if (tickCount++ % ticksPerStep != 0)
        return;

    const auto width = juce::jlimit (1, maxColumns, gridWidth);
    const auto height = juce::jlimit (1, maxRows, gridHeight);
    const auto step = (currentStep.load() + 1) % width;
    currentStep = step;

    // A gate lasts its fraction of the step, at least one tick.
    const auto gateTicks = juce::jlimit (1, ticksPerStep, juce::roundToInt (gateTime.load() * ticksPerStep));

    for (int row = 0; row < height; ++row)
    {
        const auto cell = grid[(size_t) step][(size_t) row];

        if (! cell.active)
            continue;

        auto& held = sounding[(size_t) row];

        if (held.ticksLeft > 0)
            sendGate ("gate off", 0, held.note);

        held = { cell.note, gateTicks };
        sendGate ("gate on", cell.velocity, cell.note);
    }

    triggerAsyncUpdate();
}

void SequenceEditor::setRunning (bool shouldRun)
{
    if (shouldRun)
    {
        currentStep = -1;
        tickCount = 0;
        running = true;
    }
    else
    {
        running = false;
        releaseSoundingNotes();
    }

    triggerAsyncUpdate();
}

void SequenceEditor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! message.isNoteOn())
        return;

    auto& cell = grid[(size_t) selectedColumn.load()][(size_t) selectedRow.load()];
    cell.note = message.getNoteNumber();
    cell.velocity = message.getVelocity();
    cell.active = true;
    triggerAsyncUpdate();
}

void SequenceEditor::handleAsyncUpdate()
{
    repaint();
}
