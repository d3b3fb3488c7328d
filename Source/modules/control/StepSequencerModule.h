#pragma once

#include "graph/Module.h"
#include "ui/patch/SequenceEditor.h"

#include <memory>

/** A step sequencer: its editor holds the (program-wide) grid of steps and
    plays it through the module's event output. Message thread. */
class StepSequencerModule : public Module
{
public:
    StepSequencerModule (float sampleRateToUse, int bufferSizeToUse);
    ~StepSequencerModule() override;

    /** The module's sequence editor, made on first use from its second pin
        (the event output); null while the module has fewer than two pins. */
    SequenceEditor* getSequenceEditor();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    std::unique_ptr<SequenceEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerModule)
};
