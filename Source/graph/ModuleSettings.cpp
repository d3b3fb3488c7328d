/*
 * Moves class-specific settings between live modules and the attributes of their ValueTree
 * element, picking the fields by dynamic_cast. Saving is split over write() and writeAfterPins();
 * loading over readWhileLoading(), configure() and readAfterChildren(), because anything that adds
 * pins has to be in place before stored pin numbers are given out. An absent attribute reads as
 * empty text, and so as 0 or off, unless a hasProperty() check leaves the module's own setting
 * alone. The step grid is shared by the whole class: two sequencers save the same cells, and the
 * last valid block loaded is the one that stays.
 */
#include "graph/ModuleSettings.h"

#include "engine/AudioIn.h"
#include "engine/MixerModule.h"
#include "engine/PluginModule.h"
#include "engine/StereoMixerModule.h"
#include "engine/TerminalModule.h"
#include "engine/VolumeAdjustable.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "modules/control/BinaryCounterModule.h"
#include "modules/control/CompareModule.h"
#include "modules/control/Constant.h"
#include "modules/control/ImageModule.h"
#include "modules/control/KeyboardModule.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "modules/control/PadModule.h"
#include "modules/control/PublisherModule.h"
#include "modules/control/RadioGroupModule.h"
#include "modules/control/SequentialSwitchModule.h"
#include "modules/control/SubscriberModule.h"
#include "modules/control/TriggerScriptModule.h"
#include "modules/control/Knob.h"
#include "modules/control/LabelModule.h"
#include "modules/control/StepSequencerModule.h"
#include "modules/sound/ADSRModule.h"
#include "modules/sound/FeedbackModule.h"
#include "modules/sound/Monophonic.h"
#include "modules/sound/SamplerModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/SuperSawModule.h"
#include "modules/sound/dsp/Sampler.h"
#include "NumberText.h"

#include <stdexcept>

