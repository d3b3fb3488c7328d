/*
 * Turns incoming events into small commands and runs them one at a time on the sequence editor.
 * The editor is built once the pins exist, because it plays through the second one. Event threads
 * reach it only through the atomic pointer playing and never create it.
 */
#include "modules/control/StepSequencerModule.h"

#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

StepSequencerModule::StepSequencerModule (float sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Step Sequencer");
}

// The editor refers to a pin that Module's destructor deletes afterwards.
StepSequencerModule::~StepSequencerModule()
{
    // Members are destroyed after this body, the editor first. With the pointer cleared, a command
    // starting from here on returns at the null check in run().
    playing = nullptr;
}

SequenceEditor* StepSequencerModule::getSequenceEditor()
{
    if (editor == nullptr)
        if (auto* output = ControlPins::at (*this, 1))
        {
            editor = std::make_unique<SequenceEditor> (output);
            playing = editor.get();
        }

    return editor.get();
}

void StepSequencerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "", true },
                               { Terminal::OUT, Terminal::EVENT, "G" } });
    // Must follow the adding of the pins: with fewer than two, no editor is made and run() ignores
    // its commands.
    getSequenceEditor();
}

void StepSequencerModule::eventReceived (Event* event)
{
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr)
        return;

    const auto type = owned->type;
    const auto isNoteEntry = type == Event::GATE && owned->value > 0;

    if (! isNoteEntry && type != Event::CLOCK && type != Event::START && type != Event::STOP)
        return;

    // The fields are copied because the event is freed on return, while another thread may run the
    // command later. The mask keeps the note within 0...127, so 130 becomes 2.
    commands.post ({ type, owned->note & 0x7f }, [this] (const Command& c) { run (c); });
}

void StepSequencerModule::run (const Command& command)
{
    auto* sequence = playing.load();

    if (sequence == nullptr)
        return;

    switch (command.type)
    {
        case Event::GATE:
            sequence->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, command.note, (juce::uint8) 127));
            break;

        case Event::CLOCK:
            sequence->tempo = tempo.load();

            // Stopping and starting again happens once per run, before the tick. Only a stop
            // clears synced, so a second start without one does not realign the sequence.
            if (! synced.load() && sequence->isRunning())
            {
                synced = true;
                sequence->setRunning (false);
                sequence->setRunning (true);
            }

            sequence->triggerNextStep();
            break;

        case Event::START:
            sequence->setRunning (true);
            break;

        case Event::STOP:
            sequence->setRunning (false);
            synced = false;
            break;

        default:
            break;
    }
}

void StepSequencerModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

juce::String StepSequencerModule::getCategory()   { return "MIDI"; }
