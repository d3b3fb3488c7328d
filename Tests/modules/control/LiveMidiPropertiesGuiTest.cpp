/*
 * Shows the rows of a gate, a clock and an output module in a real window, checks their layout and
 * the state they display, then edits them through their sliders and toggle button. rowsOf collects
 * the rows for the panel, and findChild digs the working control out of a row. Edits reach the
 * modules by way of the message loop, so the test runs that loop before it reads the results.
 */
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"

#include "Support/MessageLoop.h"
#include "ui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent)
    {
        // Searches depth first: a child is tested before its own descendants, and those before the
        // next sibling. The first match in that order wins; a tree without one gives null.
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                return found;
            if (auto* deeper = findChild<ComponentType> (*child))
                return deeper;
        }
        return nullptr;
    }

    juce::Array<juce::PropertyComponent*> rowsOf (Module& module)
    {
        juce::Array<juce::PropertyComponent*> rows;
        for (auto* row : *module.getProperties())
            rows.add (row);
        return rows;
    }
}

/** The three modules' rows in a property panel on the screen, edited with
    their own controls as a user does. */
TEST (LiveMidiPropertiesWindow, RowsShowTheModulesAndTheirControlsEditThem)
{
    MidiGate gate;
    MidiClock clock;
    MidiOut out;
    gate.setChannel (4);

    auto gateRows = rowsOf (gate);
    auto clockRows = rowsOf (clock);
    auto outRows = rowsOf (out);

    // The panel takes ownership of the rows it is given, so the three arrays then hold borrowed
    // pointers. Declared after the modules, it is destroyed before them.
    juce::PropertyPanel panel;
    panel.addSection ("Gate", gateRows);
    panel.addSection ("Midi Clock", clockRows);
    panel.addSection ("Midi Out", outRows);
    panel.setSize (320, 400);

    juce::DocumentWindow window ("Live MIDI properties", juce::Colours::black, 0);
    window.setContentNonOwned (&panel, true);
    window.setVisible (true);
    deliverMessages (200);

    // Every row is on the screen with room to read it.
    for (auto* row : { gateRows[0], clockRows[0], clockRows[1], clockRows[2], outRows[0], outRows[1] })
    {
        SCOPED_TRACE (row->getName());
        EXPECT_TRUE (row->isShowing());
        EXPECT_GE (row->getHeight(), 20);
        EXPECT_GE (row->getWidth(), 300);
    }

    // The rows show the module's current state.
    auto* gateSlider = findChild<juce::Slider> (*gateRows[0]);
    ASSERT_NE (gateSlider, nullptr);
    EXPECT_EQ (gateSlider->getValue(), 4.0);
    auto* tempoSlider = findChild<juce::Slider> (*clockRows[1]);
    ASSERT_NE (tempoSlider, nullptr);
    EXPECT_EQ (tempoSlider->getValue(), 120.0);
    auto* deviceBox = findChild<juce::ComboBox> (*outRows[0]);
    ASSERT_NE (deviceBox, nullptr);
    EXPECT_EQ (deviceBox->getText(), "None");

    // Edited with their controls, the modules follow.
    gateSlider->setValue (9.0, juce::sendNotificationSync);
    tempoSlider->setValue (96.5, juce::sendNotificationSync);
    auto* internal = findChild<juce::ToggleButton> (*clockRows[2]);
    ASSERT_NE (internal, nullptr);
    EXPECT_EQ (internal->getButtonText(), "Internal");
    // triggerClick posts the click instead of running it here, so the clock can be seen running
    // only after the wait below.
    internal->triggerClick();
    auto* channelSlider = findChild<juce::Slider> (*outRows[1]);
    ASSERT_NE (channelSlider, nullptr);
    channelSlider->setValue (11.0, juce::sendNotificationSync);

    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&]
    {
        return gate.getChannel() == 9 && clock.isRunning() && out.getMidiChannel() == 11;
    }, 2000));
    EXPECT_FLOAT_EQ (clock.getTempo(), 96.5f);

    saveSnapshot (window, "LiveMidiProperties");
    clock.setInternal (false);
    // The window does not own the panel, so it lets go of it before both are destroyed.
    window.clearContentComponent();
}
