#pragma once

#include "DY1AudioProcessor.h"

/** A parameter's plain value, as the processor reads it. */
inline float valueOf (DY1AudioProcessor& processor, const char* parameterId)
{
    return processor.apvts.getRawParameterValue (parameterId)->load();
}

/** Sets a parameter to a plain value the way a host does. */
inline void setValue (DY1AudioProcessor& processor, const char* parameterId, float value)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
