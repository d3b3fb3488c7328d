/*
 * Keeps one shared maker per panel, empty until assigned through the returned reference.
 */
#include "ui/arrangement/MidiEditorPanels.h"

MidiEditorPanels::PianoRollMaker& MidiEditorPanels::pianoRollMaker()
{
    static PianoRollMaker maker;
    return maker;
}

MidiEditorPanels::EventEditorMaker& MidiEditorPanels::eventEditorMaker()
{
    static EventEditorMaker maker;
    return maker;
}
