/*
 * Describes the editor's commands and carries them out. Names and default keys are looked up by id
 * in one table, and perform passes a command on to SynthEditor or to one of the static helpers
 * here. Alignment goes through the project's undo manager. No state is kept in this class; New and
 * Save As instead work on the untitled flag of the Project singleton, and New and Load stop the
 * editor while the patch is replaced.
 */
#include "ui/patch/EditorCommands.h"

#include "graph/AlignHorizontalAction.h"
#include "graph/AlignVerticalAction.h"
#include "graph/Module.h"
#include "project/AtomicFileWriter.h"
#include "project/Project.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    struct CommandText
    {
        int id;
        const char* name;
        int key;  // 0: no default key
        int modifiers;
    };

    constexpr int command = juce::ModifierKeys::commandModifier;

    const CommandText commandTable[] = {
        { EditorCommands::addModule, "Add module", 0, 0 },
        { EditorCommands::save, "Save", 's', command },
        { EditorCommands::load, "Load", 'l', command },
        { EditorCommands::newProject, "New", 'N', command },
        { EditorCommands::loadModule, "Load module", 0, 0 },
        { EditorCommands::saveModule, "Save module", 0, 0 },
        { EditorCommands::saveImage, "Save image", 0, 0 },
        { EditorCommands::duplicateModule, "Duplicate module", 'd', command },
        { EditorCommands::deleteSelected, "Delete selected", juce::KeyPress::backspaceKey, command },
        { EditorCommands::alignVertically, "Align vertically", 0, 0 },
        { EditorCommands::alignHorizontally, "Align horizontally", 0, 0 },
        { EditorCommands::resetUiPosition, "Reset UI position", 0, 0 },
        { EditorCommands::exportAudio, "Export audio", 0, 0 },
        { EditorCommands::alignToGrid, "Align to grid", 0, 0 },
        { EditorCommands::saveAs, "Save As...", 's', command | juce::ModifierKeys::shiftModifier },
    };

    // Runs the action as an undo step of its own. Ownership passes in here either way:
    // UndoManager::perform takes over the object it is given, and without a project or undo
    // manager the action is deleted without being performed.
    void performAction (juce::UndoableAction* action)
    {
        if (auto* manager = Project::getInstance() != nullptr ? Project::getInstance()->getUndoManager() : nullptr)
        {
            manager->beginNewTransaction();
            manager->perform (action);
        }
        else
        {
            delete action;
        }
    }
}

void EditorCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // "Add module" and "Duplicate module" are left out: the main window
    // duplicates through its own keys and menu.
    commands.addArray ({ newProject, deleteSelected, save, saveAs, load, exportAudio, loadModule, saveModule,
                         saveImage, alignHorizontally, alignVertically, alignToGrid, resetUiPosition });
}

// Save gets 's' with the command modifier, whereas "Load module", with key 0, gets no keypress. An
// id that is not in the table leaves result as it came.
void EditorCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& entry : commandTable)
    {
        if (entry.id != commandID)
            continue;

        result.setInfo (entry.name, {}, {}, 0);

        if (entry.key != 0)
            result.addDefaultKeypress (entry.key, juce::ModifierKeys (entry.modifiers));

        return;
    }
}

bool EditorCommands::perform (SynthEditor& editor, juce::CommandID commandID)
{
    switch (commandID)
    {
        case addModule:
            return false;

        case save:
            if (const auto result = editor.saveFile(); result.failed())
                juce::Logger::writeToLog (result.getErrorMessage());
            break;

        case load:
            // Running stops before the patch is exchanged and starts again whatever openFile did,
            // a cancelled choice included.
            editor.setRunning (false);
            editor.openFile();
            editor.setRunning (true);
            break;

        case newProject:
            newProjectCommand (editor);
            break;

        case saveModule:
            editor.saveModule (editor.selection.getSelectedModule());
            break;

        case saveImage:
            saveImageCommand (editor);
            break;

        case deleteSelected:
            SynthEditor::deleteSelectionWithCascade (&editor, editor.navigator);
            break;

        case alignVertically:
            performAction (new AlignVerticalAction (&editor));
            break;

        case alignHorizontally:
            performAction (new AlignHorizontalAction (&editor));
            break;

        case resetUiPosition:
            for (auto* module : editor.selection.selectedModules)
            {
                // The place on the canvas now becomes the place on the control layer. The drag
                // origin has to move with it, as it does in CanvasLayers::showLayer, so that the
                // two agree.
                module->uiPosition = module->getPosition();
                module->uiDragOrigin = module->uiPosition;
            }
            break;

        case saveAs:
            saveAsCommand (editor);
            break;

        default:
            break;
    }

    return true;
}

void EditorCommands::newProjectCommand (SynthEditor& editor)
{
    if (! editor.confirmDiscardIfDirty())
        return;

    startNewProject (editor);
}

void EditorCommands::startNewProject (SynthEditor& editor)
{
    editor.setRunning (false);
    editor.cleanUp();
    editor.newFile();
    editor.updateProject (juce::File());

    // Set after updateProject, so that the flag ends up true whatever the calls before it did to
    // it.
    if (auto* project = Project::getInstance())
        project->untitled = true;

    editor.setRunning (true);
}

juce::Result EditorCommands::saveAsCommand (SynthEditor& editor)
{
    auto* project = Project::getInstance();

    if (project == nullptr)
        return juce::Result::fail ("No project.");

    const auto wasUntitled = project->untitled;
    // The raised flag makes saveFile ask for a target. If it is still up afterwards, no new file
    // was bound and the old value returns: a bound project goes false, true, cancelled, false. If
    // saveFile has lowered it, it is left alone.
    project->untitled = true;
    const auto result = editor.saveFile();

    if (project->untitled)
        project->untitled = wasUntitled;

    return result;
}

juce::Result EditorCommands::saveImageCommand (SynthEditor& editor)
{
    // Taken before the file dialog opens, so the picture shows the canvas as it was when the
    // command was given.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = editor.askForFile ("Select target file...", {}, "*", true);

    if (file == juce::File())
        return juce::Result::fail ("The save was cancelled.");

    wirebank::AtomicFileWriter writer (file);
    auto result = writer.getOpenResult();

    if (result.wasOk())
    {
        auto stream = writer.createStream();
        juce::JPEGImageFormat jpeg;
        const bool encoded = jpeg.writeImageToStream (image, *stream);
        // The stream is destroyed before commit, so the writer has no stream left open on it.
        // After a failed encoding commit is not called at all.
        stream.reset();
        result = encoded ? writer.commit() : juce::Result::fail ("Could not write " + file.getFullPathName());
    }

    if (result.failed())
        juce::Logger::writeToLog (result.getErrorMessage());

    return result;
}
