#include "ui/main/FirstPluginScanWindow.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginManager.h"

namespace
{
    const juce::String searching ("Searching for the installed plug-ins...");
}

bool FirstPluginScanWindow::isNeeded()
{
    return FirstPluginScan::isNeeded (PluginDescriptionFolder::getFolder());
}

std::unique_ptr<FirstPluginScanWindow> FirstPluginScanWindow::start()
{
    return std::unique_ptr<FirstPluginScanWindow> (new FirstPluginScanWindow());
}

FirstPluginScanWindow::FirstPluginScanWindow()
    : scan (std::make_unique<FirstPluginScan> (PluginManager::getInstance()->getFormatManager()))
{
    juce::Logger::writeToLog ("No plug-in descriptions yet: scanning the standard plug-in folders");

    window = std::make_unique<juce::AlertWindow> ("Scanning for plug-ins...", searching, juce::MessageBoxIconType::NoIcon);
    window->addProgressBarComponent (shownProgress);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Called later, also for a window deleted while shown: only a window
    // still there was dismissed with its Cancel button.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [this, shown = juce::Component::SafePointer<juce::AlertWindow> (window.get())] (int)
        {
            if (shown != nullptr && scan != nullptr)
                scan->cancel();
        }), false);

    scan->start();
    startTimer (100);
}

FirstPluginScanWindow::~FirstPluginScanWindow()
{
    stopTimer();
    window = nullptr;

    // Quit before the scan ended: the description folder the menus made meanwhile
    // is taken away again while it is empty, so that the next start scans anew.
    if (scan != nullptr)
    {
        scan = nullptr;
        const auto folder = PluginDescriptionFolder::getFolder();

        if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();
    }
}

void FirstPluginScanWindow::timerCallback()
{
    if (scan == nullptr)
        return;

    if (scan->isFinished())
    {
        finish();
        return;
    }

    shownProgress = scan->getProgress();
    const auto file = scan->getCurrentFile();

    if (window != nullptr && file.isNotEmpty())
        window->setMessage (searching + "\n" + file);
}

void FirstPluginScanWindow::finish()
{
    stopTimer();

    const auto folder = PluginDescriptionFolder::getFolder();

    if (const auto kept = scan->keepFound (folder); kept.failed())
        juce::Logger::writeToLog ("First plug-in scan: " + kept.getErrorMessage());

    // The names were read from the folder at start-up, when it was missing.
    PluginManager::getInstance()->addNamesFromDescriptionFolder();
    scan = nullptr;

    if (window != nullptr && window->isCurrentlyModal())
        window->exitModalState (1);

    window = nullptr;
}
