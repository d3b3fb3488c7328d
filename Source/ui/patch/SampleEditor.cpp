/*
 * Shows a sampler's selected slot and lets notes and dropped files change it. Screen keys and MIDI
 * input both go through keyboardState, whose listener callback handleNoteOn leads to selectNote,
 * directly on the message thread or else through pendingMidiNote and an async update. Loading is
 * left to the properties panel, after which the waveform is pointed at the slot's buffer.
 */
#include "ui/patch/SampleEditor.h"

#include "modules/sound/SamplerModule.h"
#include "project/AudioManager.h"

namespace
{
constexpr int lowestSelectingNote = 8;
}

// owner must not be null: the initialisers already read its buffer size and sample rate.
SampleEditor::SampleEditor (SamplerModule* owner)
    : waveform (owner->bufferSize, (float) owner->sampleRate),
      propertiesPanel (owner),
      module (owner)
{
    addAndMakeVisible (keyboard);
    addAndMakeVisible (waveform);
    addAndMakeVisible (propertiesPanel);
    setSize (500, 400);

    if (auto* slot = module->getSlot (module->getSelectedSlot()); slot != nullptr && slot->length > 0)
        waveform.setSampleBuffer (&slot->getSampleBuffer());

    keyboardState.addListener (this);

    if (auto* devices = AudioManager::getInstance()->getDeviceManager())
    {
        for (const auto& input : juce::MidiInput::getAvailableDevices())
        {
            if (devices->isMidiInputDeviceEnabled (input.identifier))
            {
                devices->addMidiInputDeviceCallback (input.identifier, this);
                // Remembered so that the destructor unregisters exactly these inputs, even if the
                // enabled ones have changed since.
                registeredInputs.add (input.identifier);
            }
        }
    }

    propertiesPanel.setModule (module, &waveform);
}

SampleEditor::~SampleEditor()
{
    // Sources go first: once the inputs and the keyboard no longer call in, nothing can trigger
    // another update after the cancel.
    if (auto* devices = AudioManager::getInstance()->getDeviceManager())
        for (const auto& identifier : registeredInputs)
            devices->removeMidiInputDeviceCallback (identifier, this);

    keyboardState.removeListener (this);
    cancelPendingUpdate();
}

juce::Result SampleEditor::loadFile (const juce::File& file)
{
    auto result = propertiesPanel.loadChosenFile (file);
    if (result.wasOk())
        showSelectedSlot();
    return result;
}

void SampleEditor::selectNote (int note)
{
    if (note < lowestSelectingNote || note > 127)
        return;

    module->selectSample (note);
    showSelectedSlot();
}

void SampleEditor::showSelectedSlot()
{
    auto* slot = module->getSlot (module->getSelectedSlot());
    // An empty slot passes null, so the view does not keep the buffer of the slot shown before.
    waveform.setSampleBuffer (slot != nullptr && slot->length > 0 ? &slot->getSampleBuffer() : nullptr);
}

void SampleEditor::itemDropped (const SourceDetails& details)
{
    dropDescription (details.description.toString());
}

void SampleEditor::dropDescription (const juce::String& text)
{
    juce::Logger::writeToLog (text);

    // The absolute path test comes first because juce::File expects a full path. The result can be
    // ignored: the panel reports a failed load itself.
    if (text.isNotEmpty() && juce::File::isAbsolutePath (text) && juce::File (text).exists())
        loadFile (juce::File (text));

    module->selectSample (module->getSelectedSlot());
    propertiesPanel.updateValues();
    waveform.repaint();
}

void SampleEditor::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    if (midiNoteNumber < lowestSelectingNote)
        return;

    // Live input reaches here on the MIDI thread: the waveform view belongs to
    // the message thread, so the selection is carried out there.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        selectNote (midiNoteNumber);
        return;
    }

    // Stored before the trigger so that the update finds it. There is one place only: if 40 and 41
    // arrive before the message thread runs, just 41 is selected.
    pendingMidiNote = midiNoteNumber;
    triggerAsyncUpdate();
}

void SampleEditor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const float velocity = (float) message.getVelocity() / 127.0f;

    // JUCE counts a note-on with velocity 0 as a note-off, so it takes the second branch.
    if (message.isNoteOn())
        keyboardState.noteOn (message.getChannel(), message.getNoteNumber(), velocity);
    else if (message.isNoteOff())
        keyboardState.noteOff (message.getChannel(), message.getNoteNumber(), velocity);
}

void SampleEditor::handleAsyncUpdate()
{
    // Reading and clearing in one step keeps a note that arrives meanwhile for the next update.
    const int note = pendingMidiNote.exchange (-1);
    if (note >= 0)
        selectNote (note);
}

void SampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);
}

void SampleEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 500 by 400 the waveform and the panel get 160 each and the keyboard the last 80, from y
    // 320.
    const int band = juce::roundToInt (0.4 * h);

    waveform.setBounds (0, 0, w, band);
    propertiesPanel.setBounds (0, band, w, band);
    keyboard.setBounds (0, juce::roundToInt (0.8 * h), w, juce::roundToInt (0.2 * h));
}
