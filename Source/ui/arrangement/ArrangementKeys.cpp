/*
 * Passes a key press through tests whose order matters: the focus gate, bare space, the zoom
 * characters and last the Command letters, with none as the answer for the rest.
 */
#include "ui/arrangement/ArrangementKeys.h"

ArrangementKeys::Action ArrangementKeys::actionFor (const juce::KeyPress& key, bool hasFocus)
{
    const auto mods = key.getModifiers();

    // Shift does not open this gate, so without focus a Shift press that types plus is ignored.
    if (! (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || hasFocus))
        return Action::none;

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && ! mods.isCommandDown())
        return Action::togglePlayback;

    // The zoom keys go by the character typed, so both the main and the keypad keys work.
    if (key.getTextCharacter() == '-')
        return Action::zoomOut;

    if (key.getTextCharacter() == '+')
        return Action::zoomIn;

    // Stands below the zoom tests because those must also work without Command, which JUCE maps to
    // Ctrl outside macOS.
    if (! mods.isCommandDown())
        return Action::none;

    // Folds case so that a lower-case key code matches too.
    switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()))
    {
        case 'B': return Action::bounce;
        case 'C': return Action::copy;
        case 'D': return Action::duplicate;
        case 'E': return Action::openPianoRoll;
        case 'I': return Action::logRegionStarts;
        case 'L': return Action::toggleLoop;
        case 'M': return Action::openEventEditor;
        case 'T': return Action::split;
        case 'V': return Action::paste;
        case 'X': return Action::cut;
        default:  return Action::none;
    }
}
