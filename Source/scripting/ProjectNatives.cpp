// The natives of wirebank.plugins, wirebank.ui and wirebank.project: the
// known plug-ins, opening windows, and saving, loading and clearing.

#include "scripting/ScriptNatives.h"

#include "engine/PluginManager.h"
#include "engine/PluginModule.h"
#include "project/Project.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    using namespace ScriptNatives;

    duk_ret_t listPlugins (duk_context* ctx)
    {
        const auto names = PluginManager::getInstance()->getAvailablePlugins();
        // duk_push_array returns the array's stack index. Each duk_put_prop_index pops the name
        // pushed before it, so the array is back on top when the loop ends and becomes the return
        // value.
        const auto array = duk_push_array (ctx);

        for (int i = 0; i < names.size(); ++i)
        {
            pushText (ctx, names[i]);
            duk_put_prop_index (ctx, array, (duk_uarridx_t) i);
        }

        return 1;
    }

    // Returns true when the track at that index has a plug-in as its instrument, and false when
    // there is no such track or its instrument is empty. The result does not say whether a window
    // really appeared.
    duk_ret_t openPlugin (duk_context* ctx)
    {
        auto* track = trackAt (indexArgument (ctx, 0));
        auto* plugin = track != nullptr ? track->instrument.getComponent() : nullptr;

        if (plugin != nullptr)
            plugin->openPluginWindow();

        duk_push_boolean (ctx, plugin != nullptr);
        return 1;
    }

    duk_ret_t openTrackView (duk_context* ctx)
    {
        auto* current = panel();
        // An empty std::function throws when called, so the link is tested along with the panel; a
        // script gets false while either is missing.
        const bool opened = current != nullptr && current->onOpenTrackView != nullptr;

        if (opened)
            current->onOpenTrackView();

        duk_push_boolean (ctx, opened);
        return 1;
    }

    /** The path argument as a file (relative paths from the working folder); none when omitted or empty. */
    juce::File fileArgument (duk_context* ctx)
    {
        if (duk_is_undefined (ctx, 0))
            return {};

        // Trimmed first, so a path of nothing but spaces counts as empty.
        const auto path = textArgument (ctx, 0).trim();

        if (path.isEmpty())
            return {};

        // juce::File expects an absolute path, so a relative one is resolved here: "songs/a" in
        // the working folder /home/me becomes /home/me/songs/a.
        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Returns whether the file was written. The folder is created last among the conditions, so a
    // call without an editor, without a path or with a folder as its target fails before anything
    // on disk is touched.
    duk_ret_t save (duk_context* ctx)
    {
        auto* editor = patchEditor();
        const auto file = fileArgument (ctx);
        bool saved = false;

        // The save goes straight to its file (no dialog); missing folders are
        // made, and no empty file is left when the write fails.
        if (editor != nullptr && file != juce::File() && ! file.isDirectory()
            && file.getParentDirectory().createDirectory().wasOk())
            saved = ProjectSaver::save (*editor, file).wasOk();

        duk_push_boolean (ctx, saved);
        return 1;
    }

    duk_ret_t load (duk_context* ctx)
    {
        auto* editor = patchEditor();
        const auto file = fileArgument (ctx);
        bool loaded = false;

        // existsAsFile() is false for a folder and for the empty file that fileArgument() gives
        // without a path, so those leave the project and its dirty flag alone.
        if (editor != nullptr && file.existsAsFile())
        {
            // Loaded without the unsaved-changes question; a refused file keeps the state.
            const auto wasDirty = editor->isDirty();
            // Must come before openFile(), and the old value must be read before this line, or a
            // failed load could not put it back.
            editor->setDirty (false);
            loaded = editor->openFile (file).wasOk();

            // Only a failed load restores the flag; after a successful one it stays as openFile()
            // left it.
            if (! loaded && wasDirty)
                editor->setDirty (true);
        }

        duk_push_boolean (ctx, loaded);
        return 1;
    }

    duk_ret_t clear (duk_context* ctx)
    {
        auto* arrangement = navigator();

        if (arrangement != nullptr)
            arrangement->clearTracks();

        // True says that an arrangement was there to clear, even if it held no tracks.
        duk_push_boolean (ctx, arrangement != nullptr);
        return 1;
    }

    duk_ret_t getCurrentPath (duk_context* ctx)
    {
        auto* project = Project::getInstance();
        // The text is empty both without a project and for a project that has no file yet.
        pushText (ctx, project != nullptr ? project->file.getFullPathName() : juce::String());
        return 1;
    }

    duk_ret_t isDirty (duk_context* ctx)
    {
        auto* editor = patchEditor();
        // Without an editor the answer is false, the same as for an unchanged project.
        duk_push_boolean (ctx, editor != nullptr && editor->isDirty());
        return 1;
    }
}

const std::vector<ScriptNatives::Native>& ScriptNatives::plugins()
{
    static const std::vector<Native> natives { { "list", listPlugins, 0 } };
    return natives;
}

const std::vector<ScriptNatives::Native>& ScriptNatives::ui()
{
    static const std::vector<Native> natives {
        { "openPlugin", openPlugin, 1 },
        { "openTrackView", openTrackView, 0 },
    };

    return natives;
}

const std::vector<ScriptNatives::Native>& ScriptNatives::project()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The number is the argument count: save and load read index 0, the others read
    // none.
    static const std::vector<Native> natives {
        { "save", save, 1 },
        { "load", load, 1 },
        { "clear", clear, 0 },
        { "getCurrentPath", getCurrentPath, 0 },
        { "isDirty", isDirty, 0 },
    };

    return natives;
}
