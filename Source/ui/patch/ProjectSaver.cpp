/*
 * Saves a project as a set of files beside its patch, and puts the editor back to an empty,
 * unbound project. A save writes edited audio first, then the patch, the tracks and the audio side
 * file, because the later files refer to what the earlier steps registered. A failed write of one
 * of the XML files stops those after it, whereas a failed audio file lets the rest be written;
 * both leave the project dirty. The binding between project, file, tab name and listeners is
 * changed in one place, which saving, opening and starting anew share.
 */
#include "ui/patch/ProjectSaver.h"

#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "engine/TrackStripSlots.h"
#include "project/AudioFileNames.h"
#include "project/AudioRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "project/ProjectSnapshot.h"
#include "ui/patch/PatchDocument.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// "Song.wrk" gives "Song_audio.xml" in the same folder. The name depends on the patch file alone,
// so saving under another name starts a new set of side files.
juce::File ProjectSaver::audioSideFileFor (const juce::File& patchFile)
{
    return patchFile.getSiblingFile (patchFile.getFileNameWithoutExtension() + "_audio.xml");
}

juce::File ProjectSaver::tracksSideFileFor (const juce::File& patchFile)
{
    return patchFile.getSiblingFile (patchFile.getFileNameWithoutExtension() + "_tracks.xml");
}

juce::File ProjectSaver::editsFolderFor (const juce::File& patchFile)
{
    if (patchFile == juce::File() || patchFile.getParentDirectory() == juce::File())
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("Wirebank").getChildFile ("edits");

    return patchFile.getParentDirectory().getChildFile ("edits");
}

// The start is turned into time with sampleRate: sample 5512500 at 44100 Hz is 125 seconds, so a
// region of track "Lead" becomes "Lead_edit_02m05s000.wav".
juce::String ProjectSaver::editFileName (const juce::String& trackName, juce::int64 startSample, double sampleRate)
{
    return AudioFileNames::fileName (trackName, "_edit_", startSample, sampleRate);
}

// The name actually used can differ from fileName when that one is taken, so callers must go on
// with written.
juce::Result ProjectSaver::writeEditFile (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                          const juce::File& folder, const juce::String& fileName,
                                          juce::File& written)
{
    const auto result = AudioFileNames::writeWav (buffer, sampleRate, buffer.getNumChannels(), folder, fileName, written);
    return result.wasOk() ? result : juce::Result::fail ("Edit-Persist: konnte WAV nicht schreiben: " + result.getErrorMessage());
}

// Walks the regions of each track and handles them one by one: write the file, register it, then
// point the region at its new id. Without an arrangement view there is nothing to write, which
// counts as success.
juce::Result ProjectSaver::persistEditedAudio (SynthEditor& editor, const juce::File& target)
{
    auto* navigator = editor.navigator;

    if (navigator == nullptr)
        return juce::Result::ok();

    const auto rate = Region::currentDeviceRate();   // the project's rate without a device
    const auto folder = editsFolderFor (target);
    juce::StringArray failures;

    for (auto* track : navigator->getTracks())
    {
        for (const auto& owned : track->getRegions())
        {
            auto* region = dynamic_cast<AudioRegion*> (owned.get());

            // Passes over regions of another kind, unedited ones, and those without at least one
            // sample of audio; they keep the clip reference they have.
            if (region == nullptr || ! region->audioEdited || region->getAudio() == nullptr || region->getAudioLength() < 1)
                continue;

            juce::File written;
            const auto result = writeEditFile (*region->getAudio(), rate, folder,
                                               editFileName (track->name, region->getStartPosition(), rate), written);

            // One failed file does not stop the others. The region keeps its edited mark, so the
            // next save tries it again.
            if (result.failed())
            {
                juce::Logger::writeToLog (result.getErrorMessage());
                failures.add (result.getErrorMessage());
                continue;
            }

            // The mark is cleared only once the file is written and registered; cleared earlier, a
            // failure would leave the edit out of later saves.
            const auto id = AudioFileNames::registerFile (written);
            region->clipReference = id;
            region->audioEdited = false;
            juce::Logger::writeToLog ("Edit-Persist: " + written.getFullPathName() + " (refId=" + id + ")");
        }
    }

    return failures.isEmpty() ? juce::Result::ok() : juce::Result::fail (failures.joinIntoString ("\n"));
}

