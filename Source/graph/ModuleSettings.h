#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Module;

/** The class-specific part of the patch tree: which settings each module
    class keeps in its Module element and how they are taken back. Used by
    ModuleUtils' writer and loader; message thread.

    Values from a file are checked here (slot numbers, ranges) before a module
    sees them. */
struct ModuleSettings
{
    /** Attributes (and sample children) written before the Pins element. */
    static void write (Module& module, juce::ValueTree& element);

    /** Attributes written after the Pins element. */
    static void writeAfterPins (Module& module, juce::ValueTree& element);

    /** The class steps taken while the module is built (name of a terminal ...). */
    static void readWhileLoading (Module& module, const juce::ValueTree& element);

    /** The class settings applied once the module is built. */
    static void configure (Module& module, const juce::ValueTree& element);

    /** The steps that run after the module's own children and cables are loaded. */
    static void readAfterChildren (Module& module, const juce::ValueTree& element);
};
