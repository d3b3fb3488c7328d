#include "Support/WindowManager.h"

ScopedWindowManager::ScopedWindowManager()
{
    logFile = juce::File::createTempFile ("openbox.log");
    manager = std::make_unique<ChildUnderTest> (juce::StringArray { "openbox", "--sm-disable" }, logFile);

    if (! manager->isStarted())
        return;

    // A window manager announces itself on the root window; wait for that.
    for (int attempt = 0; attempt < 100 && manager->isRunning(); ++attempt)
    {
        const auto root = runProcess ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, 5000);

        // A manager that stopped may leave the property behind, naming a
        // window that is gone: only a live check window counts.
        if (root.exitCode == 0 && root.output.contains ("window id #"))
        {
            const auto id = root.output.fromFirstOccurrenceOf ("window id #", false, false).trim();
            const auto check = runProcess ({ "xprop", "-id", id, "_NET_WM_NAME" }, 5000);

            if (check.exitCode == 0 && check.output.contains ("Openbox"))
            {
                running = true;
                return;
            }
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
