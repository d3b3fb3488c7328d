#pragma once

#include <juce_core/juce_core.h>

class Module;

/** A fingerprint of what the patch canvas draws of one level of the patch:
    its modules' places and selection, its cables' outlines and selection and
    the layer shown. The editor's timer compares it with the last one to draw
    the canvas again only when something on it changed. Message thread. */
class CanvasSignature
{
public:
    static juce::uint64 of (const Module& root, int layer);
};
