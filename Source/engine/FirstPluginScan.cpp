/*
 * Lists the plug-in files of each format on a pool thread, scans them one after another in worker
 * processes and writes what was found to a description folder. start() queues a Job whose only
 * work is run(); run() fills the list, publishes progress and the current name, and sets finished
 * last. cancel() raises a flag that run() looks at between files. keepFound() may only follow once
 * finished is set, because the scan thread then no longer writes to the list.
 */
#include "engine/FirstPluginScan.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/SubprocessPluginScanner.h"

class FirstPluginScan::Job final : public juce::ThreadPoolJob
{
public:
    explicit Job (FirstPluginScan& scanToRun) : juce::ThreadPoolJob ("First plug-in scan"), scan (scanToRun) {}

    JobStatus runJob() override
    {
        scan.run (*this);
        return jobHasFinished;
    }

private:
    FirstPluginScan& scan;
};

bool FirstPluginScan::isNeeded (const juce::File& descriptionFolder)
{
    return ! descriptionFolder.exists();
}

juce::StringArray FirstPluginScan::standardFiles (juce::AudioPluginFormat& format)
{
    // The flags search subfolders too and leave out plug-ins that can only be created
    // asynchronously.
    return format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
}

FirstPluginScan::FirstPluginScan (juce::AudioPluginFormatManager& formatsToScan, FileLister listerToUse)
    : formats (formatsToScan), lister (std::move (listerToUse))
{
    // Every plug-in is opened in a worker process, as in the plug-in manager.
    list.setCustomScanner (std::make_unique<SubprocessPluginScanner>());
}

FirstPluginScan::~FirstPluginScan()
{
    // Cancelling first keeps the wait short. The wait has no time limit (-1), because the job uses
    // this object's members until it returns.
    cancel();
    pool.removeAllJobs (true, -1);
}

void FirstPluginScan::start()
{
    jassert (job == nullptr);
    job = std::make_unique<Job> (*this);
    // With false the pool does not delete the job; the unique_ptr owns it.
    pool.addJob (job.get(), false);
}

void FirstPluginScan::cancel()
{
    cancelled = true;

    // Only a running job is told: the pool drops a job told before it ran,
    // which would then never finish. The request under way ends with it.
    if (job != nullptr && running)
        job->signalJobShouldExit();
}

juce::String FirstPluginScan::getCurrentFile() const
{
    const juce::ScopedLock lock (currentFileLock);
    return currentFile;
}

void FirstPluginScan::setCurrentFile (const juce::String& file)
{
    const juce::ScopedLock lock (currentFileLock);
    currentFile = file;
}

void FirstPluginScan::run (Job& runningJob)
{
    // Set before the first look at cancelled: a cancel() that still reads running as false has
    // already raised cancelled, so shouldStop() sees it.
    running = true;
    const auto shouldStop = [this, &runningJob] { return cancelled.load() || runningJob.shouldExit(); };

    // All files first, so the progress counts every format's.
    std::vector<std::pair<juce::AudioPluginFormat*, juce::String>> files;

    for (auto* format : formats.getFormats())
    {
        if (shouldStop())
            break;

        for (const auto& file : lister (*format))
            files.emplace_back (format, file);
    }

    int done = 0, foundInFormat = 0;

    for (size_t k = 0; k < files.size(); ++k)
    {
        if (shouldStop())
            break;

        auto& [format, file] = files[k];
        setCurrentFile (format->getNameOfPluginFromIdentifier (file));
        juce::OwnedArray<juce::PluginDescription> found;
        list.scanAndAddFile (file, true, found, *format);
        foundInFormat += found.size();
        progress = (double) ++done / (double) files.size();

        // Files lie grouped by format, so the last file or a change of format closes a group. A
        // scan stopped within a group logs no count for it.
        if (k + 1 == files.size() || files[k + 1].first != format)
        {
            juce::Logger::writeToLog ("First plug-in scan: " + format->getName() + ": " + juce::String (foundInFormat)
                                      + " plug-ins found");
            foundInFormat = 0;
        }
    }

    list.scanFinished();
    juce::Logger::writeToLog ("First plug-in scan: " + juce::String (list.getNumTypes()) + " plug-ins in "
                              + juce::String (done) + " of " + juce::String ((int) files.size()) + " files"
                              + (cancelled || done < (int) files.size() ? " (cancelled)" : ""));
    finished = true;
}

juce::Result FirstPluginScan::keepFound (const juce::File& descriptionFolder)
{
    jassert (isFinished());

    if (! descriptionFolder.createDirectory())
        return juce::Result::fail ("Could not create " + descriptionFolder.getFullPathName());

    return PluginDescriptionFolder::write (descriptionFolder, list.getTypes());
}
