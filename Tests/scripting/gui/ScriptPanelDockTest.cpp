/*
 * Follows the project's pointer to the script panel while the main component creates, closes,
 * reopens and finally destroys that panel. The panel's links to its neighbours are compared first,
 * then a script is run through the project's pointer and its result read from the panel, which
 * shows that both lead to the same output. Closing relies on the dock entry looked up earlier.
 */
#include "Support/TemporaryHome.h"

#include "app/docking/DockManager.h"
#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/main/MainComponent.h"

#include <gtest/gtest.h>

using ScriptPanelDock = TemporaryHomeTest;

TEST_F (ScriptPanelDock, TheMainWindowLinksRegistersAndForgetsItsScriptPanel)
{
    juce::AudioDeviceManager devices;   // no device open

    {
        // This block ends before the last check, so the main component is already destroyed when
        // the project's pointer is read.
        MainComponent main (devices);
        auto* project = Project::getInstance();

        // The studio layout opens the script panel with the other docked panels.
        auto* panel = main.getScriptEditor();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (project->scriptEditor, panel);
        EXPECT_EQ (panel->trackNavigator, main.getTrackNavigator());
        EXPECT_EQ (panel->synthEditor, main.getPatchEditor());
        EXPECT_EQ (panel->transportDisplay, main.getTransportDisplay());

        auto* dock = main.getDockManager()->findPanel ("javascript");
        ASSERT_NE (dock, nullptr);
        const auto panels = main.getDockManager()->getNumPanels();
        main.showOrCreateJavaScriptPanel();
        EXPECT_EQ (main.getDockManager()->getNumPanels(), panels) << "the open panel is activated, not made again";
        EXPECT_EQ (main.getScriptEditor(), panel);

        // A script the project reaches runs through the registered panel.
        EXPECT_TRUE (project->scriptEditor->runScriptText ("wirebank.tracks.count()", "trigger"));
        EXPECT_EQ (panel->getOutputRuns().at (1).text, "=> 0\n");

        main.getDockManager()->closePanel (dock);
        EXPECT_EQ (project->scriptEditor, nullptr);
        EXPECT_EQ (main.getScriptEditor(), nullptr);

        // Reopening is checked through the project, because panel still refers to the closed one.
        main.showOrCreateJavaScriptPanel();
        EXPECT_NE (project->scriptEditor, nullptr);
    }

    EXPECT_EQ (Project::getInstance()->scriptEditor, nullptr) << "the main window took the registration with it";
}
