/*
 * Edits a step pattern with mouse, keys and incoming MIDI and plays it as gate events through an
 * output pin. The pattern, its size, the selection and the current step are statics shared by the
 * editors; the run flag, the tick count and the sounding notes belong to one editor. setRunning
 * resets the counters or releases notes; triggerNextStep, called once per clock tick, ends due
 * notes and sends new ones through sendGate. Both take the engine lock and then the playing lock,
 * and that order must be kept. Cell edits take no lock, the fields being atomic.
 */
#include "ui/patch/SequenceEditor.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"

std::array<std::array<SequenceEditor::Cell, SequenceEditor::maxRows>, SequenceEditor::maxColumns> SequenceEditor::grid {};
std::atomic<int> SequenceEditor::gridWidth { SequenceEditor::maxColumns };
std::atomic<int> SequenceEditor::gridHeight { SequenceEditor::maxRows };
std::atomic<bool> SequenceEditor::showVelocity { false };
std::atomic<bool> SequenceEditor::optionPressed { false };
// -1 matches no column in paint, and the + 1 of the first step tick turns it into column 0.
std::atomic<int> SequenceEditor::currentStep { -1 };
std::atomic<int> SequenceEditor::selectedCol { 0 };
std::atomic<int> SequenceEditor::selectedRow { 0 };
std::atomic<bool> SequenceEditor::gridInitialised { false };

namespace
{
const juce::Colour panelBackground (0xff323e44);

void setUpSlider (juce::Slider& slider, const juce::String& name, double minimum, double maximum)
{
    slider.setName (name);
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
}
}

SequenceEditor::SequenceEditor (Pin* outputPin)
    : pin (outputPin)
{
    timerThread.startThread();

    for (auto* button : { &playButton, &recordButton, &clearButton })
    {
        // The name is taken before TRANS replaces the label, so it stays the same in whatever
        // language the button shows.
        button->setName (button->getButtonText());
        button->setButtonText (TRANS (button->getButtonText()));
        button->addListener (this);
        addAndMakeVisible (button);
    }

    playButton.setBounds (10, 10, 150, 24);
    recordButton.setBounds (170, 10, 150, 24);
    clearButton.setBounds (330, 10, 150, 24);

    setUpSlider (widthControl, "lengthSlider", 1.0, 64.0);
    widthControl.setBounds (500, 10, 150, 24);
    widthControl.addListener (this);
    addAndMakeVisible (widthControl);

    setUpSlider (gateControl, "gateSlider", 5.0, 100.0);
    gateControl.setTextValueSuffix (" %");
    gateControl.setValue (100.0, juce::dontSendNotification);
    gateControl.setBounds (660, 10, 150, 24);
    gateControl.addListener (this);
    addAndMakeVisible (gateControl);

    setSize (800, 768);

    auto ownedPanel = std::make_unique<SequencePanel>();
    // The raw pointer is kept before release() hands the panel to the viewport, which deletes it
    // (the true argument).
    panel = ownedPanel.get();
    viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (ownedPanel.release(), true);
    viewport->setBounds (0, 0, gridWidth * cellSize, gridHeight * cellSize + 100);

    // The pattern is shared: only the program's first editor starts it empty,
    // so adding a sequencer does not wipe what the others play.
    if (! gridInitialised.exchange (true))
    {
        clearGrid();
        selectCell (0, 0);
    }

    // -1 marks a silent row. The arrays have no initialisers, so without this the first stop would
    // send gate offs for random notes.
    soundingNote.fill (-1);
    noteOffTick.fill (-1);

    addAndMakeVisible (*viewport);
    setWantsKeyboardFocus (true);
    // Clicks on the panel reach the editor's own mouse handlers, which therefore convert positions
    // to panel coordinates.
    panel->addMouseListener (this, true);

    // The size was set before the viewport existed: place it under the controls now.
    resized();
}

SequenceEditor::~SequenceEditor()
{
    cancelPendingUpdate();
    panel->removeMouseListener (this);
    // Removing a client waits for its slice in progress, so no useTimeSlice call is still using
    // the members when they are destroyed.
    timerThread.removeAllClients();
    timerThread.stopThread (1000);
}

void SequenceEditor::setGridWidth (int width)
{
    // Cells beyond the new width keep their contents and come back when the grid is widened.
    // Selecting the old position again pulls the selection inside, which the unchecked grid access
    // in handleIncomingMidiMessage relies on.
    gridWidth = juce::jlimit (1, maxColumns, width);
    selectCell (selectedCol.load(), selectedRow.load());
}

void SequenceEditor::setGridHeight (int height)
{
    gridHeight = juce::jlimit (1, maxRows, height);
    selectCell (selectedCol.load(), selectedRow.load());
}

