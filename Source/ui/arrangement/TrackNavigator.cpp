#include "ui/arrangement/TrackNavigator.h"

#include "graph/Event.h"

TrackNavigator::TrackNavigator() = default;
TrackNavigator::~TrackNavigator() = default;

void TrackNavigator::eventReceived (Event* event)
{
    delete event;
}

void TrackNavigator::setPlaying (bool shouldPlay) noexcept
{
    playing = shouldPlay;
}

void TrackNavigator::setRecording (bool shouldRecord) noexcept
{
    recording = shouldRecord;
}

void TrackNavigator::setSamplePosition (int position) noexcept
{
    samplePosition = position;
}