namespace
{
    // Readers in the file's number forms: ints as atoi, doubles with JUCE's
    // decimal reader, flags as an int above 0; an absent attribute reads as "".
    double doubleOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        const auto value = NumberText::toDouble (e.getProperty (name).toString());
        // A value that reads as NaN or infinity becomes 0 here. jlimit() works by comparisons,
        // which are false for NaN, so a later range limit would let it through to the module.
        return std::isfinite (value) ? value : 0.0;
    }

    bool flagOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        // Anything from 1 upward is on. Negative numbers are off, and so is the word "true", which
        // has no leading digits and reads as 0.
        return ModuleUtils::intOf (e, name) > 0;
    }

    /** The step grid as bytes: width, height, then per cell (columns outer,
        rows inner) active flag, note and velocity. */
    juce::String encodeGrid()
    {
        juce::MemoryOutputStream bytes;
        // Each size is loaded once into a local, so the header bytes and the loops agree even if
        // the grid is resized meanwhile. A 16 x 4 grid gives 2 + 3 * 64 = 194 bytes before Base64.
        const auto width = juce::jlimit (1, SequenceEditor::maxColumns, SequenceEditor::gridWidth.load());
        const auto height = juce::jlimit (1, SequenceEditor::maxRows, SequenceEditor::gridHeight.load());
        bytes.writeByte ((char) width);
        bytes.writeByte ((char) height);

        for (int column = 0; column < width; ++column)
            for (int row = 0; row < height; ++row)
            {
                const auto& cell = SequenceEditor::grid[(size_t) column][(size_t) row];
                bytes.writeByte (cell.active ? 1 : 0);
                // One byte is kept for the note and one for the velocity. Values from 0 to 255
                // survive, while a larger one wraps: 300 would come back as 44.
                bytes.writeByte ((char) (cell.note.load() & 0xff));
                bytes.writeByte ((char) (cell.velocity.load() & 0xff));
            }

        return juce::Base64::toBase64 (bytes.getData(), bytes.getDataSize());
    }

    /** Fills the class-wide grid from a stored block. A block that is not
        Base64, names a size outside 1...32 x 1...6 or is shorter than its size
        says is refused as a whole and the grid stays as it is. */
    void decodeGrid (StepSequencerModule& sequencer, const juce::String& config)
    {
        juce::MemoryOutputStream decoded;

        // The size test also covers a missing config, which decodes to no bytes at all, so the two
        // header bytes are read only when they exist.
        if (! juce::Base64::convertFromBase64 (decoded, config) || decoded.getDataSize() < 2)
        {
            juce::Logger::writeToLog ("Step sequencer: grid not restored (config is not valid Base64)");
            return;
        }

        auto* bytes = static_cast<const juce::uint8*> (decoded.getData());
        const int width = bytes[0], height = bytes[1];

        // The size is checked before any cell is touched, because it bounds both the indexes into
        // the grid and the reads from the block. A 32 x 6 block needs 2 + 3 * 192 = 578 bytes;
        // bytes beyond the needed length are ignored.
        if (width < 1 || width > SequenceEditor::maxColumns || height < 1 || height > SequenceEditor::maxRows
            || decoded.getDataSize() < (size_t) (2 + 3 * width * height))
        {
            juce::Logger::writeToLog ("Step sequencer: grid not restored (size " + juce::String (width) + " x "
                                      + juce::String (height) + " outside 1...32 x 1...6 or block too short)");
            return;
        }

        sequencer.getSequenceEditor();
        auto* cellBytes = bytes + 2;

        for (int column = 0; column < width; ++column)
            for (int row = 0; row < height; ++row, cellBytes += 3)
            {
                // The order must match encodeGrid(): columns outside, rows inside, three bytes per
                // cell. This loop leaves cells beyond the stored size as they are.
                auto& cell = SequenceEditor::grid[(size_t) column][(size_t) row];
                cell.active = cellBytes[0] != 0;
                cell.note = cellBytes[1];
                cell.velocity = cellBytes[2];
            }

        // The size follows the cells, so when the grid grows, its added columns and rows already
        // hold the loaded notes.
        SequenceEditor::setGridHeight (height);
        SequenceEditor::setGridWidth (width);

        if (auto* editor = sequencer.getSequenceEditor())
            editor->repaint();
    }

    // Appends one "sample" child for each slot that has audio. Empty slots leave no entry, so an
    // entry's position among the children says nothing about its slot; the "note" attribute does.
    void writeSamples (SamplerModule& sampler, juce::ValueTree& element)
    {
        for (int slot = 0; slot < SamplerModule::numSlots; ++slot)
        {
            auto* sample = sampler.getSlot (slot);

            if (sample == nullptr || sample->length.load() <= 0)
                continue;

            juce::ValueTree entry ("sample");
            entry.setProperty ("sampleStart", ModuleUtils::indexVar (sample->start.load()), nullptr);
            entry.setProperty ("sampleEnd", ModuleUtils::indexVar (sample->end.load()), nullptr);
            // The length is written but not read back: readSample() takes it from the audio it
            // loads, which may have changed since the patch was saved.
            entry.setProperty ("sampleLength", ModuleUtils::indexVar (sample->length.load()), nullptr);
            entry.setProperty ("loop", sample->loop.load() ? 1 : 0, nullptr);
            entry.setProperty ("samplePath", sampler.samplePaths[(size_t) slot], nullptr);
            // Notes in the file count from 1 and slots from 0, so slot 59 is stored as 60 and
            // readSample() subtracts the 1 again.
            entry.setProperty ("note", slot + 1, nullptr);
            element.appendChild (entry, nullptr);
        }
    }

    // Restores one slot in stages: the path, then the audio, then the start, end and loop
    // settings, which need the loaded length. Each early return leaves the later stages undone,
    // and the loader goes on with the next entry.
    void readSample (SamplerModule& sampler, const juce::ValueTree& entry)
    {
        const auto note = ModuleUtils::intOf (entry, "note");

        // The slot number indexes 128 slots: a note outside 1 ... 128 (or none)
        // names no slot and is skipped.
        if (note < 1 || note > SamplerModule::numSlots)
        {
            juce::Logger::writeToLog ("Sampler: skipping sample with note " + entry.getProperty ("note").toString()
                                      + " outside 1 ... 128");
            return;
        }

        const auto slot = note - 1;
        const auto path = entry.getProperty ("samplePath").toString();
        // The path is recorded ahead of the checks, so the slot still names its file when that
        // file is missing on this machine.
        sampler.samplePaths[(size_t) slot] = path;

        // juce::File expects an absolute path. A relative one would depend on the working
        // directory of the running program, so it is not loaded.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return;

        const juce::File file (path);

        if (! file.existsAsFile())
            return;

        sampler.samplePaths[(size_t) slot] = file.getFullPathName();
        // The slot has to be selected before showSelectedWaveform() below, which takes no slot
        // number. After several entries, the last one that got this far stays selected.
        sampler.selectSample (slot);
        auto* sample = sampler.getSlot (slot);

        if (sample == nullptr)
            return;

        // A file that cannot be read costs only its own slot: the std::exception is logged here
        // and does not stop the rest of the patch from loading.
        try
        {
            sample->loadSample (file);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("Sampler: could not load " + file.getFullPathName() + ": " + e.what());
            return;
        }

        sampler.showSelectedWaveform();
        sampler.repaint();

        // Start and end are limited to the length actually loaded, since the file may have been
        // replaced by a shorter one. With 48000 samples loaded, a stored end of 96000 becomes
        // 48000 and a negative start becomes 0.
        const auto length = sample->length.load();
        const auto start = juce::jlimit ((juce::int64) 0, length, ModuleUtils::parseInt64 (entry.getProperty ("sampleStart").toString()));
        const auto end = juce::jlimit ((juce::int64) 0, length, ModuleUtils::parseInt64 (entry.getProperty ("sampleEnd").toString()));
        sample->start = start;
        // The play position is moved along with the start, so it does not stay where loading left
        // it.
        sample->position = start;
        sample->end = end;
        sample->loop = flagOf (entry, "loop");
    }
}

