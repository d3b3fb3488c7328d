#pragma once

#include "DrumSynthEditor.h"
#include "HiHatScope.h"
#include "TK1AudioProcessor.h"

/** TK-1's window: 1080 x 660, warm palette, the hi-hat display and fourteen
    knobs in the panels "METAL · BODY", "DECAY · TEXTURE" and "MASTER". */
class TK1AudioProcessorEditor : public DrumSynthEditor<TK1AudioProcessor, HiHatScope>
{
public:
    explicit TK1AudioProcessorEditor (TK1AudioProcessor&);

    static DrumEditorStyle createStyle();
};
