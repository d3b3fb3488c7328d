#include "modules/control/StepSequencerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

StepSequencerModule::StepSequencerModule (float sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Step Sequencer");
}

// The editor refers to a pin that Module's destructor deletes afterwards.
StepSequencerModule::~StepSequencerModule() = default;

SequenceEditor* StepSequencerModule::getSequenceEditor()
{
    if (editor == nullptr)
        if (auto* output = ControlPins::at (*this, 1))
            editor = std::make_unique<SequenceEditor> (output);

    return editor.get();
}

void StepSequencerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "", true },
                               { Terminal::OUT, Terminal::EVENT, "G" } });
}

void StepSequencerModule::eventReceived (Event* event)   { delete event; }

juce::String StepSequencerModule::getCategory()   { return "MIDI"; }