// Fills the element from the module's current state, without undo (the nullptr arguments). The
// chains are independent of each other: a module caught by the first can still add its mono flag,
// volume or channel count further down. A new setting needs its counterpart in one of the reading
// methods, under the same attribute name.
void ModuleSettings::write (Module& module, juce::ValueTree& e)
{
    // Class entries in the file's order; a module matches at most one.
    if (auto* knob = dynamic_cast<Knob*> (&module))
    {
        e.setProperty ("minvalue", (double) knob->minimum, nullptr);
        e.setProperty ("maxvalue", (double) knob->maximum, nullptr);
        e.setProperty ("stepsize", (double) knob->stepSize, nullptr);
        e.setProperty ("value", (double) knob->value.load(), nullptr);
        e.setProperty ("isController", knob->isController.load() ? 1 : 0, nullptr);
        e.setProperty ("controllerNum", knob->controllerNumber, nullptr);
    }
    else if (auto* adsr = dynamic_cast<ADSRModule*> (&module))
    {
        e.setProperty ("attack", (double) adsr->attack, nullptr);
        e.setProperty ("decay", (double) adsr->decay, nullptr);
        e.setProperty ("sustain", (double) adsr->sustain, nullptr);
        e.setProperty ("release", (double) adsr->release, nullptr);
        e.setProperty ("mono", adsr->isMono() ? 1 : 0, nullptr);
    }
    else if (auto* constant = dynamic_cast<Constant*> (&module))
    {
        e.setProperty ("value", (double) constant->valueValue.getValue(), nullptr);
    }
    else if (auto* compare = dynamic_cast<CompareModule*> (&module))
    {
        e.setProperty ("mode", compare->mode.load(), nullptr);
    }
    else if (auto* gate = dynamic_cast<MidiGate*> (&module))
    {
        e.setProperty ("channel", (int) gate->channelValue.getValue(), nullptr);
    }
    else if (auto* script = dynamic_cast<TriggerScriptModule*> (&module))
    {
        e.setProperty ("macroPath", script->macroValue.getValue().toString(), nullptr);
    }
    else if (auto* sampler = dynamic_cast<SamplerModule*> (&module))
    {
        writeSamples (*sampler, e);
    }
    else if (auto* terminal = dynamic_cast<TerminalModule*> (&module))
    {
        e.setProperty ("type", (int) terminal->getType(), nullptr);
    }
    else if (auto* pad = dynamic_cast<PadModule*> (&module))
    {
        e.setProperty ("channel", pad->getChannel(), nullptr);
        e.setProperty ("note", pad->getNote(), nullptr);
        e.setProperty ("hold", pad->getHold() ? 1 : 0, nullptr);
    }
    else if (auto* plugin = dynamic_cast<PluginModule*> (&module))
    {
        // The running plugin may have changed its program since the number was last stored, so it
        // is asked again. Without an instance the remembered number is written back, and a patch
        // saved while its plugin is unavailable keeps it.
        if (plugin->instance != nullptr)
            plugin->currentProgram = plugin->instance->getCurrentProgram();

        e.setProperty ("plugin", plugin->getPluginName(), nullptr);
        e.setProperty ("currentProgram", plugin->currentProgram, nullptr);
        e.setProperty ("state", plugin->getPluginState(), nullptr);
    }
    else if (auto* sequencer = dynamic_cast<StepSequencerModule*> (&module))
    {
        e.setProperty ("config", encodeGrid(), nullptr);

        // The gate time is stored as a whole percentage and rounded, not truncated: 0.29 times 100
        // comes out just under 29 in floating point and would otherwise be saved as 28. Without an
        // editor the attribute is left out, and configure() then does not touch the gate time.
        if (auto* editor = sequencer->getSequenceEditor())
            e.setProperty ("gateTime", (int) std::nearbyint (editor->getGateTime() * 100.0), nullptr);
    }
    else if (auto* image = dynamic_cast<ImageModule*> (&module))
    {
        e.setProperty ("imagePath", image->pathValue.getValue().toString(), nullptr);
        e.setProperty ("width", image->getWidth(), nullptr);
        e.setProperty ("height", image->getHeight(), nullptr);
    }
    else if (auto* keyboard = dynamic_cast<KeyboardModule*> (&module))
    {
        e.setProperty ("channel", (int) keyboard->channelValue.getValue(), nullptr);
        e.setProperty ("width", keyboard->getWidth(), nullptr);
        e.setProperty ("height", keyboard->getHeight(), nullptr);
    }
    else if (auto* radio = dynamic_cast<RadioGroupModule*> (&module))
    {
        e.setProperty ("numButtons", radio->getNumButtons(), nullptr);
        e.setProperty ("selection", radio->getSelection(), nullptr);
        e.setProperty ("labels", radio->labelsCsv(), nullptr);
        e.setProperty ("values", radio->valuesCsv(), nullptr);
    }

    if (auto* mono = dynamic_cast<Monophonic*> (&module))
        e.setProperty ("mono", mono->isMono() ? 1 : 0, nullptr);
    else if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module))
    {
        e.setProperty ("volume", (double) adjustable->getVolume(), nullptr);

        // An empty name leaves no attribute, and readAfterChildren() then leaves the module's
        // channel name as it is.
        if (adjustable->channelName.isNotEmpty())
            e.setProperty ("channelName", adjustable->channelName, nullptr);
    }

    // Settings that older builds did not keep; files without them load the
    // module's own defaults.
    if (auto* mixer = dynamic_cast<MixerModule*> (&module))
        e.setProperty ("channels", mixer->getChannelCount(), nullptr);
    else if (auto* stereoMixer = dynamic_cast<StereoMixerModule*> (&module))
        e.setProperty ("channels", stereoMixer->getChannelCount(), nullptr);
    else if (auto* input = dynamic_cast<AudioIn*> (&module))
        e.setProperty ("selectedInput", input->getSelectedAudioInput(), nullptr);

    // Grown counters and switches keep their size, so cables to their upper
    // outputs find their pins again; older files load with the defaults.
    if (auto* counter = dynamic_cast<BinaryCounterModule*> (&module))
        e.setProperty ("numBits", counter->getNumBits(), nullptr);
    else if (auto* seqSwitch = dynamic_cast<SequentialSwitchModule*> (&module))
        e.setProperty ("numOutputs", seqSwitch->getNumOutputs(), nullptr);

    if (auto* superSaw = dynamic_cast<SuperSawModule*> (&module))
    {
        e.setProperty ("mono", superSaw->isMono() ? 1 : 0, nullptr);
    }
    else if (auto* stereoFilter = dynamic_cast<StereoSVFilterModule*> (&module))
    {
        // The two filter settings are written together or not at all. When they are absent,
        // configure() leaves the filter's current values in place.
        if (stereoFilter->slopeValue != nullptr && stereoFilter->spreadValue != nullptr)
        {
            e.setProperty ("slope24", (bool) stereoFilter->slopeValue->getValue() ? 1 : 0, nullptr);
            e.setProperty ("spread", (double) stereoFilter->spreadValue->getValue(), nullptr);
        }
    }
    else if (auto* feedback = dynamic_cast<FeedbackModule*> (&module))
    {
        if (feedback->initialValueProperty != nullptr && feedback->dampingProperty != nullptr)
        {
            // The property may hold typed text, so it is turned into a number first, by the same
            // reader that doubleOf() uses on loading.
            e.setProperty ("initialValue", NumberText::toDouble (feedback->initialValueProperty->getValue().toString()), nullptr);
            e.setProperty ("damping", NumberText::toDouble (feedback->dampingProperty->getValue().toString()), nullptr);
        }
    }
}

