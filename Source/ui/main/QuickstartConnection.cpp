/*
 * Fills in the callbacks through which the quick-start screen acts on the application and asks
 * about its state. Those that need the main window share a weak pointer to it and test it on use.
 * Both ways of opening a project run through one helper that stops the editor, opens the file,
 * starts the editor again and then has the arrangement restored.
 */
#include "ui/main/QuickstartConnection.h"

#include "app/QuickstartComponent.h"
#include "engine/PluginManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/MainComponent.h"
#include "ui/patch/SynthEditor.h"

void connectQuickstart (QuickstartComponent& screen, MainComponent& main)
{
    // Turns null when the main window is destroyed, so a callback that outlives it finds nothing
    // to call.
    const auto safeMain = juce::Component::SafePointer<MainComponent> (&main);

    // The engine is paused while a project loads; the arrangement is shown
    // afterwards when the project has tracks.
    auto openProject = [safeMain] (std::function<void (SynthEditor&)> open)
    {
        // Without a window or editor the request is dropped before anything is paused.
        auto* editor = safeMain != nullptr ? safeMain->getPatchEditor() : nullptr;

        if (editor == nullptr)
            return;

        editor->setRunning (false);
        open (*editor);
        editor->setRunning (true);
        safeMain->restoreNavigatorAfterOpen();
    };

    screen.onOpenAudioSettings = [safeMain]
    {
        if (safeMain != nullptr)
            safeMain->openSettings();
    };
    screen.onScanPlugins = [] { PluginManager::getInstance()->scanPlugins(); };
    screen.onAddInstrumentTrack = [safeMain]
    {
        auto* editor = safeMain != nullptr ? safeMain->getPatchEditor() : nullptr;

        if (editor == nullptr)
            return;

        editor->addVirtualInstrumentTrack ({});
        editor->repaint();
    };
    screen.onOpenExisting = [openProject] { openProject ([] (SynthEditor& editor) { editor.openFile(); }); };
    screen.onOpenRecent = [openProject] (const juce::String& path)
    {
        const juce::File file (path);

        // An entry whose file has gone is ignored, and the engine keeps running.
        if (file.existsAsFile())
            openProject ([file] (SynthEditor& editor) { editor.openFile (file); });
    };
    screen.recentFilesProvider = []
    {
        auto* project = Project::getInstance();

        if (project == nullptr)
            return juce::StringArray();

        // Reloaded on each request, so the screen gets the stored list rather than an earlier
        // copy.
        project->loadRecentFileList();
        return project->recentFiles;
    };
    screen.isAudioConfigured = [safeMain]
    {
        auto* device = safeMain != nullptr ? safeMain->deviceManager.getCurrentAudioDevice() : nullptr;
        // A device that is selected but not open does not count as configured.
        return device != nullptr && device->isOpen();
    };
    screen.hasPlugins = [] { return ! PluginManager::getInstance()->getPlugins().isEmpty(); };
    screen.hasInstrumentTrack = [safeMain]
    {
        auto* arrangement = safeMain != nullptr ? safeMain->getTrackNavigator() : nullptr;

        if (arrangement == nullptr)
            return false;

        // The first instrument track settles it; other track types are passed over.
        for (int i = 0; i < arrangement->getNumTracks(); ++i)
            if (arrangement->getTrack (i)->getType() == Track::INSTRUMENT)
                return true;

        return false;
    };
    screen.hasOpenProject = []
    {
        auto* project = Project::getInstance();
        // A project object alone is not enough: an untitled one counts as not open.
        return project != nullptr && ! project->untitled;
    };
    // Comes last so that recentFilesProvider is already set when the entries are refreshed.
    screen.refreshRecentEntries();
}