SequenceEditor::Cell* SequenceEditor::getCell (int column, int row) noexcept
{
    if (column < 0 || column >= maxColumns || row < 0 || row >= maxRows)
        return nullptr;

    return &grid[(size_t) column][(size_t) row];
}

void SequenceEditor::clearGrid() noexcept
{
    // Stops at the size in use: after a clear at width 16, columns 16 to 31 still hold what they
    // held before.
    for (int column = 0; column < gridWidth; ++column)
        for (int row = 0; row < gridHeight; ++row)
            grid[(size_t) column][(size_t) row].reset();
}

void SequenceEditor::selectCell (int column, int row) noexcept
{
    selectedCol = juce::jlimit (0, gridWidth.load() - 1, column);
    selectedRow = juce::jlimit (0, gridHeight.load() - 1, row);
}

juce::String SequenceEditor::getNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Adding 12 keeps the index valid for a negative note: -1 % 12 is -1, which becomes 11, so -1
    // reads "B0".
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12);
}

int SequenceEditor::gateTicksFor (float fraction) noexcept
{
    // Ties go to the even number: 0.75 gives 4.5 and so 4 ticks, 0.25 gives 1.5 and so 2. At 0.05
    // the product 0.3 rounds to 0, and the minimum of 1 keeps the gate off at a later tick than
    // its gate on.
    return juce::jmax (1, (int) std::nearbyint (fraction * (float) ticksPerStep));
}

void SequenceEditor::setGateTime (float fraction)
{
    gateLength = juce::jlimit (0.05f, 1.0f, fraction);
    // The slider holds whole percents. With a notification, sliderValueChanged would write the
    // rounded value back: 0.333 would become 0.33.
    gateControl.setValue (juce::roundToInt (gateLength.load() * 100.0f), juce::dontSendNotification);
}

void SequenceEditor::sendGate (const char* name, int velocity, int note)
{
    // Without a pin the sequence still steps and lights its column, but sends nothing.
    if (pin == nullptr)
        return;

    Event event;
    event.type = Event::GATE;
    event.name = name;
    event.value = velocity;
    event.note = note;
    event.message = velocity > 0 ? juce::MidiMessage::noteOn (1, note & 127, (juce::uint8) juce::jlimit (0, 127, velocity))
                                 : juce::MidiMessage::noteOff (1, note & 127, (juce::uint8) 0);

    // The message thread changes cables under the engine lock; the audio
    // thread already holds it (it is recursive) while the graph runs.
    const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());

    // The local event is a template: a connected pin gets its own heap copy, so no two targets
    // share one.
    for (auto* target : pin->connections)
        if (target != nullptr)
            target->sendEvent (new Event (event));
}

void SequenceEditor::releaseSoundingNotes()
{
    // Walks maxRows rather than gridHeight, so a note begun in a row that a smaller height has
    // since cut off gets its gate off too.
    for (size_t row = 0; row < (size_t) maxRows; ++row)
    {
        if (soundingNote[row] >= 0)
            sendGate ("gate off", 0, soundingNote[row]);

        soundingNote[row] = -1;
        noteOffTick[row] = -1;
    }
}

void SequenceEditor::triggerNextStep()
{
    // The engine lock comes first, as in every start and stop: the audio and
    // clock threads deliver their ticks holding it already (it is recursive),
    // so they never wait here, and no thread can hold the playing lock while
    // it waits for the engine lock that another thread holds waiting for the
    // playing lock. The playing lock is then only tried: a start or stop
    // under way wins this tick.
    const juce::ScopedLock graph (AudioManager::getInstance()->getEngineLock());
    const juce::SpinLock::ScopedTryLockType lock (playLock);
    // The run flag is tested under the playing lock: a tick that was waiting while a stop
    // completed must not start a note after the release.
    if (! lock.isLocked() || ! running.load())
        return;

    const int now = tick.load();
    const int height = gridHeight.load();

    // Due notes end on whichever tick they fall, before the step test below. With a gate of 0.5 a
    // note begun at tick 12 lasts 3 ticks and ends at tick 15; with a full gate it ends at tick
    // 18, just ahead of the next step's gate on.
    for (size_t row = 0; row < (size_t) height; ++row)
    {
        if (soundingNote[row] >= 0 && noteOffTick[row] != -1 && now >= noteOffTick[row])
        {
            sendGate ("gate off", 0, soundingNote[row]);
            soundingNote[row] = -1;
            noteOffTick[row] = -1;
        }
    }

    if (now % ticksPerStep != 0)
    {
        tick = now + 1;
        return;
    }

    // The modulo also brings the step back after the grid has shrunk: step 12 with a new width of
    // 8 goes to 13 % 8 = 5.
    const int step = (currentStep.load() + 1) % juce::jmax (1, gridWidth.load());
    currentStep = step;
    const int gateTicks = gateTicksFor (gateLength.load());

    for (size_t row = 0; row < (size_t) height; ++row)
    {
        // Gates last at most 6 ticks, so the loop above has usually ended this note. Calling
        // setRunning (true) during a run puts the tick back to 0 but keeps the old off ticks; such
        // notes end here, at the new run's first step.
        if (soundingNote[row] >= 0)
        {
            sendGate ("gate off", 0, soundingNote[row]);
            soundingNote[row] = -1;
            noteOffTick[row] = -1;
        }

        // Works on a copy because the message thread may edit the cell meanwhile: the note sent
        // with the gate on must be the one stored for its gate off.
        const Cell cell = grid[(size_t) step][row];
        if (cell.active)
        {
            sendGate ("gate on", cell.velocity, cell.note);
            soundingNote[row] = cell.note;
            noteOffTick[row] = now + gateTicks;
        }
    }

    tick = now + 1;
    repaintPanelLater();
}

