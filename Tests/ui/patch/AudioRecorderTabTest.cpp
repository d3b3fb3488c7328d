#include "engine/AudioRecorderModule.h"
#include "ui/patch/AudioRecorderTab.h"
#include "ui/patch/ModuleEditorTabs.h"
#include "ui/widgets/AudioRecorderPanel.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

// A double-click on a recorder shows its panel in an "Audio recorder" tab,
// found again by the module's index; deleting the module takes the panel
// away before its timer can read the module.
TEST (AudioRecorderTab, OneTabPerRecorderThatOutlivesItsModule)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setSize (800, 400);
    tabs.addTab ("Patch", juce::Colours::black, new juce::Component(), true);

    auto first = std::make_unique<AudioRecorderModule> (48000.0, 256, nullptr, 48000);
    first->index = 7;
    AudioRecorderModule second (48000.0, 256, nullptr, 48000);
    second.index = 8;

    ModuleEditorTabs::openRecorderTab (tabs, *first);
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames()[1], "Audio recorder");
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);

    ModuleEditorTabs::openRecorderTab (tabs, second);
    EXPECT_EQ (tabs.getNumTabs(), 3) << "another recorder gets a tab of its own";

    tabs.setCurrentTabIndex (0);
    ModuleEditorTabs::openRecorderTab (tabs, *first);
    EXPECT_EQ (tabs.getNumTabs(), 3) << "the open tab is found by the module's index";
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);

    auto* tab = dynamic_cast<AudioRecorderTab*> (tabs.getTabContentComponent (1));
    ASSERT_NE (tab, nullptr);
    ASSERT_NE (tab->getPanel(), nullptr);
    tab->getPanel()->toggleRecording();
    EXPECT_EQ (first->getTransportState(), AudioRecorderModule::recording) << "the panel drives its module";

    first.reset();
    EXPECT_EQ (tab->getPanel(), nullptr);
    wirebank::test::runMessageLoopFor (200);  // the panel's 50 ms timer would read a deleted module
    EXPECT_NE (dynamic_cast<AudioRecorderTab*> (tabs.getTabContentComponent (2))->getPanel(), nullptr);
}
