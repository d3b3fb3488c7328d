#pragma once

#include "graph/AlignSelectedAction.h"

/** The patch editor's "Align vertically" command: see AlignSelectedAction. */
class AlignVerticalAction : public AlignSelectedAction
{
public:
    explicit AlignVerticalAction (SynthEditor* editorToUse);
};
