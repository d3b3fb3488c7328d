#include "graph/ModuleSettings.h"

#include "engine/TerminalModule.h"
#include "engine/VolumeAdjustable.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "modules/sound/ADSRModule.h"
#include "modules/sound/FeedbackModule.h"
#include "modules/sound/Monophonic.h"
#include "modules/sound/SamplerModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/SuperSawModule.h"
#include "modules/sound/dsp/Sampler.h"

#include <stdexcept>

namespace
{
    // Readers in the file's number forms: ints as atoi, doubles with JUCE's
    // decimal reader, flags as an int above 0; an absent attribute reads as "".
    int intOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        return ModuleUtils::parseInt (e.getProperty (name).toString());
    }

    double doubleOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        const auto text = e.getProperty (name).toString();
        auto pointer = text.getCharPointer();
        const auto value = juce::CharacterFunctions::readDoubleValue (pointer);
        return std::isfinite (value) ? value : 0.0;
    }

    bool flagOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        return intOf (e, name) > 0;
    }

    juce::var indexVar (juce::int64 value)
    {
        return juce::String (value);
    }

    void writeSamples (SamplerModule& sampler, juce::ValueTree& element)
    {
        for (int slot = 0; slot < SamplerModule::numSlots; ++slot)
        {
            auto* sample = sampler.getSlot (slot);

            if (sample == nullptr || sample->length.load() <= 0)
                continue;

            juce::ValueTree entry ("sample");
            entry.setProperty ("sampleStart", indexVar (sample->start.load()), nullptr);
            entry.setProperty ("sampleEnd", indexVar (sample->end.load()), nullptr);
            entry.setProperty ("sampleLength", indexVar (sample->length.load()), nullptr);
            entry.setProperty ("loop", sample->loop.load() ? 1 : 0, nullptr);
            entry.setProperty ("samplePath", sampler.samplePaths[(size_t) slot], nullptr);
            entry.setProperty ("note", slot + 1, nullptr);
            element.appendChild (entry, nullptr);
        }
    }

    void readSample (SamplerModule& sampler, const juce::ValueTree& entry)
    {
        const auto note = intOf (entry, "note");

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
        sampler.samplePaths[(size_t) slot] = path;

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return;

        const juce::File file (path);

        if (! file.existsAsFile())
            return;

        sampler.samplePaths[(size_t) slot] = file.getFullPathName();
        sampler.selectSample (slot);
        auto* sample = sampler.getSlot (slot);

        if (sample == nullptr)
            return;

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

        const auto length = sample->length.load();
        const auto start = juce::jlimit ((juce::int64) 0, length, ModuleUtils::parseInt64 (entry.getProperty ("sampleStart").toString()));
        const auto end = juce::jlimit ((juce::int64) 0, length, ModuleUtils::parseInt64 (entry.getProperty ("sampleEnd").toString()));
        sample->start = start;
        sample->position = start;
        sample->end = end;
        sample->loop = flagOf (entry, "loop");
    }
}

void ModuleSettings::write (Module& module, juce::ValueTree& e)
{
    if (auto* adsr = dynamic_cast<ADSRModule*> (&module))
    {
        e.setProperty ("attack", (double) adsr->attack, nullptr);
        e.setProperty ("decay", (double) adsr->decay, nullptr);
        e.setProperty ("sustain", (double) adsr->sustain, nullptr);
        e.setProperty ("release", (double) adsr->release, nullptr);
        e.setProperty ("mono", adsr->isMono() ? 1 : 0, nullptr);
    }
    else if (auto* sampler = dynamic_cast<SamplerModule*> (&module))
    {
        writeSamples (*sampler, e);
    }
    else if (auto* terminal = dynamic_cast<TerminalModule*> (&module))
    {
        e.setProperty ("type", (int) terminal->getType(), nullptr);
    }

    if (auto* mono = dynamic_cast<Monophonic*> (&module))
        e.setProperty ("mono", mono->isMono() ? 1 : 0, nullptr);
    else if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module))
    {
        e.setProperty ("volume", (double) adjustable->getVolume(), nullptr);

        if (adjustable->channelName.isNotEmpty())
            e.setProperty ("channelName", adjustable->channelName, nullptr);
    }

    // Settings that older builds did not keep; files without them load the
    // module's own defaults.
    if (auto* superSaw = dynamic_cast<SuperSawModule*> (&module))
    {
        e.setProperty ("mono", superSaw->isMono() ? 1 : 0, nullptr);
    }
    else if (auto* stereoFilter = dynamic_cast<StereoSVFilterModule*> (&module))
    {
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
            e.setProperty ("initialValue", feedback->initialValueProperty->getValue().toString().getDoubleValue(), nullptr);
            e.setProperty ("damping", feedback->dampingProperty->getValue().toString().getDoubleValue(), nullptr);
        }
    }
}

