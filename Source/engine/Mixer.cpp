/*
 * Holds the channel records and the track registrations of the mixer. The channel list is the
 * owner; the five type lists borrow its pointers, so each method that changes it ends by refilling
 * them. Track changes take a separate path: the sending broadcaster is matched to its track, which
 * is stored before the mixer sends its own message.
 */
#include "engine/Mixer.h"

#include <algorithm>
#include <cmath>

JUCE_IMPLEMENT_SINGLETON (Mixer)

Mixer::Channel::Channel (int channelType, int stripId, const juce::String& channelName)
    : name (channelName), type (channelType), id (stripId)
{
}

namespace
{
    // Parabolic sine approximation with one refinement step, good to about
    // 0.001 over -pi..pi; single precision on purpose, so that the gains are
    // the same in every build.
    float fastSine (float x) noexcept
    {
        constexpr float fourOverPi = 1.2732395f;
        constexpr float minusFourOverPiSquared = -0.40528473f;

        // At x = pi/4 the parabola gives 1 - 0.25 = 0.75, and the refinement adds 0.225 * (0.5625
        // - 0.75), leaving 0.7078.
        const float y = fourOverPi * x + minusFourOverPiSquared * x * std::abs (x);
        return 0.225f * (y * std::abs (y) - y) + y;
    }
}

Mixer::PanGains Mixer::getPanGains (double pan) noexcept
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Pan -1..+1 maps to 0..pi/2. The left gain is the sine of the complement: pan -1 gives left
    // 1, right 0.
    const auto theta = (float) ((pan + 1.0) * pi / 4.0);
    return { fastSine ((float) (pi / 2.0 - (double) theta)), fastSine (theta) };
}

Mixer::Mixer()
{
    masterChannel = new Channel (Channel::master, -1, "Master");
}

Mixer::~Mixer()
{
    clearChannels();
    delete masterChannel;
    masterChannel = nullptr;
    clearSingletonInstance();
}

void Mixer::rebuildByType()
{
    // Indexed by Channel::Type, so the order must match the enum. The unsigned comparison below
    // also drops negative types, which wrap to large numbers.
    std::vector<Channel*>* lists[] = { &inputs, &outputs, &aux, &masterType, &buses };

    for (auto* list : lists)
        list->clear();

    for (auto* channel : channels)
        if (channel != nullptr && (unsigned int) channel->type <= (unsigned int) Channel::bus)
            lists[channel->type]->push_back (channel);
}

void Mixer::addChannel (Channel* channel)
{
    channels.push_back (channel);
    rebuildByType();
}

int Mixer::removeChannels (int stripId)
{
    int removed = 0;

    for (auto it = channels.begin(); it != channels.end();)
    {
        if (*it != nullptr && (*it)->id == stripId)
        {
            delete *it;
            it = channels.erase (it);
            ++removed;
        }
        else
        {
            ++it;
        }
    }

    rebuildByType();
    return removed;
}

void Mixer::clearChannels()
{
    while (! channels.empty())
    {
        delete channels.front();
        channels.erase (channels.begin());
    }

    // Until this refill the type lists still hold the deleted pointers.
    rebuildByType();
}

void Mixer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto found = std::find_if (trackSources.begin(), trackSources.end(),
                               [source] (const TrackSource& entry) { return entry.broadcaster == source; });

    if (source == nullptr || found == trackSources.end())
        return;

    // Set first, because sendChangeMessage delivers later and may merge several changes into one
    // callback.
    lastChangedTrack = found->track;
    sendChangeMessage();
}

void Mixer::addTrack (Track* track, juce::ChangeBroadcaster* trackBroadcaster)
{
    if (track == nullptr)
        return;

    if (std::find (tracks.begin(), tracks.end(), track) == tracks.end())
        tracks.push_back (track);

    if (trackBroadcaster != nullptr)
    {
        trackSources.push_back ({ track, trackBroadcaster });
        trackBroadcaster->addChangeListener (this);
    }
}

void Mixer::removeTrack (Track* track)
{
    tracks.erase (std::remove (tracks.begin(), tracks.end(), track), tracks.end());

    // addTrack can register a track more than once, so the loop removes every entry. The
    // broadcaster is dereferenced and must still exist.
    for (auto it = trackSources.begin(); it != trackSources.end();)
    {
        if (it->track == track)
        {
            it->broadcaster->removeChangeListener (this);
            it = trackSources.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (lastChangedTrack == track)
        lastChangedTrack = nullptr;
}
