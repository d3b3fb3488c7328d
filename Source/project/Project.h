#pragma once

#include "project/ProjectSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class ElegantDarkLookAndFeel;
class MainComponent;
class MainTabbedComponent;
class JavaScriptEditorComponent;
class Module;
class ProjectConfig;
class PropertyView;
class Sampler;

/** The one document of the application: project-wide engine values, the
    single undo manager, the recent-files list, the dark look-and-feel, the
    audio file table and pointers to long-lived UI objects registered here so
    that unrelated code can reach them.

    The members are public data used on the message thread. The tempo, buffer
    size and sample rate are also read by the audio and export threads and are
    therefore atomics; the snapshot is only reached through the atomic
    shared-pointer operations. The arrangement listens for tempo changes. */
class Project : public juce::ChangeBroadcaster
{
public:
    ~Project() override;

    /** The project, created on first use from any thread; null once
        deleteInstance() has destroyed it (it is never made again). */
    static Project* getInstance();

    /** Shutdown: deletes the project, then clears the instance and sets the destroyed flag. */
    static void deleteInstance();

    juce::UndoManager* getUndoManager() noexcept { return undoManager; }

    /** Stores the tempo and broadcasts a change only when it differs; returns whether it did. */
    bool setTempo (float newTempo);

    /** setTempo(), then publishes the tempo on the FastBus "tempo" topic, whose
        listeners hear it only when the topic's value changes. For the project
        opener and the transport display. */
    bool setTempoAndPublish (float newTempo);

    /** Merges the stored list in (loadRecentFileList), records a project path
        in the recent list (oldest first, at most six) and rewrites
        ~/.Wirebank/recent.xml. Returns false when the file could not be written. */
    bool addRecentFile (juce::String path);

    /** Merges the entries of ~/.Wirebank/recent.xml into the recent list, keeping its six newest. */
    void loadRecentFileList();

    static juce::File getRecentFilesFile();

    /** Copies the engine values into the configuration record, builds a snapshot
        of the project and its audio file table, publishes it and returns it. */
    std::shared_ptr<const wirebank::ProjectSnapshot> publishSnapshot();

    std::shared_ptr<const wirebank::ProjectSnapshot> loadSnapshot() const;
    void storeSnapshot (std::shared_ptr<const wirebank::ProjectSnapshot> newSnapshot);

    static constexpr int maxRecentFiles = 6;

    /** Opens content in the application's dark, fixed-size dialog window,
        centred on centreAround (the screen when null) and closed by Escape,
        and lists the window in the project's dialogs when a project exists. */
    static void launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                              juce::Component* centreAround);

    juce::ApplicationCommandManager* commandManager = nullptr; // not owned
    juce::AudioDeviceManager* deviceManager = nullptr;         // not owned
    PropertyView* propertyView = nullptr;                       // not owned
    juce::UndoManager* undoManager = nullptr;                   // owned
    juce::StringArray recentFiles;                              // oldest first
    ElegantDarkLookAndFeel* lookAndFeel = nullptr;              // owned
    MainTabbedComponent* toolsTabs = nullptr;                   // deleted here if still set
    std::vector<juce::Component*> dialogs;                      // not owned, never consulted
    MainComponent* mainComponent = nullptr;                     // not owned
    Sampler* previewSampler = nullptr;                          // not owned
    JavaScriptEditorComponent* scriptEditor = nullptr;          // not owned
    Module* root = nullptr;                                     // not owned
    int layoutMode = 0;
    juce::MidiInputCallback* midiInputCallback = nullptr;       // not owned
    juce::File file;
    juce::String fileName;
    bool untitled = true;
    bool dirty = false;
    juce::String name;
    juce::int64 trackLength = 0;                                // seconds
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> bufferSize { 128 };                        // samples
    std::atomic<float> tempo { 120.0f };                        // beats per minute
    bool snapToGrid = true;
    std::map<juce::String, juce::String> audioFiles;            // reference id -> path
    ProjectConfig* config = nullptr;                            // owned

private:
    Project();

    void trimRecentFiles();
    bool writeRecentFiles() const;

    std::shared_ptr<const wirebank::ProjectSnapshot> snapshot;

    static std::atomic<Project*> instance;
    static std::atomic<bool> destroyed;

    JUCE_DECLARE_NON_COPYABLE (Project)
};