void ModuleSettings::writeAfterPins (Module&, juce::ValueTree&)
{
    // Subscriber, publisher and MIDI output modules keep their topic and device
    // here once their classes are part of the build.
}

void ModuleSettings::readWhileLoading (Module& module, const juce::ValueTree& e)
{
    if (auto* terminal = dynamic_cast<TerminalModule*> (&module))
        terminal->setName (e.getProperty ("name").toString());
}

void ModuleSettings::configure (Module& module, const juce::ValueTree& e)
{
    if (auto* adsr = dynamic_cast<ADSRModule*> (&module))
    {
        adsr->applyAttack ((float) doubleOf (e, "attack"));
        adsr->applyDecay ((float) doubleOf (e, "decay"));
        adsr->applySustain ((float) doubleOf (e, "sustain"));
        adsr->applyRelease ((float) doubleOf (e, "release"));
        adsr->setMono (flagOf (e, "mono"));
    }

    if (auto* sampler = dynamic_cast<SamplerModule*> (&module))
        for (const auto& child : e)
            if (child.hasProperty ("samplePath"))
                readSample (*sampler, child);

    if (auto* mono = dynamic_cast<Monophonic*> (&module))
        mono->setMono (flagOf (e, "mono"));

    if (auto* terminal = dynamic_cast<TerminalModule*> (&module))
    {
        // Only the stored pin types exist; anything else from a file becomes a value port.
        const auto type = intOf (e, "type");
        const bool known = type == Terminal::AUDIO || type == Terminal::EVENT || type == Terminal::VALUE
                        || type == Terminal::VECTOR || type == Terminal::GEOMETRY;
        terminal->setType (known ? (Terminal::TType) type : Terminal::VALUE);
    }

    // An output saved without a volume (older files) keeps the volume a new
    // module has instead of falling silent.
    if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module); adjustable != nullptr && e.hasProperty ("volume"))
        adjustable->setVolume ((float) doubleOf (e, "volume"));

    if (auto* superSaw = dynamic_cast<SuperSawModule*> (&module); superSaw != nullptr && e.hasProperty ("mono"))
        superSaw->setMono (flagOf (e, "mono"));

    if (auto* stereoFilter = dynamic_cast<StereoSVFilterModule*> (&module))
    {
        if (e.hasProperty ("slope24") && stereoFilter->slopeValue != nullptr)
            stereoFilter->slopeValue->setValue (flagOf (e, "slope24"));

        if (e.hasProperty ("spread") && stereoFilter->spreadValue != nullptr)
            stereoFilter->spreadValue->setValue (juce::jlimit (0.0, 1.0, doubleOf (e, "spread")));
    }

    if (auto* feedback = dynamic_cast<FeedbackModule*> (&module))
    {
        if (e.hasProperty ("initialValue") && feedback->initialValueProperty != nullptr)
            feedback->initialValueProperty->setValue (juce::String (doubleOf (e, "initialValue")));

        if (e.hasProperty ("damping") && feedback->dampingProperty != nullptr)
            feedback->dampingProperty->setValue (juce::String (doubleOf (e, "damping")));
    }
}

void ModuleSettings::readAfterChildren (Module& module, const juce::ValueTree& e)
{
    // Radio groups are read here too once their class is part of the build.
    if (auto* adjustable = dynamic_cast<VolumeAdjustable*> (&module); adjustable != nullptr && e.hasProperty ("channelName"))
        adjustable->channelName = e.getProperty ("channelName").toString();
}