void SequenceEditor::setRunning (bool shouldRun)
{
    {
        // Engine lock before playing lock, as for ticks (see triggerNextStep).
        const juce::ScopedLock graph (AudioManager::getInstance()->getEngineLock());
        const juce::SpinLock::ScopedLockType lock (playLock);

        if (shouldRun)
        {
            // Tick 0 is a multiple of ticksPerStep, so the first tick after a start plays column 0
            // at once.
            currentStep = -1;
            tick = 0;
        }
        else
        {
            // Releasing and clearing the run flag share one locked section, so no tick can begin a
            // note between them.
            releaseSoundingNotes();
        }

        running = shouldRun;
    }

    // Done after the locks are released: removing the client waits for a slice in progress, and
    // that slice needs the engine lock.
    if (! externalClock)
    {
        if (shouldRun)
            timerThread.addTimeSliceClient (this);
        else
            timerThread.removeTimeSliceClient (this);
    }

    repaintPanelLater();
}

void SequenceEditor::togglePlay()
{
    // A stop from the editor ends the sounding notes as a stop event does.
    setRunning (! running.load());
}

int SequenceEditor::useTimeSlice()
{
    {
        const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());
        triggerNextStep();
    }

    // The cast drops the fraction: at tempo 120 a beat is 500 ms, times 0.0625 is 31.25, so the
    // next call is asked for in 31 ms.
    return (int) ((60.0f / tempo.load()) * 1000.0f * 0.0625f);
}

void SequenceEditor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! message.isNoteOnOrOff())
        return;

    // Logging writes a file: note entry delivered on the audio or the clock
    // thread stays silent.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::Logger::writeToLog ("received message " + message.getDescription());

    // JUCE does not count a note-on with velocity 0 as a note-on here, so it leaves the cell alone
    // like a note-off.
    if (! message.isNoteOn())
        return;

    auto& cell = grid[(size_t) selectedCol.load()][(size_t) selectedRow.load()];
    cell.note = message.getNoteNumber();
    cell.velocity = (int) message.getVelocity();
    cell.active = true;
    repaintPanelLater();
}

void SequenceEditor::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double)
{
    juce::Logger::writeToLog ("received sysex message");
}

void SequenceEditor::buttonClicked (juce::Button* button)
{
    if (button == &playButton)
        togglePlay();
    else if (button == &recordButton)
        setRunning (false);
    else if (button == &clearButton)
    {
        clearGrid();
        repaint();
        panel->repaint();
    }
}

void SequenceEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &widthControl)
    {
        const int steps = (int) widthControl.getValue();
        // The slider reaches 64, but a choice such as 40 is ignored and the grid keeps its width;
        // it is not cut to 32.
        if (steps < 1 || steps > maxColumns)
            return;

        setGridWidth (steps);
        resized();
        repaint();
        panel->repaint();
    }
    else if (slider == &gateControl)
    {
        // triggerNextStep reads the gate length once per step, so a change leaves notes already
        // sounding with their old end.
        gateLength = juce::jlimit (0.05f, 1.0f, (float) (gateControl.getValue() / 100.0));
    }
}

