/*
 * Creates and destroys the single project and passes its state on to other code. Engine values are
 * copied into the configuration record first, the "Project" tree is built from that record, and
 * the finished snapshot is swapped in atomically. The recent-files list is merged from disk,
 * trimmed and rewritten whole. Once deleteInstance() has run, getInstance() answers null for good.
 */
#include "project/Project.h"

#include "project/AtomicFileWriter.h"
#include "project/ProjectConfig.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"
#include "scripting/FastBus.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/MainTabbedComponent.h"

#include <mutex>

std::atomic<Project*> Project::instance { nullptr };
std::atomic<bool> Project::destroyed { false };

namespace
{
    // Serialises creation and deletion; the fast path of getInstance() is one atomic load.
    std::mutex& instanceMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
}

Project::Project()
{
    // Side effects in this order: snapshot, undo manager, look-and-feel, defaults, configuration.
    storeSnapshot (std::make_shared<const wirebank::ProjectSnapshot>());
    // Old history is dropped above 30000 units, but at least 30 transactions stay whatever their
    // size.
    undoManager = new juce::UndoManager (30000, 30);
    lookAndFeel = new ElegantDarkLookAndFeel();
    name = "empty Project";
    trackLength = 600;
    config = new ProjectConfig();
}

Project::~Project()
{
    if (toolsTabs != nullptr)
    {
        // The tabs go while the undo manager and look-and-feel still exist.
        toolsTabs->clearTabs();
        delete toolsTabs;
        toolsTabs = nullptr;
    }

    delete undoManager;
    undoManager = nullptr;
    delete lookAndFeel;
    lookAndFeel = nullptr;
    delete config;
    config = nullptr;
    // This drops the project's own reference; a thread that loaded the snapshot earlier keeps its
    // copy alive.
    std::atomic_store (&snapshot, std::shared_ptr<const wirebank::ProjectSnapshot>());
}

Project* Project::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const std::lock_guard<std::mutex> lock (instanceMutex());

    // Another thread may have created the project while this one waited for the lock, so the
    // pointer is checked again.
    if (auto* existing = instance.load())
        return existing;

    // deleteInstance() sets the flag under the same mutex, so a late caller cannot slip in between
    // and create a second project.
    if (destroyed.load())
        return nullptr;

    // The constructor runs with the mutex held and before the pointer is stored. Nothing it calls
    // may use getInstance(), which would try to lock the same mutex again.
    auto created = std::unique_ptr<Project> (new Project());
    instance.store (created.get());
    return created.release();
}

void Project::deleteInstance()
{
    const std::lock_guard<std::mutex> lock (instanceMutex());

    // The pointer is withdrawn before the object goes, so nobody is handed a dying project.
    auto* project = instance.exchange (nullptr);
    destroyed.store (true);
    delete project;
}

bool Project::setTempo (float newTempo)
{
    // The comparison is exact. A listener that writes the same tempo back causes no further
    // broadcast.
    if (tempo.load() == newTempo)
        return false;

    tempo.store (newTempo);
    sendChangeMessage();
    return true;
}

bool Project::setTempoAndPublish (float newTempo)
{
    const auto changed = setTempo (newTempo);
    // The value goes to the bus even when setTempo() found no difference; the return value tells
    // only about the project's tempo.
    FastBus::publish ("tempo", newTempo);
    return changed;
}

//==============================================================================
juce::File Project::getRecentFilesFile()
{
    return wirebank::getUserFolder().getChildFile ("recent.xml");
}

void Project::trimRecentFiles()
{
    // New paths are appended, so the oldest stand in front. With 8 entries and a limit of 6, the
    // first two are removed.
    if (recentFiles.size() > maxRecentFiles)
        recentFiles.removeRange (0, recentFiles.size() - maxRecentFiles);
}

bool Project::addRecentFile (juce::String path)
{
    // The file is rewritten whole, so what it holds is merged in first: a
    // process that opens a project before anything read the list would
    // otherwise replace the stored entries with its one path.
    loadRecentFileList();

    // A path that is already listed keeps its place and costs no other entry;
    // only a new path pushes the oldest out of a full list.
    if (! recentFiles.contains (path))
    {
        recentFiles.add (path);
        trimRecentFiles();
    }

    return writeRecentFiles();
}

bool Project::writeRecentFiles() const
{
    juce::XmlElement list ("RecentFiles");

    for (const auto& entry : recentFiles)
        list.createNewChildElement ("File")->setAttribute ("path", entry);

    const auto target = getRecentFilesFile();

    const auto written = wirebank::AtomicFileWriter::writeXml (target, list);

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Could not write the recent-files list: " + written.getErrorMessage());
    return false;
}

void Project::loadRecentFileList()
{
    const auto source = getRecentFilesFile();

    if (! source.existsAsFile())
        return;

    const auto read = wirebank::readXmlFile (source);

    // A file that cannot be read leaves the list in memory as it is, and addRecentFile() then
    // writes the file anew from that list.
    if (read.result.failed())
    {
        juce::Logger::writeToLog ("Recent-files list ignored, " + read.result.getErrorMessage() + ": " + source.getFullPathName());
        return;
    }

    for (auto* child : read.xml->getChildIterator())
    {
        const auto path = child->getStringAttribute ("path");

        // Stored entries join behind those already in memory, and a path present in both keeps its
        // place in memory.
        if (! recentFiles.contains (path))
            recentFiles.add (path);
    }

    trimRecentFiles();
}

//==============================================================================
std::shared_ptr<const wirebank::ProjectSnapshot> Project::loadSnapshot() const
{
    return std::atomic_load (&snapshot);
}

void Project::storeSnapshot (std::shared_ptr<const wirebank::ProjectSnapshot> newSnapshot)
{
    std::atomic_store (&snapshot, std::move (newSnapshot));
}

std::shared_ptr<const wirebank::ProjectSnapshot> Project::publishSnapshot()
{
    // The record must be filled before the tree is built below, because the tree takes its
    // properties from the record and not from the project.
    config->name = name;
    config->sampleRate = sampleRate.load();
    config->bufferSize = bufferSize.load();
    config->trackLength = trackLength;
    config->tempo = tempo.load();

    auto next = std::make_shared<wirebank::ProjectSnapshot>();
    next->name = name;
    next->trackLength = trackLength;
    next->sampleRate = sampleRate.load();
    next->bufferSize = bufferSize.load();
    next->tempo = tempo.load();
    next->snapToGrid = snapToGrid;
    next->audioFiles = audioFiles;

    juce::ValueTree tree ("Project");
    tree.setProperty ("trackLength", (int) config->trackLength, nullptr);
    tree.setProperty ("name", config->name, nullptr);
    tree.setProperty ("sampleRate", config->sampleRate, nullptr);
    tree.setProperty ("bufferSize", config->bufferSize, nullptr);
    tree.setProperty ("tempo", (double) config->tempo, nullptr);

    for (auto& track : config->tracks)
        tree.appendChild (track->getConfig(), nullptr);

    next->projectTree = tree;

    // The snapshot becomes const here, so its fields must be complete by now. Readers holding the
    // previous one keep it until they let go.
    storeSnapshot (std::move (next));
    return loadSnapshot();
}

void Project::launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                            juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (0xff222222);
    // The launch options take ownership of the content, so the caller's pointer is given up here.
    options.content.setOwned (content.release());
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // A window launched this way deletes itself when it is dismissed. The pointers in dialogs can
    // therefore outlast their windows and must not be dereferenced.
    if (auto* window = options.launchAsync())
        if (auto* project = getInstance())
            project->dialogs.push_back (window);
}
