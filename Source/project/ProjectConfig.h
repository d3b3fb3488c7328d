#pragma once

#include "project/TrackConfig.h"

#include <memory>
#include <vector>

/** The persistent configuration record of the project for its audio side
    file. The project writer copies the engine values in before each save;
    the engine values have no meaning before that. Owned by the Project. */
class ProjectConfig
{
public:
    ProjectConfig();
    ~ProjectConfig();

    juce::String name;
    double sampleRate = 0.0;
    int bufferSize = 0;
    juce::int64 trackLength = 0;   // seconds
    float tempo = 0.0f;            // beats per minute
    std::vector<std::unique_ptr<TrackConfig>> tracks;

private:
    JUCE_DECLARE_NON_COPYABLE (ProjectConfig)
};
