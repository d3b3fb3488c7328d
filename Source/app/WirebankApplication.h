#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FirstPluginScanWindow;
class HTTPServer;
class MainWindow;

/** The application object. initialise() sets up the log, the crash handler,
    the previous-crash check, the carried user data and plug-ins, then either
    runs the registered unit tests ("runTests"), stays without a window
    ("runUnitTests") or opens the main window, scans the standard plug-in
    folders on a first start and, 350 ms later, shows the splash screen. shutdown() takes everything down in the reverse order of use.
    Message thread only. */
class WirebankApplication final : public juce::JUCEApplication
{
public:
    static constexpr const char* applicationName = "Wirebank";
    static constexpr const char* applicationVersion = "1.0.1";

    WirebankApplication();
    ~WirebankApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Quits when the project has no unsaved changes, otherwise asks first. */
    static void requestQuit();

private:
    // The remote-control server's place in the start-up and shutdown order:
    // started after the carried data is installed, stopped before the
    // singletons it writes into (MessageBus, AudioManager) are deleted.
    void startRemoteControlServer();
    void stopRemoteControlServer();

    void deleteSingletons();

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<FirstPluginScanWindow> firstPluginScan;
    std::unique_ptr<HTTPServer> remoteControlServer;
    bool isScanWorker = false;
    bool isCommandLineAnswer = false;  // help or an unknown word: nothing was set up
};
