#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The application object: decides from the command line whether this process
    runs the registered unit tests or opens the main window. Message thread only. */
class WirebankApplication final : public juce::JUCEApplication
{
public:
    WirebankApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};
