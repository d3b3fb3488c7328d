/*
 * Connects the hi-hat voice to the plug-in's parameters, presets and host buffers. The order of
 * parameterIds ties it together: the layout, the preset values and the pointer list in
 * buildParamsSnapshot all follow it, so a new parameter has to go in at the same place in each.
 * The constructor registers the presets and ends with finishSetup; during playback renderVoice
 * copies the voice's frames into the buffer.
 */
#include "TK1AudioProcessor.h"

#include "DrumParameterTexts.h"
#include "TK1AudioProcessorEditor.h"

using namespace DrumParameterTexts;

namespace
{
    juce::String holdText (float value)
    {
        // 0.005 reads "Closed", 0.96 reads "Open" and 0.5 goes through percent. This affects the
        // text alone; the value itself is unchanged.
        if (value < 0.01f)
            return "Closed";
        if (value > 0.95f)
            return "Open";
        return percent (value);
    }
}

const juce::StringArray& TK1AudioProcessor::parameterIds()
{
    // Built once, on the first call, and returned by reference. The IDs are also spelled out in
    // createParameterLayout and in the editor's knob list, where a typing mistake would still
    // compile.
    static const juce::StringArray ids { "tune", "metal", "harmonics", "hpCut", "bpCut", "shimmerQ", "decay",
                                         "hold", "noise", "color", "drive", "tone", "width", "output" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout TK1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeParameter ("tune", "Tune", 200.0f, 2000.0f, 0.1f, 0.63092977f, 800.0f, whole (" Hz")));
    layout.add (makeParameter ("metal", "Metal", 0.0f, 1.0f, 0.001f, 1.0f, 0.85f, percent));
    layout.add (makeParameter ("harmonics", "Spread", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, percent));
    // The lower limits lie above the floors in HiHatVoice::trigger: 1500 Hz against 300 for the
    // high-pass, 3000 against 1000 for the band and 300 against 200 for the colour. Values within
    // these ranges are therefore not raised there.
    layout.add (makeParameter ("hpCut", "HP Cut", 1500.0f, 12000.0f, 1.0f, 0.9342395f, 6500.0f, frequency));
    layout.add (makeParameter ("bpCut", "Bright", 3000.0f, 16000.0f, 1.0f, 0.8964773f, 9000.0f, frequency));
    layout.add (makeParameter ("shimmerQ", "Shimmer", 0.5f, 12.0f, 0.01f, 0.5826802f, 4.0f, decimals (2, " Q")));
    layout.add (makeParameter ("decay", "Decay", 15.0f, 1500.0f, 0.5f, 0.25211832f, 90.0f, whole (" ms")));
    layout.add (makeParameter ("hold", "Hold", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, holdText));
    layout.add (makeParameter ("noise", "Air", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, percent));
    layout.add (makeParameter ("color", "Color", 300.0f, 14000.0f, 1.0f, 0.58626455f, 7000.0f, frequency));
    layout.add (makeParameter ("drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.2f, percent));
    layout.add (makeParameter ("tone", "Tone", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, tone));
    layout.add (makeParameter ("width", "Width", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, percent));
    // Output is in decibels here, while HiHatVoice::Params::outputGain is a linear factor: 0 dB
    // corresponds to 1.
    layout.add (makeParameter ("output", "Output", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, decimals (1, " dB")));
    return layout;
}

TK1AudioProcessor::TK1AudioProcessor()
    : DrumVoiceProcessor ({ "TK-1", "TK1State", { "TK-1", ".tk1preset" } }, createParameterLayout())
{
    const auto add = [this] (const char* name, std::initializer_list<float> values)
    {
        // Values belong to IDs by position alone. In "Closed Tight", 820 is tune, 7500 hpCut, 55
        // decay and the final 0 the output in dB.
        addFactoryPreset (name, parameterIds(), values);
    };
    // Init repeats the defaults of the layout, so a changed default needs the same change here.
    add ("Init",             { 800, 0.85f, 1, 6500, 9000, 4, 90, 0, 0.55f, 7000, 0.2f, 0, 0.55f, 0 });
    add ("Closed Tight",     { 820, 0.92f, 1, 7500, 9500, 5.5f, 55, 0, 0.4f, 8200, 0.18f, 0.1f, 0.3f, 0 });
    add ("Closed Crisp",     { 880, 0.88f, 1, 8000, 10500, 6, 70, 0, 0.35f, 9500, 0.2f, 0.25f, 0.4f, 0.5f });
    add ("Open Smooth",      { 780, 0.85f, 0.95f, 6000, 8500, 4, 180, 0.65f, 0.55f, 7000, 0.18f, 0.05f, 0.65f, 0 });
    add ("Open Wash",        { 740, 0.78f, 1, 5500, 8000, 3.5f, 240, 0.85f, 0.65f, 6500, 0.15f, -0.05f, 0.8f, 0.5f });
    add ("Vintage 808",      { 720, 0.55f, 0.85f, 5000, 7800, 2.5f, 110, 0.1f, 0.75f, 6200, 0.3f, -0.2f, 0.45f, 1 });
    add ("Acoustic Soft",    { 680, 0.5f, 0.9f, 4200, 7000, 2, 140, 0.3f, 0.85f, 5400, 0.1f, -0.3f, 0.55f, -1 });
    add ("Trap Sizzle",      { 900, 0.92f, 1, 7000, 11000, 7, 130, 0.45f, 0.55f, 9200, 0.22f, 0.3f, 0.75f, 1 });
    add ("Lo-Fi Worn",       { 640, 0.7f, 0.8f, 3800, 6500, 2.2f, 100, 0.1f, 0.7f, 4800, 0.45f, -0.5f, 0.35f, -1 });
    add ("Industrial",       { 960, 0.95f, 1, 7800, 9800, 6.5f, 85, 0, 0.5f, 8800, 0.55f, 0.4f, 0.55f, 1.5f });
    add ("Funk Shake",       { 820, 0.82f, 1, 7200, 9800, 5.5f, 45, 0, 0.42f, 8000, 0.2f, 0.2f, 0.35f, 0 });
    add ("Studio Brilliant", { 880, 0.88f, 1, 7000, 12000, 7.5f, 120, 0.2f, 0.5f, 10500, 0.15f, 0.5f, 0.65f, 1 });
    add ("Cymbal Spread",    { 760, 0.8f, 1, 5800, 9500, 4.5f, 220, 0.75f, 0.62f, 7800, 0.18f, 0.1f, 0.95f, 0.5f });
    add ("Pedal Chick",      { 900, 0.9f, 0.95f, 8500, 10500, 5, 35, 0, 0.3f, 9500, 0.2f, 0.2f, 0.2f, 0 });
    add ("Flanged Metal",    { 820, 0.95f, 1, 6500, 9200, 8, 160, 0.4f, 0.45f, 8000, 0.3f, 0.25f, 0.85f, 1 });
    add ("Disco Pump",       { 820, 0.85f, 0.95f, 6800, 9000, 4.5f, 90, 0, 0.55f, 7400, 0.4f, 0.05f, 0.55f, 1.5f });
    finishSetup (parameterIds());
}

TK1AudioProcessor::~TK1AudioProcessor() = default;

juce::AudioProcessorEditor* TK1AudioProcessor::createEditor()
{
    // The caller takes ownership of the editor.
    return new TK1AudioProcessorEditor (*this);
}

HiHatVoice::Params TK1AudioProcessor::buildParamsSnapshot() const
{
    HiHatVoice::Params p;
    // The thirteen pointers follow parameterIds, and the fourteenth parameter, output, comes back
    // as the return value. All are float pointers, so two in the wrong order would compile and
    // swap two settings.
    p.outputGain = readParameters ({ &p.tune, &p.metal, &p.harmonics, &p.hpCut, &p.bpCut, &p.shimmerQ, &p.decay,
                                     &p.hold, &p.noise, &p.color, &p.drive, &p.tone, &p.width });
    return p;
}

void TK1AudioProcessor::renderVoice (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    const auto channels = buffer.getNumChannels();
    // A mono buffer gets just the left signal, and channels beyond the second are not written
    // here.
    auto* left = channels > 0 ? buffer.getWritePointer (0, start) : nullptr;
    auto* right = channels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (int i = 0; i < count; ++i)
    {
        float l, r;
        // The voice advances even when no channel takes the samples, so its envelopes keep time.
        voice.renderStereo (l, r);
        if (left != nullptr)
            left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }
}

// JUCE's plug-in wrappers call this function by name to create the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TK1AudioProcessor();
}
