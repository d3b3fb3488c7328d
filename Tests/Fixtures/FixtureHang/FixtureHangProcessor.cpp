// A plug-in that never returns from being made.
#include "../FixtureBuildTool.h"
#include "../FixturePassiveProcessor.h"

#include <chrono>
#include <thread>

namespace
{
    struct FixtureHangProcessor final : public FixturePassiveProcessor
    {
        FixtureHangProcessor()
        {
            // Outside the build tool the constructor never finishes, so createPluginFilter never
            // hands back an instance; sleeping between turns keeps the stuck thread from loading a
            // processor core.
            if (! isLoadedByPluginBuildTool())
                for (;;)
                    std::this_thread::sleep_for (std::chrono::seconds (1));
        }
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureHangProcessor();
}
