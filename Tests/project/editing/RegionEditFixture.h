#pragma once

#include "Support/TemporaryHome.h"

#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

#include <vector>

/** An arrangement with one audio lane, regions over counting samples, and a
    look at what the lane plays through Track::getSample. */
class RegionEditFixture : public TemporaryHomeTest
{
public:   // the edit tables drive the fixture from outside
    void SetUp() override
    {
        Project::getInstance()->getUndoManager()->clearUndoHistory();
        Session::getInstance()->clearClipboard();
        track = navigator.addTrack (Track::AUDIO, 44100.0);
    }

    void TearDown() override
    {
        Project::getInstance()->getUndoManager()->clearUndoHistory();
        Session::getInstance()->clearClipboard();
    }

    /** Sample i of channel c is scale * (1 + i) (channel 1 negated), so every position is recognisable. */
    static juce::AudioBuffer<float> counting (int length, float scale = 1.0e-4f)
    {
        juce::AudioBuffer<float> buffer (2, length);

        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, i, scale * (float) (1 + i));
            buffer.setSample (1, i, -scale * (float) (1 + i));
        }

        return buffer;
    }

    AudioRegion* addCounting (juce::int64 start, int length, float scale = 1.0e-4f)
    {
        const auto buffer = counting (length, scale);
        return track->addRegion (&buffer, 44100.0, start, length);
    }

    /** Channel 0 as the lane plays it over [from, to). */
    std::vector<float> heard (juce::int64 from, juce::int64 to, Track* lane = nullptr) const
    {
        std::vector<float> samples;

        for (auto pos = from; pos < to; ++pos)
            samples.push_back ((lane != nullptr ? lane : track)->getSample (0, pos));

        return samples;
    }

    void selectInDragger (Region* region) { navigator.dragger.setSelected (region, true); }

    juce::UndoManager& undoManager() { return *Project::getInstance()->getUndoManager(); }

    bool performAction (juce::UndoableAction* action)
    {
        undoManager().beginNewTransaction();
        return undoManager().perform (action);
    }

    TrackNavigator navigator;
    Track* track = nullptr;
};
