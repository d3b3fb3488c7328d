#include "ui/patch/SequenceEditor.h"

#include "modules/control/ControlPins.h"

namespace
{
    constexpr int repaintPeriodMs = 40;
}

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

    startTimer (repaintPeriodMs);
}

SequenceEditor::~SequenceEditor()
{
    stopTimer();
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

// A gate event that carries its MIDI form too (channel 1), so modules that
// play an event's own message sound the sequence.
void SequenceEditor::sendGate (bool on, int velocity, int note)
{
    // Shared texts: naming an event copies a reference, not the characters.
    static const juce::String gateOnName ("gate on"), gateOffName ("gate off");

    Event event;
    event.type = Event::GATE;
    event.name = on ? gateOnName : gateOffName;
    event.value = on ? velocity : 0;
    event.note = note;
    event.number = 1;
    event.message = on ? juce::MidiMessage::noteOn (1, juce::jlimit (0, 127, note), (juce::uint8) juce::jlimit (1, 127, velocity))
                       : juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, note));
    ControlPins::sendToAll (pin, event);
}

void SequenceEditor::releaseSoundingNotes()
{
    for (auto& held : sounding)
        if (held.ticksLeft > 0)
        {
            held.ticksLeft = 0;
            sendGate (false, 0, held.note);
        }
}

void SequenceEditor::triggerNextStep()
{
    if (! running.load())
        return;

    for (auto& held : sounding)
        if (held.ticksLeft > 0 && --held.ticksLeft == 0)
            sendGate (false, 0, held.note);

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
            sendGate (false, 0, held.note);

        held = { cell.note, gateTicks };
        sendGate (true, cell.velocity, cell.note);
    }

    repaintLater();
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

    repaintLater();
}

void SequenceEditor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! message.isNoteOn())
        return;

    auto& cell = grid[(size_t) selectedColumn.load()][(size_t) selectedRow.load()];
    cell.note = message.getNoteNumber();
    cell.velocity = message.getVelocity();
    cell.active = true;
    repaintLater();
}

void SequenceEditor::timerCallback()
{
    if (needsRepaint.exchange (false))
        repaint();
}
