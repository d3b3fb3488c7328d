/*
 * Fixes the orientation to a column and leaves perform and undo to the base class.
 */
#include "graph/AlignVerticalAction.h"

AlignVerticalAction::AlignVerticalAction (SynthEditor* editorToUse)
    : AlignSelectedAction (editorToUse, Orientation::column)
{
}