// Reads a freshly published snapshot, so files registered just before the call are in the table.
// Without a project, the result is a "Project" tree with an empty file list.
juce::ValueTree ProjectSaver::createAudioSideTree()
{
    auto* project = Project::getInstance();
    auto snapshot = project != nullptr ? project->publishSnapshot() : nullptr;

    // A ValueTree is a handle to shared data: without the copy, the removals below would strip the
    // track records from the snapshot too.
    auto tree = snapshot != nullptr && snapshot->projectTree.isValid()
                    ? snapshot->projectTree.createCopy()
                    : juce::ValueTree ("Project");

    // The side file holds settings and files only: track records belong to
    // the tracks file.
    for (int k = tree.getNumChildren(); --k >= 0;)
        tree.removeChild (k, nullptr);

    tree.setProperty ("snapshotVersion", 1, nullptr);
    juce::ValueTree files ("AudioFiles");

    if (snapshot != nullptr)
    {
        for (const auto& [refId, path] : snapshot->audioFiles)
        {
            juce::ValueTree file ("File");
            file.setProperty ("refId", refId, nullptr);
            file.setProperty ("path", path, nullptr);
            files.appendChild (file, nullptr);
        }
    }

    tree.appendChild (files, nullptr);
    return tree;
}

// Writes the master and bus states that ProjectOpener::restoreFXChains reads back. The other
// strips are left out, since their chains are rebuilt from the patch's cables.
void ProjectSaver::appendFXChains (const SynthEditor& editor, juce::ValueTree& patchTree)
{
    auto* panel = editor.mixerPanel.get();

    if (panel == nullptr)
        return;

    if (auto* master = panel->getMasterStrip())
    {
        auto chain = master->getFXChainState();

        if (chain.getNumChildren() > 0)
            patchTree.appendChild (chain, nullptr);
    }

    juce::ValueTree busChains ("BusFXChains");

    for (auto* strip : panel->strips)
    {
        auto* bus = dynamic_cast<BusOut*> (strip->getModule());

        // A strip counts as a bus when its module is a BusOut and its channel has the bus type; a
        // strip with no channel is passed over.
        if (bus == nullptr || strip->channel == nullptr || strip->channel->type != Mixer::Channel::bus)
            continue;

        const auto chain = strip->getFXChainState();

        if (chain.getNumChildren() == 0)
            continue;

        juce::ValueTree busChain ("BusFXChain");
        // The key is the index of the module, not the position of the strip, so the order of the
        // strips in the mixer does not matter.
        busChain.setProperty ("busModuleIndex", bus->index, nullptr);

        // A ValueTree node can have one parent, and these slots already belong to chain, so copies
        // are added.
        for (const auto& slot : chain)
            busChain.appendChild (slot.createCopy(), nullptr);

        busChains.appendChild (busChain, nullptr);
    }

    if (busChains.getNumChildren() > 0)
        patchTree.appendChild (busChains, nullptr);
}

// Runs the whole save in a fixed order and returns the first failed XML write, or else the
// collected audio failures. The project is bound to target only after the patch and side files are
// written, so a failure among them leaves it bound to its former file.
juce::Result ProjectSaver::save (SynthEditor& editor, const juce::File& target)
{
    if (target == juce::File())
        return juce::Result::fail ("No file to save the project to.");

    // The side file's name is known before the patch is written, so the
    // project carries it in its settings from this save on.
    const auto sideFile = audioSideFileFor (target);

    // "Song.wrk" gives the project the name "Song_audio".
    if (auto* project = Project::getInstance())
    {
        project->name = sideFile.getFileNameWithoutExtension();
        project->sendChangeMessage();
    }

    // Edited audio first: the tracks file names the files written here.
    const auto edits = persistEditedAudio (editor, target);
    // Goes ahead even if some edited audio failed, so one bad WAV does not cost the user the rest
    // of the save; edits is looked at again at the end.
    auto result = PatchDocument::saveFile (editor, target);

    // Skipped when the patch could not be written, so new tracks are not put beside an old patch.
    if (result.wasOk() && editor.navigator != nullptr)
    {
        auto tracks = editor.navigator->getConfiguration();

        // The insert slots belong to the mixer strips, not to the navigator's configuration, so
        // they are added to the tree before it is written.
        if (editor.mixerPanel != nullptr && editor.root != nullptr)
            TrackStripSlots::appendFXSlots (*editor.mixerPanel, tracks, editor.navigator->getTracks(),
                                            (int) editor.root->modules->size());

        result = PatchDocument::writeXml (tracks, tracksSideFileFor (target));
    }

    // Comes last of the three, and its tree is built only now, with the ids persistEditedAudio has
    // just registered.
    if (result.wasOk())
        result = PatchDocument::writeXml (createAudioSideTree(), sideFile);

    if (result.failed())
    {
        // The patch writer marks a written patch clean; the project is only
        // saved when its side files are too.
        editor.setDirty (true);
        juce::Logger::writeToLog (result.getErrorMessage());
        return result;
    }

    // A saved project is one the user will want to open again.
    if (auto* project = Project::getInstance())
    {
        // From now on saveProject writes to the project's file without asking.
        project->untitled = false;

        // A list of recent files that cannot be updated is logged, but does not turn a finished
        // save into a failed one.
        if (! project->addRecentFile (target.getFullPathName()))
            juce::Logger::writeToLog ("Could not record " + target.getFullPathName() + " in the recent files");
    }

    editor.updateProject (target);

    // Audio that could not be written is not saved: the project stays dirty
    // and the user is told, and the regions keep their audio for the next save.
    if (edits.failed())
    {
        editor.setDirty (true);
        AudioFileNames::showWriteFailure (edits.getErrorMessage());
        return edits;
    }

    editor.setDirty (false);
    return juce::Result::ok();
}

