#include "modules/control/CompareModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

CompareModule::CompareModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Compare");

    modeBox.addItem ("EQUALS", 1);
    modeBox.addItem ("A > B", 2);
    modeBox.addItem ("A < B ", 3);  // the trailing blank is the module's own text
    modeBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.setBounds (20, 40, getWidth() - 40, 30);
    modeBox.addListener (this);
    addAndMakeVisible (modeBox);
    setInterceptsMouseClicks (false, true);
}

CompareModule::~CompareModule()
{
    modeBox.removeListener (this);
}

void CompareModule::setMode (int newMode)
{
    mode = newMode;
    modeBox.setSelectedId (newMode, juce::sendNotificationAsync);
}

void CompareModule::comboBoxChanged (juce::ComboBox* box)
{
    mode = box->getSelectedId();
}

void CompareModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String CompareModule::getCategory()   { return "Math"; }
