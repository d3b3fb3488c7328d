#include "app/MainWindow.h"

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff1e1e1e), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);

    auto content = std::make_unique<juce::Component>();
    content->setSize (1280, 800);
    setContentOwned (content.release(), true);

    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
