#include "ui/main/MainComponent.h"

#include "app/QuickstartComponent.h"
#include "engine/Mixer.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"

#include "Support/TemporaryHome.h"
#include "ui/GuiTestSupport.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

namespace
{
    juce::DialogWindow* findDialog (const juce::String& title)
    {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (window->getName() == title)
                    return window;

        return nullptr;
    }

    /** The main window on a device manager with no device, in a temporary home. */
    class AutoArrangePlacement : public TemporaryHomeTest {};
}

// The auto-arrange dialog opens over the main window wherever that stands,
// not over whichever window happens to be active, nor in the middle of the screen.
TEST_F (AutoArrangePlacement, TheAutoArrangeDialogOpensCentredOnTheMainWindow)
{
    QuickstartComponent::setShowOnStartup (false);

    if (auto* project = Project::getInstance())
    {
        project->untitled = true;
        project->file = juce::File();
    }

    juce::AudioDeviceManager devices;
    auto main = std::make_unique<MainComponent> (devices);
    auto window = std::make_unique<juce::DocumentWindow> ("Wirebank test", juce::Colours::black, 0);
    window->setContentNonOwned (main.get(), false);
    window->setBounds (20, 30, 900, 640);   // far from the middle of the 1920 x 1080 screen
    window->setVisible (true);
    deliverMessages (100);

    main->openTrackView();
    auto* navigator = main->getTrackNavigator();
    ASSERT_NE (navigator, nullptr);
    navigator->setLoop (true, 0, 2 * 44100);

    // Another of the application's windows (a floating panel, a plug-in's
    // editor) is the active one when the command arrives.
    juce::DocumentWindow floating ("Floating panel", juce::Colours::grey, 0);
    floating.setBounds (1300, 600, 500, 400);
    floating.setVisible (true);
    floating.toFront (true);

    for (int waited = 0; waited < 3000 * wirebank::test::timeScale && ! floating.getPeer()->isFocused(); waited += 20)
        deliverMessages (20);

    main->showAutoArrangeDialog();
    deliverMessages (100);

    auto* dialog = findDialog ("Auto Arrange");
    ASSERT_NE (dialog, nullptr);

    const auto mainCentre = main->getScreenBounds().getCentre();
    const auto dialogCentre = dialog->getScreenBounds().getCentre();
    EXPECT_NEAR (dialogCentre.x, mainCentre.x, 30) << dialog->getScreenBounds().toString();
    EXPECT_NEAR (dialogCentre.y, mainCentre.y, 30) << dialog->getScreenBounds().toString();

    dialog->exitModalState (0);
    deliverMessages (100);
    window = nullptr;
    main = nullptr;
    Mixer::getInstance()->clearChannels();

    if (auto* project = Project::getInstance())
        project->getUndoManager()->clearUndoHistory();
}
