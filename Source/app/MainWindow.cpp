#include "app/MainWindow.h"

#include "engine/AudioDeviceOpener.h"
#include "ui/main/MainComponent.h"

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff1e1e1e), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);

    const auto deviceType = AudioDeviceOpener::open (deviceManager, 2, 2);

    if (deviceType.isEmpty())
        juce::Logger::writeToLog ("No audio device could be opened: Wirebank runs without sound.");
    else
        juce::Logger::writeToLog ("Audio device opened: " + deviceType + " / "
                                  + deviceManager.getCurrentAudioDevice()->getName());

    setContentOwned (new MainComponent (deviceManager), true);

    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

MainWindow::~MainWindow()
{
    clearContentComponent();
    deviceManager.closeAudioDevice();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
