#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SynthEditor;

/** The patch editor's commands for the application command manager: their
    names and default keys, the thirteen the manager is told about, and what
    each does. Message thread. */
class EditorCommands
{
public:
    enum CommandIds
    {
        addModule = 1,
        save = 2,
        load = 3,
        newProject = 4,
        loadModule = 5,
        saveModule = 6,
        saveImage = 7,
        duplicateModule = 8,
        deleteSelected = 9,
        alignVertically = 10,
        alignHorizontally = 11,
        resetUiPosition = 12,
        exportAudio = 13,
        alignToGrid = 14,
        saveAs = 15
    };

    static void getAllCommands (juce::Array<juce::CommandID>& commands);
    static void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result);

    /** Runs the command; false only for "Add module", which the editor does
        not carry out itself. Ids it does not know do nothing. */
    static bool perform (SynthEditor& editor, juce::CommandID commandID);

    /** A new, empty, untitled project after the discard question. */
    static void newProjectCommand (SynthEditor& editor);
    /** What New does once the user agreed to lose unsaved changes. */
    static void startNewProject (SynthEditor& editor);

    /** Save under a new name: asks for the target even for a bound project;
        a cancelled save leaves the project bound to its old file. */
    static juce::Result saveAsCommand (SynthEditor& editor);

    /** Writes a JPEG of the canvas into the chosen file through a temporary
        file; a failed write is reported. */
    static juce::Result saveImageCommand (SynthEditor& editor);
};
