/*
 * Compares two inputs and outputs 1 or 0. The box and setMode() write an atomic mode on the
 * message thread, and process() reads it for each comparison. The item ids in the box are the case
 * numbers in process(), so they must stay equal.
 */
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
    // Clicks on the module's own area fall through to what lies behind, while the box still
    // receives its own.
    setInterceptsMouseClicks (false, true);
}

CompareModule::~CompareModule()
{
    modeBox.removeListener (this);
}

void CompareModule::setMode (int newMode)
{
    // Stored here already, since the box reports its selection only later, through
    // comboBoxChanged().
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

void CompareModule::process()
{
    if (pins.size() < 3)
        return;

    // An unconnected input reads as 0, so with both open EQUALS gives 1.
    const auto a = ControlPins::readFirst (pins[0]);
    const auto b = ControlPins::readFirst (pins[1]);
    bool result = false;

    // The mode is the atomic copy of the box's selection, so the audio thread
    // never touches the component. Comparisons with a NaN are false.
    switch (mode.load (std::memory_order_relaxed))
    {
        // Equality is exact: 1.0 against 1.001 gives 0. A mode outside 1 to 3 also gives 0.
        case 1:  result = a == b; break;
        case 2:  result = a > b; break;
        case 3:  result = a < b; break;
        default: break;
    }

    ControlPins::write (pins[2], result ? 1.0f : 0.0f);
}
