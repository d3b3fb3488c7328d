#pragma once

#include "graph/AlignSelectedAction.h"

/** The patch editor's "Align horizontally" command: see AlignSelectedAction. */
class AlignHorizontalAction : public AlignSelectedAction
{
public:
    explicit AlignHorizontalAction (SynthEditor* editorToUse);
};
