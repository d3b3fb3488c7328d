#include "project/Session.h"

#include "project/AudioRegion.h"
#include "project/MidiRegion.h"

JUCE_IMPLEMENT_SINGLETON (Session)

Session::Session()
{
    formatManager = new juce::AudioFormatManager();
    formatManager->registerBasicFormats();
}

Session::~Session()
{
    clearSingletonInstance();
    regionClipboard.clear();   // the copies use the format manager's thumbnail sources

    delete formatManager;
    formatManager = nullptr;
    removeAllChangeListeners();
}

juce::int64 Session::secondsNow()
{
    return (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

void Session::clearClipboard()
{
    regionClipboard.clear();
}

void Session::addToClipboard (Region* region)
{
    if (region == nullptr)
        return;

    if (auto copy = copyOfHeardPart (*region, *formatManager))
        regionClipboard.push_back (std::move (copy));
}

std::vector<Region*> Session::getClipboard() const
{
    std::vector<Region*> regions;

    for (auto& region : regionClipboard)
        regions.push_back (region.get());

    return regions;
}

std::unique_ptr<Region> Session::copyOfHeardPart (Region& region, juce::AudioFormatManager& formats)
{
    std::unique_ptr<Region> copy;

    if (auto* audio = dynamic_cast<AudioRegion*> (&region))
    {
        const juce::int64 available = audio->getAudioLength();
        const auto trim = juce::jlimit ((juce::int64) 0, available, audio->trimOffset);
        const auto rest = available - trim;
        const auto heard = audio->length >= 1 && audio->length <= rest ? audio->length : rest;
        auto audioCopy = std::make_unique<AudioRegion> (audio, formats, audio->sampleRate, trim, heard);
        audioCopy->audioEdited = audio->audioEdited;
        copy = std::move (audioCopy);
    }
    else if (auto* midi = dynamic_cast<MidiRegion*> (&region))
    {
        auto midiCopy = midi->clone (midi->getStartPosition());
        midiCopy->sourceStartSample = midi->sourceStartSample;
        copy = std::move (midiCopy);
    }

    if (copy != nullptr)
    {
        copy->setSampleOffset (region.getStartPosition(), false, false, false);
        copy->name = region.name;
        copy->setName (region.getName());
        copy->dragger = nullptr;
    }

    return copy;
}