// True means the caller may throw the current project away. A clean project is given up without a
// question, and an askToDiscard callback, when set, answers in place of the message box.
bool ProjectSaver::confirmDiscardIfDirty (SynthEditor& editor)
{
    if (! editor.isDirty())
        return true;

    if (editor.askToDiscard)
        return editor.askToDiscard();

   #if JUCE_MODAL_LOOPS_PERMITTED
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Hey!",
                                               "You have unsaved resources, wanna start from scratch anyway?",
                                               "OK", "Cancel", &editor);
   #else
    // Without modal loops the code cannot wait here for an answer, so unsaved changes are kept.
    return false;
   #endif
}

// Swaps the root for an empty one and renews the plain pointers to it. The engine is paused before
// the first change and restarted after the last.
void ProjectSaver::newFile (SynthEditor& editor)
{
    editor.setRunning (false);

    // The history goes before the modules do, since its actions may refer to them.
    if (auto* manager = Project::getInstance() != nullptr ? Project::getInstance()->getUndoManager() : nullptr)
        manager->clearUndoHistory();

    if (editor.root != nullptr && ! editor.root->modules->empty())
        PatchDocument::clearPatch (editor);

    // The root is held by a shared_ptr, so another holder could keep the old one alive; taken out
    // explicitly, it no longer stays a child of the editor.
    if (editor.root != nullptr)
        editor.removeChildComponent (editor.root.get());

    editor.root = std::make_shared<Module> ("Root");
    editor.addChildComponent (*editor.root);
    // The selection keeps a plain pointer to the root and a list of selected modules; both would
    // still refer to the old patch.
    editor.selection.root = editor.root.get();
    editor.selection.selectedModules.clear();

    if (auto* project = Project::getInstance())
    {
        project->root = editor.root.get();

        // A new or opened project starts without the last one's audio files:
        // take names repeat, and an old entry would win over a new file.
        project->audioFiles.clear();
    }

    // The listeners that updateProject calls see a locked editor. Afterwards it is unlocked,
    // whatever state it had before.
    editor.locked = true;
    updateProject (editor, juce::File());
    editor.locked = false;

    editor.repaint();
    editor.setRunning (true);
}

// An empty File unbinds the project: its file name becomes empty, the tab reads "untitled" and the
// listeners receive an empty path.
void ProjectSaver::updateProject (SynthEditor& editor, const juce::File& file)
{
    if (auto* project = Project::getInstance())
    {
        project->file = file;
        project->fileName = file.getFileName();
    }

    if (editor.tabs != nullptr)
    {
        const auto name = file.getFullPathName().isNotEmpty() && file.existsAsFile() ? file.getFileName()
                                                                                     : juce::String ("untitled");

        for (int k = 0; k < editor.tabs->getNumTabs(); ++k)
        {
            // The editor sits in a Viewport inside its tab, so its tab is found by what the
            // viewport shows; tabs with other content keep their names.
            auto* view = dynamic_cast<juce::Viewport*> (editor.tabs->getTabContentComponent (k));

            if (view != nullptr && view->getViewedComponent() == &editor)
            {
                editor.tabs->setTabName (k, name);
                break;
            }
        }
    }

    for (auto* listener : editor.listeners)
        listener->fileChanged (file.getFullPathName());
}

juce::Result ProjectSaver::saveProject (SynthEditor& editor)
{
    auto* project = Project::getInstance();
    juce::File target;

    // The untitled mark is also set when ProjectOpener could not restore the arrangement, so such
    // a project asks for a target as a new one does.
    if (project == nullptr || project->untitled)
    {
        target = editor.askForFile ("Select target file...", {}, "*.wrk", true);

        // A cancelled dialog gives an empty File. The failure is returned without a message box,
        // as the user chose it.
        if (target == juce::File())
            return juce::Result::fail ("The save was cancelled.");
    }
    else
    {
        target = project->file;

        // A project whose patch file went away is not written anywhere else.
        if (target.getFullPathName().isEmpty() || ! target.existsAsFile())
            return juce::Result::fail ("The project's file is gone: " + target.getFullPathName());
    }

    const auto result = save (editor, target);

    // A failed write (a full disk, a lost drive) is told, not only logged:
    // the user must not take the project for saved.
    if (result.failed() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Could not save project",
                                                result.getErrorMessage());

    return result;
}
