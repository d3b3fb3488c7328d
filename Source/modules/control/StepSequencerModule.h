#pragma once

#include "graph/Module.h"
#include "modules/control/SerialisedCommands.h"
#include "ui/patch/SequenceEditor.h"

#include <atomic>
#include <memory>

/** A step sequencer: its editor holds the (program-wide) grid of steps and
    plays it through the module's event output. Clock, start and stop events
    drive it and gate events enter notes. Events arrive on the clock's timer
    thread, the message thread or the audio thread; they are handled one at a
    time in arrival order, by whichever sender finds the sequencer free, so no
    sender waits and start, stop and ticks never interleave. */
class StepSequencerModule : public Module
{
public:
    StepSequencerModule (float sampleRateToUse, int bufferSizeToUse);
    ~StepSequencerModule() override;

    /** The module's sequence editor, made on first use from its second pin
        (the event output); null while the module has fewer than two pins. */
    SequenceEditor* getSequenceEditor();

    /** Gate on: enters its note (velocity 127) into the selected cell. Clock:
        hands the tempo over, realigns the running sequence at the first tick
        after a start, then ticks. Start and stop run and stop the editor.
        Frees the event; other kinds are ignored. Any thread. */
    void eventReceived (Event* event) override;

    void process() override {}
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    bool isSynced() const noexcept { return synced.load(); }

    std::atomic<float> tempo { 120.0f };

private:
    struct Command
    {
        int type = 0;
        int note = 0;
    };

    void run (const Command& command);

    std::atomic<bool> synced { false };
    std::atomic<SequenceEditor*> playing { nullptr };
    SerialisedCommands<Command, 256> commands;
    std::unique_ptr<SequenceEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerModule)
};
