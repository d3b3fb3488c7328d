#include "app/WirebankApplication.h"

#include "app/CarriedDataInstaller.h"
#include "app/CommandLineMode.h"
#include "app/CrashHandler.h"
#include "app/MainWindow.h"
#include "app/SplashScreenComponent.h"
#include "app/UnitTestMode.h"
#include "app/WirebankLogger.h"
#include "engine/ChildProcessDescriptors.h"
#include "engine/PluginInstanceRelease.h"
#include "engine/PluginScanWorker.h"
#include "engine/Mixer.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Settings.h"
#include "project/UserFolder.h"
#include "scripting/HTTPServer.h"
#include "scripting/MessageBus.h"
#include "ui/main/FirstPluginScanWindow.h"

#include <iostream>

WirebankApplication::WirebankApplication() = default;
WirebankApplication::~WirebankApplication() = default;

const juce::String WirebankApplication::getApplicationName()
{
    return applicationName;
}

const juce::String WirebankApplication::getApplicationVersion()
{
    return applicationVersion;
}

bool WirebankApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void WirebankApplication::initialise (const juce::String& commandLine)
{
    ChildProcessDescriptors::keepOwnDescriptorsFromChildren();

    // A plug-in scan worker sets up nothing else: no logger, server or window.
    if (PluginScanWorker::startIfRequested (commandLine))
    {
        isScanWorker = true;
        return;
    }

    const auto mode = parseCommandLineMode (commandLine);

    // Help and unknown words answer on the terminal and leave before anything
    // is set up: no log, no server, no second studio.
    if (mode == CommandLineMode::help || mode == CommandLineMode::unknown)
    {
        const auto usage = commandLineUsage (getApplicationName());

        if (mode == CommandLineMode::help)
        {
            std::cout << usage << std::flush;
        }
        else
        {
            std::cerr << "Unknown argument: " << commandLine.trim() << "\n" << usage << std::flush;
            setApplicationReturnValue (2);
        }

        isCommandLineAnswer = true;
        quit();
        return;
    }

    auto& logger = WirebankLogger::get();

    if (! logger.isLogFileOpen())
        logger.openLogFile (getApplicationName(), getApplicationVersion());

    juce::Logger::setCurrentLogger (&logger);

    CrashHandler::install (getApplicationName(), getApplicationVersion());

    // Unattended runs must never wait for an answer: they log the question.
    CrashHandler::checkForPreviousCrashes (mode == CommandLineMode::normal);

    juce::Logger::writeToLog ("Command line: " + commandLine);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    CarriedDataInstaller::installAll (CarriedDataInstaller::getCarriedDataRoot(), wirebank::getUserFolder(),
                                      home.getChildFile (".vst3"), home.getChildFile (".lv2"));

    startRemoteControlServer();

    switch (mode)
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
        case CommandLineMode::help:
        case CommandLineMode::unknown:
            break;
    }

    // Without a display there is no window to put anything in: say so and end,
    // rather than fail somewhere inside the window's construction. An unset
    // DISPLAY is checked before anything asks for the desktop: JUCE would then
    // open ":0.0", and so put the window on whatever server happens to run there.
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        const auto message = getApplicationName() + " needs an X display, and "
                             + (display.isEmpty() ? juce::String ("DISPLAY is not set")
                                                  : "the display \"" + display + "\" could not be opened")
                             + ".";
        std::cerr << message << std::endl;
        juce::Logger::writeToLog (message);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    Project::getInstance();
    // Without any plug-in descriptions the installed plug-ins would be
    // unknown until a scan in the plug-in manager.
    const auto firstStart = FirstPluginScanWindow::isNeeded();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    if (firstStart)
        firstPluginScan = FirstPluginScanWindow::start();

    if (Settings::getInstance().showSplashOnStartup)
        juce::Timer::callAfterDelay (350, [] { SplashScreenComponent::show(); });
}

void WirebankApplication::startRemoteControlServer()
{
    const auto& settings = Settings::getInstance();

    HTTPServer::Options options;
    options.allInterfaces = settings.remoteControlAllInterfaces;
    options.allowedOrigins = juce::StringArray::fromTokens (settings.remoteControlAllowedOrigins, " ,", {});
    options.allowedOrigins.removeEmptyStrings();

    remoteControlServer = std::make_unique<HTTPServer> (options);
}

void WirebankApplication::stopRemoteControlServer()
{
    // Closes its sockets and stops its thread within 2000 ms.
    if (remoteControlServer != nullptr)
        remoteControlServer->stop();

    remoteControlServer = nullptr;
}

void WirebankApplication::deleteSingletons()
{
    PrefabFactory::deleteInstance();
    Project::deleteInstance();

    if (auto* mixer = Mixer::getInstanceWithoutCreating())
        mixer->removeAllChangeListeners();

    Mixer::deleteInstance();

    if (auto* session = Session::getInstanceWithoutCreating())
        session->removeAllChangeListeners();

    Session::deleteInstance();

    // Plug-in instances whose editors closed with the window went last.
    PluginInstanceRelease::releaseAll();
    MessageBus::deleteInstance();
    AudioManager::deleteInstance();
}

void WirebankApplication::shutdown()
{
    if (isScanWorker || isCommandLineAnswer)
        return;

    // Only the window makes the project's look the default one. Without a
    // window the desktop is left alone: asking for it opens a display, ":0.0"
    // when DISPLAY is unset.
    if (mainWindow != nullptr)
    {
        mainWindow->setLookAndFeel (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // A first scan still under way ends its worker and keeps nothing; the
    // next start scans again (see ~FirstPluginScanWindow).
    firstPluginScan = nullptr;
    mainWindow = nullptr;

    // The server writes into the message bus, so it stops before the
    // singletons go.
    stopRemoteControlServer();
    deleteSingletons();

    auto& logger = WirebankLogger::get();

    if (juce::Logger::getCurrentLogger() == &logger)
        juce::Logger::setCurrentLogger (nullptr);

    logger.closeLogFile();
}

void WirebankApplication::requestQuit()
{
    auto* project = Project::getInstance();

    if (project == nullptr || ! project->dirty)
    {
        quit();
        return;
    }

   #if JUCE_MODAL_LOOPS_PERMITTED
    if (juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Hey!",
                                            "You have unsaved resources, wanna exit anyway?", "OK", "Cancel"))
        quit();
   #endif
}

void WirebankApplication::systemRequestedQuit()
{
    requestQuit();
}

void WirebankApplication::anotherInstanceStarted (const juce::String&)
{
}
