#include "app/WirebankApplication.h"

#include "app/CommandLineMode.h"
#include "app/MainWindow.h"
#include "app/UnitTestMode.h"
#include "engine/PluginScanWorker.h"

const juce::String WirebankApplication::getApplicationName()
{
    return "Wirebank";
}

const juce::String WirebankApplication::getApplicationVersion()
{
    return WIREBANK_VERSION_STRING;
}

bool WirebankApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void WirebankApplication::initialise (const juce::String& commandLine)
{
    // A plug-in scan worker sets up nothing else: no logger, server or window.
    if (PluginScanWorker::startIfRequested (commandLine))
        return;

    switch (parseCommandLineMode (commandLine))
    {
        case CommandLineMode::runTests:
        {
            // Runs synchronously on the message thread and leaves before any
            // window exists; the exit status is what CI reads.
            const auto failures = runRegisteredUnitTests (juce::UnitTest::getAllTests());
            setApplicationReturnValue (failures == 0 ? 0 : 1);
            quit();
            return;
        }

        case CommandLineMode::runUnitTests:
            return;

        case CommandLineMode::normal:
            break;
    }

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void WirebankApplication::shutdown()
{
    mainWindow = nullptr;
}

void WirebankApplication::systemRequestedQuit()
{
    quit();
}

void WirebankApplication::anotherInstanceStarted (const juce::String&)
{
}
