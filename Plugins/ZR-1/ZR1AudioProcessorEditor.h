#pragma once

#include "DrumSynthEditor.h"
#include "SnareScope.h"
#include "ZR1AudioProcessor.h"

/** ZR-1's window: 1020 x 640, blue palette, the snare display and thirteen
    knobs in the panels "TONE · BODY", "SNARES · WIRES" and "MASTER". */
class ZR1AudioProcessorEditor : public DrumSynthEditor<ZR1AudioProcessor, SnareScope>
{
public:
    explicit ZR1AudioProcessorEditor (ZR1AudioProcessor&);

    static DrumEditorStyle createStyle();
};
