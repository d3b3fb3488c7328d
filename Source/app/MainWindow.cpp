/*
 * Sets up the window in a fixed order: look-and-feel, audio device, stacking, content, then size.
 * Teardown unregisters the window, removes the content and closes the device last. Showing the
 * window is posted to the message loop, and the close button asks the application to quit instead
 * of deleting the window here.
 */
#include "app/MainWindow.h"

#include "app/WirebankApplication.h"
#include "engine/AudioDeviceOpener.h"
#include "project/Project.h"
#include "ui/main/MainComponent.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/WindowStacking.h"

namespace
{
    juce::LookAndFeel* projectLookAndFeel()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->lookAndFeel : nullptr;
    }

    // The fixed dark colour covers both a missing project and a project without a look-and-feel.
    juce::Colour backgroundOf (juce::LookAndFeel* lookAndFeel)
    {
        return lookAndFeel != nullptr ? lookAndFeel->findColour (juce::ResizableWindow::backgroundColourId)
                                      : juce::Colour (0xff0e0f13);
    }
}

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, backgroundOf (projectLookAndFeel()), juce::DocumentWindow::allButtons)
{
    if (auto* projectLook = projectLookAndFeel())
        juce::LookAndFeel::setDefaultLookAndFeel (projectLook);

    setUsingNativeTitleBar (false);

    const auto deviceType = AudioDeviceOpener::open (deviceManager, 2, 2);

    // An empty result is not fatal: it is logged and the window is built all the same.
    if (deviceType.isEmpty())
        juce::Logger::writeToLog ("No audio device could be opened: Wirebank runs without sound.");
    else
        juce::Logger::writeToLog ("Audio device opened: " + deviceType + " / "
                                  + deviceManager.getCurrentAudioDevice()->getName());

    // Dialogs and plug-in editors stay above this window.
    WindowStacking::setMainWindow (this);

    // The true argument fits the window to the content's size, which is the size kept below when
    // no primary display is found.
    setContentOwned (new MainComponent (deviceManager), true);
    setResizable (true, true);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        centreWithSize (display->userArea.getWidth(), display->userArea.getHeight());
    else
        centreWithSize (getWidth(), getHeight());

    // Shown once the message loop runs, after start-up has finished.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainWindow> (this)]
    {
        // The pointer turns null if the window is deleted before this message is delivered.
        if (safeThis != nullptr)
        {
            safeThis->setMinimised (false);
            safeThis->setVisible (true);
            safeThis->toFront (true);
        }
    });
}

MainWindow::~MainWindow()
{
    WindowStacking::setMainWindow (nullptr);
    // The content plays through the device manager, so it has to go before the device is closed.
    clearContentComponent();
    deviceManager.closeAudioDevice();
}

void MainWindow::closeButtonPressed()
{
    WirebankApplication::requestQuit();
}
