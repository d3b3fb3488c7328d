#include "engine/TrackIn.h"

#include "graph/Event.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TrackIn::TrackIn (int, TrackNavigator* navigatorToUse, double sampleRateToUse, int bufferSizeToUse)
    : navigator (navigatorToUse)
{
    jassert (navigator != nullptr);
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Track In");
}

TrackIn::~TrackIn() = default;

void TrackIn::setVolume (float newVolume)
{
    volumeProperty.setVolume (newVolume);
}

void TrackIn::eventReceived (Event* event)   { delete event; }

void TrackIn::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "L" },
                               { Terminal::IN, Terminal::AUDIO, "R" },
                               { Terminal::OUT, Terminal::AUDIO, "L" },
                               { Terminal::OUT, Terminal::AUDIO, "R" },
                               { Terminal::IN, Terminal::EVENT, "G", "", true },
                               { Terminal::OUT, Terminal::EVENT, "G" } });
}

juce::String TrackIn::getCategory()   { return "Input / Output"; }
