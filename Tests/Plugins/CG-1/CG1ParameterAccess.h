#pragma once

#include "CG1AudioProcessor.h"

// Reading and setting CG-1's parameters in their own units, as a host would.
inline float valueOf (CG1AudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setValue (CG1AudioProcessor& processor, const char* id, float value)
{
    auto* target = processor.apvts.getParameter (id);
    target->setValueNotifyingHost (target->convertTo0to1 (value));
}
