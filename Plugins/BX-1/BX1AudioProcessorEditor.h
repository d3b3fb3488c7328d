#pragma once

#include "BX1AudioProcessor.h"
#include "DrumSynthEditor.h"
#include "KickScope.h"

/** BX-1's window: 980 x 620, blue palette, the kick display and twelve knobs
    in the panels "BODY", "TRANSIENT · SUB" and "MASTER". */
class BX1AudioProcessorEditor : public DrumSynthEditor<BX1AudioProcessor, KickScope>
{
public:
    explicit BX1AudioProcessorEditor (BX1AudioProcessor&);

    static DrumEditorStyle createStyle();
};