// Writes the MIDI output, subscriber and publisher settings, for which write() has no entry, so a
// complete save needs both calls.
void ModuleSettings::writeAfterPins (Module& module, juce::ValueTree& e)
{
    if (auto* midiOut = dynamic_cast<MidiOut*> (&module))
    {
        // The device is stored by name, as the system lists it now, so the
        // patch finds it again when the device list has changed order.
        const auto devices = juce::MidiOutput::getAvailableDevices();
        const auto selection = midiOut->getSelectedMidiOutput();
        // The selection counts from 1, and 0 means no device. The range helper accepts 0, hence
        // the extra test; with three devices, 1 to 3 map to list places 0 to 2. Any other
        // selection is stored as an empty name.
        const auto name = juce::isPositiveAndNotGreaterThan (selection, devices.size()) && selection >= 1
                              ? devices[selection - 1].name : juce::String();

        e.setProperty ("midiOutputDevice", name, nullptr);
        e.setProperty ("channel", midiOut->getMidiChannel(), nullptr);
    }
    else if (auto* subscriber = dynamic_cast<SubscriberModule*> (&module))
        e.setProperty ("topic", subscriber->topicValue.getValue().toString(), nullptr);
    else if (auto* publisher = dynamic_cast<PublisherModule*> (&module))
        e.setProperty ("topic", publisher->topicValue.getValue().toString(), nullptr);
}

