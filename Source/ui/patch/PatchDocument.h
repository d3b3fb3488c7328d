#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Module;
class SynthEditor;

/** Reading and writing the patch that a patch editor shows: the patch file
    with its lock and layer, patch text added to the root, user module files,
    and emptying the patch. Every
    write goes through a temporary file; a file that does not parse is refused
    before anything is cleared. Message thread; the graph changes are made
    under the AudioManager engine lock with the engine paused. */
class PatchDocument
{
public:
    static juce::Result saveFile (SynthEditor& editor, const juce::File& file);
    static juce::Result loadFromString (SynthEditor& editor, const juce::String& text);
    static juce::Result saveModule (Module* module, const juce::File& file);
    static void clearPatch (SynthEditor& editor);

    /** Tells the editor's listeners, forgets the undo history, closes nested
        editors and their tabs, trims the tab area to one tab, empties the
        patch with its strips and leaves the editor without a root. */
    static void cleanUp (SynthEditor& editor);

    /** Shows the root's children from firstNew on, binds them and the routing
        modules inside them to their mixer strips, images at the back. The
        caller holds the engine lock. */
    static void bindLoadedModules (SynthEditor& editor, size_t firstNew);

    /** Takes the layer and lock of a loaded patch tree (0 and unlocked when
        missing) and tells the listeners about a selected module. */
    static void applyViewState (SynthEditor& editor, const juce::ValueTree& tree);

    /** Writes tree as UTF-8 XML through a temporary file. */
    static juce::Result writeXml (const juce::ValueTree& tree, const juce::File& file);

private:
    static juce::Result loadTree (SynthEditor& editor, juce::ValueTree& tree);
};
