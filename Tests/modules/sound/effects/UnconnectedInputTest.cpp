/*
 * Runs one check over a table of effect modules: they must sound while their audio inputs are
 * cabled and give exact zeros once an input is lost. Each pass builds a fresh module through the
 * row's factory, feeds every listed input with a sine, renders, removes cables and renders again.
 * For modules with two inputs the loop removes one input per pass, except for the stereo
 * state-variable filter, which loses both at once.
 */
#include "EffectTestSupport.h"

#include "modules/sound/ChorusModule.h"
#include "modules/sound/DelayModule.h"
#include "modules/sound/DistortionModule.h"
#include "modules/sound/GainModule.h"
#include "modules/sound/HPFilterModule.h"
#include "modules/sound/LPFilterModule.h"
#include "modules/sound/ReverbModule.h"
#include "modules/sound/SVFilterModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/ThreeBandEQModule.h"
#include "modules/sound/VocoderModule.h"

#include <gtest/gtest.h>

using namespace effecttest;

namespace
{
// Pins are plain numbers and the module is created through a function, so effects of unrelated
// types fit in one table.
struct Case
{
    const char* what;
    std::function<std::unique_ptr<Module> (double)> make;
    std::vector<int> audioInputs;
    std::vector<int> audioOutputs;
};

template <typename ModuleType>
std::function<std::unique_ptr<Module> (double)> maker()
{
    // The stated return type converts the pointer to the concrete module into a pointer to Module,
    // which gives all the factories the same signature.
    return [] (double rate) -> std::unique_ptr<Module> { return build<ModuleType> (rate); };
}
}

TEST (EffectModules, UnpluggingTheInputsSilencesTheOutputs)
{
    const Case cases[] = {
        { "SVF", maker<SVFilterModule>(), { SVFilterModule::inPin }, { SVFilterModule::lpOut, SVFilterModule::hpOut, SVFilterModule::bpOut, SVFilterModule::notchOut } },
        { "Stereo SVF", maker<StereoSVFilterModule>(), { StereoSVFilterModule::inLeft, StereoSVFilterModule::inRight },
          { StereoSVFilterModule::lpLeft, StereoSVFilterModule::hpRight, StereoSVFilterModule::bpLeft, StereoSVFilterModule::notchRight } },
        { "HP Filter", maker<HPFilterModule>(), { PassFilterModule::inPin }, { PassFilterModule::outPin } },
        { "LP Filter", maker<LPFilterModule>(), { PassFilterModule::inPin }, { PassFilterModule::outPin } },
        { "3-Band EQ", maker<ThreeBandEQModule>(), { ThreeBandEQModule::inPin }, { ThreeBandEQModule::outPin } },
        { "Gain", maker<GainModule>(), { 0 }, { 2 } },
        { "Reverb", maker<ReverbModule>(), { ReverbModule::inLeft, ReverbModule::inRight }, { ReverbModule::outLeft, ReverbModule::outRight } },
        { "Stereo delay", maker<DelayModule>(), { DelayModule::inLeft, DelayModule::inRight }, { DelayModule::outLeft, DelayModule::outRight } },
        { "Chorus", maker<ChorusModule>(), { ChorusModule::inLeft, ChorusModule::inRight }, { ChorusModule::outLeft, ChorusModule::outRight } },
        { "Distortion", maker<DistortionModule>(), { DistortionModule::inPin }, { DistortionModule::outPin } },
        { "Vocoder", maker<VocoderModule>(), { VocoderModule::modulatorPin, VocoderModule::carrierPin }, { VocoderModule::outPin } },
    };

    for (const auto& c : cases)
    {
        // Stereo effects need both inputs: losing either one silences them.
        for (size_t unplugged = 0; unplugged < c.audioInputs.size(); ++unplugged)
        {
            SCOPED_TRACE (juce::String (c.what) + ", input " + juce::String ((int) unplugged) + " unplugged");
            // A new module per pass keeps a cable removed in one pass from affecting the next.
            auto module = c.make (48000.0);
            std::vector<std::unique_ptr<AudioSource>> sources;
            // These are plain pointers for render, while sources above owns the objects. Both must
            // live until the last render of the pass.
            std::vector<AudioSource*> feeding;

            for (int input : c.audioInputs)
            {
                // The frequency depends on the pin number, so two inputs never carry the same
                // tone: pin 0 gets 330 Hz and pin 1 gets 440 Hz.
                sources.push_back (std::make_unique<AudioSource> (sine (330 + 110 * input, 48000.0)));
                sources.back()->connectTo (*module, input);
                feeding.push_back (sources.back().get());
            }

            // Sound has to be proved first, since a module that never plays would pass the silence
            // check below. It also leaves signal in any delay lines and filter states, which must
            // not leak out later.
            const auto playing = render (*module, feeding, c.audioOutputs, 6);
            for (const auto& signal : playing)
                EXPECT_FALSE (allZero (signal)) << "plays while connected";

            // The branch is picked by the row's label, so renaming "Stereo SVF" in the table also
            // means changing it here. Both passes of this row do the same thing.
            if (c.audioInputs.size() == 2 && std::string (c.what) == "Stereo SVF")
            {
                // One cabled input feeds both channels; only losing both silences it.
                for (int input : c.audioInputs)
                    module->pins[(size_t) input]->connections.clear();
            }
            else
            {
                module->pins[(size_t) c.audioInputs[unplugged]]->connections.clear();
            }

            // Both blocks must be zero from their first sample, so no fade-out or tail is allowed
            // after the cable is gone.
            for (const auto& signal : render (*module, feeding, c.audioOutputs, 2))
                EXPECT_TRUE (allZero (signal));
        }
    }
}