void ModuleSettings::readWhileLoading (Module& module, const juce::ValueTree& e)
{
    // Every catalogue module keeps the name it was saved with, not only those
    // whose name is their text: the patch editor names device modules after
    // their channels ("capture_1") and their strips, and any module can be
    // renamed. A file without a name keeps the catalogue's, except for the
    // modules whose name is their text.
    if (e.hasProperty ("name") || dynamic_cast<TerminalModule*> (&module) != nullptr
        || dynamic_cast<LabelModule*> (&module) != nullptr || dynamic_cast<Knob*> (&module) != nullptr)
        module.setName (e.getProperty ("name").toString());

    if (auto* compare = dynamic_cast<CompareModule*> (&module))
        compare->setMode (ModuleUtils::intOf (e, "mode"));
    else if (auto* subscriber = dynamic_cast<SubscriberModule*> (&module))
        subscriber->setTopic (e.getProperty ("topic").toString());
    else if (auto* publisher = dynamic_cast<PublisherModule*> (&module))
        publisher->setTopic (e.getProperty ("topic").toString());
    else if (auto* image = dynamic_cast<ImageModule*> (&module))
    {
        // The image goes in before the size, so the stored size has the last word whatever
        // setImage() does to the bounds.
        image->setImage (e.getProperty ("imagePath").toString());
        image->setSize (juce::jlimit (0, 16384, ModuleUtils::intOf (e, "width")), juce::jlimit (0, 16384, ModuleUtils::intOf (e, "height")));
        // Puts the picture behind the siblings it already has, so that it does not cover them.
        image->toBack();
    }
    else if (auto* midiOut = dynamic_cast<MidiOut*> (&module))
    {
        const auto wanted = e.getProperty ("midiOutputDevice").toString();
        const auto devices = juce::MidiOutput::getAvailableDevices();
        int selection = 0;

        for (int i = 0; i < devices.size(); ++i)
        {
            // The first device with exactly the stored name wins, and its place is turned into a
            // selection that counts from 1: list place 2 gives 3. An empty name or a device that
            // is not present leaves 0, no device.
            if (wanted.isNotEmpty() && devices[i].name == wanted)
            {
                selection = i + 1;
                break;
            }
        }

        midiOut->setSelectedMidiOutput (selection);
        midiOut->setMidiChannel (ModuleUtils::intOf (e, "channel"));
    }
    else if (auto* keyboard = dynamic_cast<KeyboardModule*> (&module))
    {
        // MIDI channels count from 1, and an absent attribute reads as 0, so it becomes channel 1.
        // configure() does the same for gates and pads. No upper limit is applied here.
        keyboard->setChannel (std::max (1, ModuleUtils::intOf (e, "channel")));

        // A file without a usable size keeps the keyboard's default one.
        if (const auto width = ModuleUtils::intOf (e, "width"), height = ModuleUtils::intOf (e, "height"); width > 0 && height > 0)
            keyboard->setSize (juce::jmin (16384, width), juce::jmin (16384, height));
    }

    // Grown outputs must exist before the stored pin numbers are given out.
    if (auto* counter = dynamic_cast<BinaryCounterModule*> (&module); counter != nullptr && e.hasProperty ("numBits"))
        counter->setNumBits (ModuleUtils::intOf (e, "numBits"));
    else if (auto* seqSwitch = dynamic_cast<SequentialSwitchModule*> (&module); seqSwitch != nullptr && e.hasProperty ("numOutputs"))
        seqSwitch->setNumOutputs (ModuleUtils::intOf (e, "numOutputs"));

    // A mixer's channels must exist before the stored pin numbers are given
    // out by position, or cables to channels beyond the first three are lost.
    if (e.hasProperty ("channels"))
    {
        // Text without a number, 0 and negative counts all become one channel. The same upper
        // limit serves both kinds of mixer.
        const auto channels = juce::jlimit (1, MixerModule::maxChannels, ModuleUtils::intOf (e, "channels"));

        if (auto* mixer = dynamic_cast<MixerModule*> (&module))
            mixer->setChannelCount (channels);
        else if (auto* stereoMixer = dynamic_cast<StereoMixerModule*> (&module))
            stereoMixer->setChannelCount (channels);
    }
}

