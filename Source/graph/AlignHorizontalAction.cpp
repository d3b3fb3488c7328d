/*
 * Selects the row orientation; the base class does the aligning.
 */
#include "graph/AlignHorizontalAction.h"

AlignHorizontalAction::AlignHorizontalAction (SynthEditor* editorToUse)
    : AlignSelectedAction (editorToUse, Orientation::row)
{
}
