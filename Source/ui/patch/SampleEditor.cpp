#include "ui/patch/SampleEditor.h"

#include "modules/sound/SamplerModule.h"
#include "project/AudioManager.h"

namespace
{
constexpr int lowestSelectingNote = 8;
}

SampleEditor::SampleEditor (SamplerModule* owner)
    : module (owner),
      waveform (owner->bufferSize, (float) owner->sampleRate),
      propertiesPanel (owner)
{
    addAndMakeVisible (keyboard);
    addAndMakeVisible (waveform);
    addAndMakeVisible (propertiesPanel);
    keyboardState.addListener (this);
    propertiesPanel.onFileChosen = [this] (const juce::File& file) { loadFile (file); };

    if (auto* devices = AudioManager::getInstance()->getDeviceManager())
    {
        for (const auto& input : juce::MidiInput::getAvailableDevices())
        {
            if (devices->isMidiInputDeviceEnabled (input.identifier))
            {
                devices->addMidiInputDeviceCallback (input.identifier, this);
                registeredInputs.add (input.identifier);
            }
        }
    }

    setSize (500, 400);
}

SampleEditor::~SampleEditor()
{
    if (auto* devices = AudioManager::getInstance()->getDeviceManager())
        for (const auto& identifier : registeredInputs)
            devices->removeMidiInputDeviceCallback (identifier, this);

    keyboardState.removeListener (this);
    cancelPendingUpdate();
}

juce::Result SampleEditor::loadFile (const juce::File& file)
{
    const int slotNumber = module->getSelectedSlot();
    auto* slot = module->getSlot (slotNumber);
    if (slot == nullptr)
        return juce::Result::fail ("No sample slot selected");

    try
    {
        slot->loadSample (file);
    }
    catch (const std::exception& e)
    {
        propertiesPanel.showStatus (e.what());
        return juce::Result::fail (e.what());
    }

    module->samplePaths[(size_t) slotNumber] = file.getFullPathName();
    module->showSelectedWaveform();
    showSelectedSlot();
    propertiesPanel.showStatus (file.getFileName());
    return juce::Result::ok();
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
    waveform.setSampleBuffer (slot != nullptr && slot->length > 0 ? &slot->getSampleBuffer() : nullptr);
}

void SampleEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        loadFile (juce::File (files[0]));
}

void SampleEditor::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    selectNote (midiNoteNumber);
}

void SampleEditor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // MIDI thread: only note the key; the slot is selected on the message thread.
    if (message.isNoteOn() && message.getVelocity() > 0 && message.getNoteNumber() >= lowestSelectingNote)
    {
        pendingMidiNote = message.getNoteNumber();
        triggerAsyncUpdate();
    }
}

void SampleEditor::handleAsyncUpdate()
{
    const int note = pendingMidiNote.exchange (-1);
    if (note >= 0)
        selectNote (note);
}

void SampleEditor::resized()
{
    auto area = getLocalBounds();
    keyboard.setBounds (area.removeFromBottom (80));
    waveform.setBounds (area.removeFromTop (200));
    propertiesPanel.setBounds (area);
}
