// A plug-in whose state getter hands out arbitrary bytes (zeros and high
// bytes included) and whose state setter throws.
#include "../FixturePassiveProcessor.h"

#include <stdexcept>

namespace
{
    struct FixtureBadStateProcessor final : public FixturePassiveProcessor
    {
        void getStateInformation (juce::MemoryBlock& destination) override
        {
            destination.setSize (256);
            for (int i = 0; i < 256; ++i)
                static_cast<juce::uint8*> (destination.getData())[i] = (juce::uint8) (255 - i);
        }

        void setStateInformation (const void*, int) override
        {
            throw std::runtime_error ("fixture state refused");
        }
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureBadStateProcessor();
}