bool SequenceEditor::keyPressed (const juce::KeyPress& key)
{
    // Not null: selectCell keeps the selection within the grid, so the uses below need no test.
    auto* cell = getCell (selectedCol.load(), selectedRow.load());
    const int code = key.getKeyCode();
    const bool shift = key.getModifiers().isShiftDown();
    const bool option = key.getModifiers().isAltDown();

    if (code == juce::KeyPress::spaceKey)
        togglePlay();
    else if (code == juce::KeyPress::returnKey)
        cell->active = ! cell->active.load();
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Up raises a value but lowers the row number, as row 0 is at the top; hence the minus in
        // selectCell. Shift wins when both modifiers are held.
        const int delta = code == juce::KeyPress::upKey ? 1 : -1;

        if (shift)
            cell->velocity = juce::jlimit (0, 127, cell->velocity.load() + delta);
        else if (option)
            cell->note = juce::jlimit (0, 127, cell->note.load() + delta);
        else
            selectCell (selectedCol.load(), selectedRow.load() - delta);
    }
    else if (code == juce::KeyPress::leftKey)
        selectCell (selectedCol.load() - 1, selectedRow.load());
    else if (code == juce::KeyPress::rightKey)
        selectCell (selectedCol.load() + 1, selectedRow.load());
    else
        return false;  // other keys go on to the window and the command manager

    repaint();
    panel->repaint();
    return true;
}

void SequenceEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    showVelocity = modifiers.isShiftDown();
    optionPressed = modifiers.isAltDown();
    repaint();
    panel->repaint();
}

void SequenceEditor::mouseMove (const juce::MouseEvent&)
{
    repaintPanelLater();
}

void SequenceEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (panel).getPosition();
    const int column = p.x / cellSize;
    const int row = p.y / cellSize;

    // The sign is tested on the pixels, since integer division would turn -5 / 32 into column 0.
    if (p.x < 0 || p.y < 0 || column >= gridWidth.load() || row >= gridHeight.load())
        return;

    auto& cell = grid[(size_t) column][(size_t) row];
    cell.active = ! cell.active.load();
    selectCell (column, row);
    repaintPanelLater();
}

void SequenceEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto relative = e.getEventRelativeTo (panel);
    // The cell is the one under the press, not the one now under the pointer, so a long drag stays
    // with it.
    const auto down = relative.getMouseDownPosition();
    const int column = down.x / cellSize;
    const int row = down.y / cellSize;

    if (down.x < 0 || down.y < 0 || column >= gridWidth.load() || row >= gridHeight.load())
        return;

    const int distance = juce::roundToInt (relative.position.y - relative.mouseDownPosition.y);
    // Twenty pixels make one unit, cut towards zero: 45 pixels up give +2, 19 pixels give 0.
    const int delta = -distance / 20;
    auto& cell = grid[(size_t) column][(size_t) row];

    // The whole distance since the press counts on every drag event, so a
    // held drag keeps changing the value.
    if (e.mods.isShiftDown())
        cell.velocity = juce::jlimit (0, 127, cell.velocity.load() + delta);
    else
        cell.note = juce::jlimit (0, 127, cell.note.load() + delta);

    repaintPanelLater();
}

void SequenceEditor::resized()
{
    if (panel == nullptr || viewport == nullptr)
        return;

    // The 1024-pixel panel is wider than the 800-pixel editor and scrolls sideways; its 192 pixels
    // of rows leave 32 of the 224 for the scroll bar.
    viewport->setBounds (0, 50, getWidth(), 224);
    panel->setSize (maxColumns * cellSize, maxRows * cellSize);
}

void SequenceEditor::handleAsyncUpdate()
{
    // Triggers that arrive before this runs are merged, so several ticks may end in one repaint.
    panel->repaint();
    repaint();
}

void SequenceEditor::SequencePanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
    g.setColour (juce::Colours::green);
    // Drawn first and at full cell size: the cells painted over it are inset by 2 pixels, which
    // leaves a green frame around the selected one.
    g.fillRect (getSelectedColumn() * cellSize, getSelectedRow() * cellSize, cellSize, cellSize);

    const int width = gridWidth.load();
    const int height = gridHeight.load();
    const int playing = currentStep.load();
    const bool velocities = showVelocity.load();
    g.setFont (juce::Font (12.0f));

    for (int column = 0; column < width; ++column)
    {
        for (int row = 0; row < height; ++row)
        {
            const Cell cell = grid[(size_t) column][(size_t) row];
            const int x = column * cellSize, y = row * cellSize;

            if (column == playing)
                g.setColour (juce::Colours::orange);
            else if (cell.active)
                g.setColour (juce::Colour (0xff00a500u | ((juce::uint32) juce::jlimit (0, 127, cell.velocity.load()) << 17)));
            else
                g.setColour (juce::Colours::darkgrey);

            g.fillRect (x + 2, y + 2, cellSize - 4, cellSize - 4);
            g.setColour (juce::Colours::white);
            g.drawText (velocities ? juce::String (cell.velocity.load()) : getNoteName (cell.note),
                        x + 1, y + 1, cellSize, cellSize, juce::Justification::centred, true);
        }
    }
}
