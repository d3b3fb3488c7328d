/*
 * Defines the synthesizer's thirteen parameters and sixteen factory presets, and turns the live
 * parameter values into the settings of one hit. The constructor hands the layout to the base
 * class, registers the presets and then finishes the setup; after that buildParamsSnapshot()
 * supplies the voice's settings and renderVoice() renders the voice into the host's buffer. One
 * parameter order ties together the id list, the preset rows and the snapshot's pointers, so a
 * change to one of them has to be made in the others too.
 */
#include "ZR1AudioProcessor.h"

#include "DrumEnvelope.h"
#include "DrumParameterTexts.h"
#include "ZR1AudioProcessorEditor.h"

using namespace DrumParameterTexts;

// Built once, on the first call, and shared by reference afterwards. Position carries meaning: a
// preset row is a bare list of numbers matched to these ids, and "output" stands last because the
// snapshot handles it apart from the rest.
const juce::StringArray& ZR1AudioProcessor::parameterIds()
{
    static const juce::StringArray ids { "tune", "pitchAmt", "pitchTime", "bodyDecay", "bodyLevel", "noiseLevel",
                                         "noiseColor", "noiseDecay", "buzzQ", "snapLevel", "drive", "tone", "output" };
    return ids;
}

// Static because the constructor calls it for a base class argument, when no processor exists yet.
// A row holds id, name, minimum, maximum, step, skew, default and text format.
juce::AudioProcessorValueTreeState::ParameterLayout ZR1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // By JUCE's skew formula the middle of the travel gives 90 + 310 * 0.5^(1/0.669), about 200
    // Hz, so the low frequencies get more of the knob than a linear range would give them.
    layout.add (makeParameter ("tune", "Tune", 90.0f, 400.0f, 0.1f, 0.66900164f, 200.0f, decimals (1, " Hz")));
    layout.add (makeParameter ("pitchAmt", "Pitch", 0.0f, 36.0f, 0.1f, 1.0f, 8.0f, signedDecimals (1, " st")));
    layout.add (makeParameter ("pitchTime", "Pitch Time", 1.0f, 80.0f, 0.1f, 0.4005727f, 12.0f, decimals (1, " ms")));
    layout.add (makeParameter ("bodyDecay", "Decay", 20.0f, 600.0f, 1.0f, 0.41691867f, 110.0f, whole (" ms")));
    layout.add (makeParameter ("bodyLevel", "Body", 0.0f, 1.0f, 0.001f, 1.0f, 0.65f, percent));
    layout.add (makeParameter ("noiseLevel", "Sizzle", 0.0f, 1.0f, 0.001f, 1.0f, 0.85f, percent));
    layout.add (makeParameter ("noiseColor", "Color", 600.0f, 12000.0f, 1.0f, 0.5063525f, 4500.0f, frequency));
    layout.add (makeParameter ("noiseDecay", "Tail", 40.0f, 900.0f, 1.0f, 0.44319567f, 220.0f, whole (" ms")));
    layout.add (makeParameter ("buzzQ", "Buzz", 0.4f, 8.0f, 0.01f, 0.37552127f, 1.6f, decimals (2, " Q")));
    layout.add (makeParameter ("snapLevel", "Snap", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, percent));
    layout.add (makeParameter ("drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.18f, percent));
    layout.add (makeParameter ("tone", "Tone", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, tone));
    layout.add (makeParameter ("output", "Output", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, decimals (1, " dB")));
    return layout;
}

ZR1AudioProcessor::ZR1AudioProcessor()
    : DrumVoiceProcessor ({ "ZR-1", "ZR1State", { "ZR-1", ".zr1preset" } }, createParameterLayout())
{
    const auto add = [this] (const char* name, std::initializer_list<float> values)
    {
        addFactoryPreset (name, parameterIds(), values);
    };
    // Values are in the parameters' own units, not 0 to 1: 200 Hz, 8 st, 12 ms, 110 ms and so on,
    // ending with 0 dB of output.
    add ("Init",           { 200, 8, 12, 110, 0.65f, 0.85f, 4500, 220, 1.6f, 0.55f, 0.18f, 0, 0 });
    add ("Pop Crack",      { 220, 6, 10, 95, 0.55f, 0.85f, 5200, 180, 2.4f, 0.65f, 0.18f, 0.2f, 0 });
    add ("Rock Smack",     { 195, 10, 14, 130, 0.7f, 0.78f, 3800, 240, 1.8f, 0.6f, 0.3f, 0.05f, 1.5f });
    add ("Vintage 909",    { 230, 4, 8, 85, 0.45f, 0.92f, 6000, 200, 2.2f, 0.7f, 0.15f, 0.3f, 0 });
    add ("808 Snap",       { 180, 12, 18, 70, 0.5f, 0.9f, 7000, 130, 3.2f, 0.8f, 0.1f, 0.35f, -0.5f });
    add ("Tight Funk",     { 240, 5, 9, 85, 0.65f, 0.75f, 5500, 140, 1.4f, 0.55f, 0.2f, 0.15f, 0.5f });
    add ("Trap Sizzle",    { 210, 10, 14, 100, 0.45f, 0.95f, 8200, 380, 4, 0.55f, 0.2f, 0.4f, 1 });
    add ("Lo-Fi Tape",     { 175, 8, 16, 140, 0.6f, 0.55f, 2400, 260, 1.2f, 0.3f, 0.55f, -0.4f, 0 });
    add ("Hip-Hop Wide",   { 185, 6, 12, 160, 0.75f, 0.7f, 3200, 320, 1.6f, 0.45f, 0.3f, -0.1f, 1 });
    add ("Clappy House",   { 205, 4, 10, 75, 0.4f, 0.95f, 4200, 200, 1, 0.85f, 0.22f, 0.1f, 0.5f });
    add ("Brushed Soft",   { 200, 3, 14, 200, 0.45f, 0.5f, 3500, 360, 0.9f, 0.2f, 0.05f, -0.2f, -1 });
    add ("Industrial",     { 260, 14, 12, 110, 0.55f, 0.85f, 2800, 280, 2.8f, 0.65f, 0.65f, 0.3f, 1.5f });
    add ("Cinematic Boom", { 140, 18, 24, 280, 0.85f, 0.7f, 2200, 520, 1.4f, 0.4f, 0.4f, -0.3f, 1.5f });
    add ("Dub Crack",      { 190, 8, 12, 110, 0.55f, 0.8f, 4000, 600, 5, 0.5f, 0.25f, 0, 0.5f });
    add ("Ghost",          { 210, 4, 10, 60, 0.35f, 0.45f, 5000, 110, 1.6f, 0.25f, 0.1f, 0.05f, -3 });
    add ("Big Stadium",    { 170, 12, 18, 200, 0.8f, 0.85f, 3500, 420, 1.8f, 0.6f, 0.35f, 0.1f, 2 });
    // Comes after the last add(), so the preset list is complete when the base class finishes.
    finishSetup (parameterIds());
}

ZR1AudioProcessor::~ZR1AudioProcessor() = default;

juce::AudioProcessorEditor* ZR1AudioProcessor::createEditor()
{
    // The caller owns the editor, which refers to this processor and so has to be deleted before
    // it.
    return new ZR1AudioProcessorEditor (*this);
}

SnareVoice::Params ZR1AudioProcessor::buildParamsSnapshot() const
{
    SnareVoice::Params p;
    // The twelve pointers follow the first twelve ids, and swapping two would silently swap two
    // settings. Output has no pointer: it is a level in dB while gain is linear, so gain is taken
    // from the return value.
    p.gain = readParameters ({ &p.tune, &p.pitchAmt, &p.pitchTime, &p.bodyDecay, &p.bodyLevel, &p.noiseLevel,
                               &p.noiseColor, &p.noiseDecay, &p.buzzQ, &p.snapLevel, &p.drive, &p.tone });
    return p;
}

void ZR1AudioProcessor::renderVoice (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    renderMonoVoice (voice, buffer, start, count);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZR1AudioProcessor();
}
