#include "Support/WindowManager.h"

#include "Support/SanitizerBuild.h"

namespace
{
    /** The check window by which a live openbox announces itself on the root
        window, or empty. A manager that stopped may leave the property
        behind, naming a window that is gone: only a live check window counts. */
    juce::String openboxCheckWindow()
    {
        const auto root = runProcess ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, 5000);

        if (root.exitCode != 0 || ! root.output.contains ("window id #"))
            return {};

        const auto id = root.output.fromFirstOccurrenceOf ("window id #", false, false).trim();
        const auto check = runProcess ({ "xprop", "-id", id, "_NET_WM_NAME" }, 5000);
        return check.exitCode == 0 && check.output.contains ("Openbox") ? id : juce::String();
    }
}

ScopedWindowManager::ScopedWindowManager()
{
    logFile = juce::File::createTempFile ("openbox.log");

    // A manager started while another one still holds the display (that of
    // the test before, still going) gives up at once, and a loaded machine
    // may take long to start one. So it is started only once no other
    // manager announces itself, again whenever it has ended, and is running
    // once a manager announces itself while it lives.
    const auto limitMs = (juce::uint32) (30000 * wirebank::test::timeScale);
    const auto began = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() - began < limitMs)
    {
        const auto announced = openboxCheckWindow().isNotEmpty();

        if (manager != nullptr && manager->isRunning())
        {
            if (announced)
            {
                running = true;
                return;
            }
        }
        else if (! announced)
        {
            if (manager != nullptr && ++restarts == 1)
                firstEndedLog = logFile.loadFileAsString();

            manager = std::make_unique<ChildUnderTest> (juce::StringArray { "openbox", "--sm-disable" }, logFile);

            if (! manager->isStarted())
                return;
        }

        juce::Thread::sleep (100);
    }
}

ScopedWindowManager::~ScopedWindowManager()
{
    if (manager != nullptr)
        manager->stop();

    logFile.deleteFile();
}

juce::String ScopedWindowManager::getLog() const
{
    if (manager == nullptr)
        return "openbox was not started: another window manager held the display throughout";

    if (restarts == 0)
        return logFile.loadFileAsString();

    return "openbox ended " + juce::String (restarts) + " times; the first time it wrote:\n" + firstEndedLog
         + "\nthe last start wrote:\n" + logFile.loadFileAsString();
}
