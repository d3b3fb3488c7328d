// A plug-in that brings its host process down the moment it is made.
#include "../FixtureBuildTool.h"
#include "../FixturePassiveProcessor.h"

#include <csignal>

namespace
{
    struct FixtureCrashProcessor final : public FixturePassiveProcessor
    {
        FixtureCrashProcessor()
        {
            if (! isLoadedByPluginBuildTool())
                std::raise (SIGSEGV);
        }
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureCrashProcessor();
}