// Applies the settings that do not decide how many pins a module has. These are separate tests and
// not one chain, so a module receives each block whose class it matches. Where hasProperty() is
// not asked, an absent attribute is still applied, as 0, off or empty text.
void ModuleSettings::configure (Module& module, const juce::ValueTree& e)
{
    // Range and step are set ahead of the value, so setValue() meets the range from the file and
    // not the one the knob was created with.
    if (auto* knob = dynamic_cast<Knob*> (&module))
    {
        // The value goes in before the controller flag, so it is taken as stored.
        knob->setMaximum ((float) doubleOf (e, "maxvalue"));
        knob->setMinimum ((float) doubleOf (e, "minvalue"));
        knob->setStepSize ((float) doubleOf (e, "stepsize"));
        knob->setValue ((float) doubleOf (e, "value"));
        knob->setController (flagOf (e, "isController"));
        knob->setControllerNumber (ModuleUtils::intOf (e, "controllerNum"));
    }

    if (auto* gate = dynamic_cast<MidiGate*> (&module))
        gate->setChannel (std::max (1, ModuleUtils::intOf (e, "channel")));

    if (auto* adsr = dynamic_cast<ADSRModule*> (&module))
    {
        adsr->applyAttack ((float) doubleOf (e, "attack"));
        adsr->applyDecay ((float) doubleOf (e, "decay"));
        adsr->applySustain ((float) doubleOf (e, "sustain"));
        adsr->applyRelease ((float) doubleOf (e, "release"));
        adsr->setMono (flagOf (e, "mono"));
    }

    // Sample entries are recognised by their "samplePath" attribute, so other children of the
    // element are passed over. writeSamples() sets that attribute on each entry it makes.
    if (auto* sampler = dynamic_cast<SamplerModule*> (&module))
        for (const auto& child : e)
            if (child.hasProperty ("samplePath"))
                readSample (*sampler, child);

    if (auto* mono = dynamic_cast<Monophonic*> (&module))
        mono->setMono (flagOf (e, "mono"));

    if (auto* terminal = dynamic_cast<TerminalModule*> (&module))
    {
        // Only the stored pin types exist; anything else from a file becomes a value port.
        const auto type = ModuleUtils::intOf (e, "type");
        // The number is compared before the cast, because casting an int to the enum checks
        // nothing and would hand an unknown type to the module.
        const bool known = type == Terminal::AUDIO || type == Terminal::EVENT || type == Terminal::VALUE
                        || type == Terminal::VECTOR || type == Terminal::GEOMETRY;
        terminal->setType (known ? (Terminal::TType) type : Terminal::VALUE);
    }

    // An output saved without a volume (older files) keeps the volume a new
    // module has instead of falling silent.
    if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module); adjustable != nullptr && e.hasProperty ("volume"))
        adjustable->setVolume ((float) doubleOf (e, "volume"));

    // An input saved without its device channel (older files) keeps input 0;
    // a channel this device does not have is refused and leaves it too.
    if (auto* input = dynamic_cast<AudioIn*> (&module); input != nullptr && e.hasProperty ("selectedInput"))
        input->setSelectedAudioInput (ModuleUtils::intOf (e, "selectedInput"));

    if (auto* constant = dynamic_cast<Constant*> (&module))
        constant->setValue ((float) doubleOf (e, "value"));

    if (auto* script = dynamic_cast<TriggerScriptModule*> (&module))
        script->setMacroPath (e.getProperty ("macroPath").toString());

    if (auto* pad = dynamic_cast<PadModule*> (&module))
    {
        pad->setChannel (std::max (1, ModuleUtils::intOf (e, "channel")));

        // A file without a note (hand-written or older) keeps the pad's own
        // note instead of playing note 0.
        if (e.hasProperty ("note"))
            pad->setNote (ModuleUtils::intOf (e, "note"));

        pad->setHold (flagOf (e, "hold"));
    }

    if (auto* plugin = dynamic_cast<PluginModule*> (&module))
    {
        // The module looks the name up only among the user's description
        // files and refuses a name with a path in it; bad Base64 is refused
        // by setPluginState as a whole.
        plugin->selectPlugin (e.getProperty ("plugin").toString());
        // The number is remembered even if the plugin did not load or has fewer programs now, so
        // write() can save it again. Only a number the instance really has is selected: with 8
        // programs, 0 to 7.
        plugin->currentProgram = ModuleUtils::intOf (e, "currentProgram");

        if (plugin->instance != nullptr && plugin->currentProgram >= 0
            && plugin->currentProgram < plugin->instance->getNumPrograms())
            plugin->instance->setCurrentProgram (plugin->currentProgram);

        // The state goes in last, so that selecting a program cannot overwrite the parameters it
        // restores.
        plugin->setPluginState (e.getProperty ("state").toString());
    }

    if (auto* sequencer = dynamic_cast<StepSequencerModule*> (&module))
    {
        // A missing or damaged config is only logged, and the gate time below is still read.
        decodeGrid (*sequencer, e.getProperty ("config").toString());

        if (e.hasProperty ("gateTime"))
            if (auto* editor = sequencer->getSequenceEditor())
            {
                const auto percent = ModuleUtils::intOf (e, "gateTime");
                // The editor takes a fraction and the control a percentage, so the same limits
                // appear in both units: a stored 150 gives 1.0 and 100, a stored 0 gives 0.05 and
                // 5.
                editor->setGateTime (juce::jlimit (0.05f, 1.0f, (float) percent / 100.0f));
                // No notification is sent, because the editor already has the value and the
                // control's listeners need not set it again.
                editor->gateControl.setValue (juce::jlimit (5, 100, percent), juce::dontSendNotification);
            }
    }

    if (auto* superSaw = dynamic_cast<SuperSawModule*> (&module); superSaw != nullptr && e.hasProperty ("mono"))
        superSaw->setMono (flagOf (e, "mono"));

    if (auto* stereoFilter = dynamic_cast<StereoSVFilterModule*> (&module))
    {
        if (e.hasProperty ("slope24") && stereoFilter->slopeValue != nullptr)
            stereoFilter->slopeValue->setValue (flagOf (e, "slope24"));

        // A spread of 1.5 is taken as 1.0. The limit relies on doubleOf() having replaced NaN by
        // 0.
        if (e.hasProperty ("spread") && stereoFilter->spreadValue != nullptr)
            stereoFilter->spreadValue->setValue (juce::jlimit (0.0, 1.0, doubleOf (e, "spread")));
    }

    if (auto* feedback = dynamic_cast<FeedbackModule*> (&module))
    {
        // The number goes back in as text, the form write() asks for with toString().
        if (e.hasProperty ("initialValue") && feedback->initialValueProperty != nullptr)
            feedback->initialValueProperty->setValue (juce::String (doubleOf (e, "initialValue")));

        if (e.hasProperty ("damping") && feedback->dampingProperty != nullptr)
            feedback->dampingProperty->setValue (juce::String (doubleOf (e, "damping")));
    }
}

// Restores radio groups and the channel names of modules with a volume. The volume itself has
// already been handled in configure().
void ModuleSettings::readAfterChildren (Module& module, const juce::ValueTree& e)
{
    if (auto* radio = dynamic_cast<RadioGroupModule*> (&module))
    {
        // The count comes first because the selection is limited by it: with 4 buttons, a stored
        // selection of 9 becomes 3. A file without a count gets 3 buttons, not the 0 that an
        // absent number would read as.
        radio->setNumButtons (e.hasProperty ("numButtons") ? ModuleUtils::intOf (e, "numButtons") : 3);
        radio->setSelection (juce::jlimit (0, radio->getNumButtons() - 1, ModuleUtils::intOf (e, "selection")));

        // Labels and values follow the count, so both lists meet the stored number of buttons.
        // Without the attribute the group's own texts stay.
        if (e.hasProperty ("labels"))
            radio->setLabelsCsv (e.getProperty ("labels").toString());

        if (e.hasProperty ("values"))
            radio->setValuesCsv (e.getProperty ("values").toString());
    }

    if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module); adjustable != nullptr && e.hasProperty ("channelName"))
        adjustable->channelName = e.getProperty ("channelName").toString();
}
