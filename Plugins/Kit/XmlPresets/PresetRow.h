#pragma once

#include "XmlPresets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The header with the preset row of editors built on the XML preset store:
    its layout and look, the preset list and the dialogs. Each dialog is
    asynchronous and belongs to an owner component (the editor): an answer
    that arrives after the owner has gone changes nothing. The preset store
    outlives its editors. Message thread only. */
namespace PresetRow
{
    /** Refills the box: "FACTORY" and its presets, "USER" and the user's, item
        IDs from 1; selects the first item named like the current preset. */
    void fillPresetCombo (juce::ComboBox&, const PresetManager&);

    /** Asks for a name ("Save Preset") and writes the current parameters under it. */
    void showSaveDialog (juce::Component& owner, PresetManager&);

    /** Refuses a factory preset; asks before deleting the current user preset. */
    void showDeleteDialog (juce::Component& owner, PresetManager&);

    /** The controls of the header: title and subtitle on the left, then the
        preset box and its five buttons ("<", ">", "Save", "Delete", "Folder"). */
    struct Controls
    {
        juce::Label& title;
        juce::Label& subtitle;
        juce::ComboBox& presets;
        juce::Button& previous;
        juce::Button& next;
        juce::Button& save;
        juce::Button& remove;
        juce::Button& folder;
    };

    /** Lays the controls out in the top 70 rows of the editor; the title column is titleWidth wide. */
    void layOutHeader (const Controls&, juce::Rectangle<int> editorBounds, int titleWidth);

    /** The editor's background gradient and the header band with its rules and the title's underline. */
    void paintBackgroundAndHeader (juce::Graphics&, int editorWidth, int editorHeight, int titleWidth);

    /** Starts the desktop's file manager on the folder, with an argument list (no shell). */
    void revealFolder (const juce::File& folder);
}
