/*
 * Defines the plugin's parameters and factory presets and turns the current values into settings
 * for the kick voice. The order of parameterIds() ties the parts together: preset values and the
 * pointers in buildParamsSnapshot() are matched to it by position, so a reordering has to be made
 * in all of them. The constructor hands the layout to the base class, adds the presets and then
 * finishes the setup.
 */
#include "BX1AudioProcessor.h"

#include "BX1AudioProcessorEditor.h"
#include "DrumEnvelope.h"
#include "DrumParameterTexts.h"

using namespace DrumParameterTexts;

namespace
{
    // Names the two ends of the shape range: 0.04 reads "Sine" and 0.96 reads "Tri", while 0.05
    // and 0.95 themselves still show as percentages. This affects the text alone; at 0.04 the
    // voice still blends in 4 percent triangle.
    juce::String shapeText (float value)
    {
        if (value < 0.05f)
            return "Sine";
        if (value > 0.95f)
            return "Tri";
        return percent (value);
    }
}

const juce::StringArray& BX1AudioProcessor::parameterIds()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const juce::StringArray ids { "tune", "pitchAmt", "pitchTime", "bodyDecay", "bodyShape", "clickLevel",
                                         "clickTone", "subLevel", "drive", "punch", "tone", "output" };
    return ids;
}

// The number before each text formatter is the default. It matches the "Init" preset and the
// defaults in KickVoice::Params, with 0 dB output corresponding to a gain of 1, so change them
// together.
juce::AudioProcessorValueTreeState::ParameterLayout BX1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeParameter ("tune", "Tune", 30.0f, 150.0f, 0.1f, 0.5f, 50.0f, decimals (1, " Hz")));
    layout.add (makeParameter ("pitchAmt", "Pitch Amount", 0.0f, 60.0f, 0.1f, 1.0f, 36.0f, signedDecimals (1, " st")));
    layout.add (makeParameter ("pitchTime", "Pitch Time", 1.0f, 200.0f, 0.1f, 0.35988784f, 35.0f, decimals (1, " ms")));
    layout.add (makeParameter ("bodyDecay", "Decay", 30.0f, 2000.0f, 1.0f, 0.41449085f, 500.0f, whole (" ms")));
    layout.add (makeParameter ("bodyShape", "Shape", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, shapeText));
    layout.add (makeParameter ("clickLevel", "Click", 0.0f, 1.0f, 0.001f, 1.0f, 0.35f, percent));
    layout.add (makeParameter ("clickTone", "Click Tone", 200.0f, 8000.0f, 1.0f, 0.3868528f, 2200.0f, frequency));
    layout.add (makeParameter ("subLevel", "Sub", 0.0f, 1.0f, 0.001f, 1.0f, 0.45f, percent));
    layout.add (makeParameter ("drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.2f, percent));
    layout.add (makeParameter ("punch", "Punch", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, percent));
    layout.add (makeParameter ("tone", "Tone", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, tone));
    layout.add (makeParameter ("output", "Output", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, decimals (1, " dB")));
    return layout;
}

BX1AudioProcessor::BX1AudioProcessor()
    : DrumVoiceProcessor ({ "BX-1", "BX1State", { "BX-1", ".bx1preset" } }, createParameterLayout())
{
    // Pairs a preset's values with the ids by position, so a list needs twelve values in that
    // order.
    const auto add = [this] (const char* name, std::initializer_list<float> values)
    {
        addFactoryPreset (name, parameterIds(), values);
    };
    add ("Init",          { 50, 36, 35, 500, 0, 0.35f, 2200, 0.45f, 0.2f, 0.3f, 0, 0 });
    // Read against the id order, this is a 45 Hz kick with a 28 semitone sweep, so its pitch
    // starts near 45 * 2^(28/12) = 227 Hz.
    add ("Deep House",    { 45, 28, 45, 650, 0, 0.2f, 1500, 0.55f, 0.15f, 0.25f, -0.1f, 0 });
    add ("Techno Pillar", { 52, 32, 30, 420, 0, 0.3f, 2400, 0.4f, 0.35f, 0.45f, 0.05f, 1.5f });
    add ("808 Sub",       { 38, 18, 60, 900, 0, 0.1f, 1200, 0.7f, 0.1f, 0.1f, -0.3f, 0 });
    add ("909 Punch",     { 60, 24, 18, 280, 0, 0.55f, 3000, 0.3f, 0.25f, 0.55f, 0.1f, 1 });
    add ("Trap Boom",     { 42, 40, 50, 1000, 0, 0.25f, 1800, 0.65f, 0.3f, 0.4f, -0.2f, 1 });
    add ("Hard Stomp",    { 58, 30, 22, 340, 0.4f, 0.45f, 2800, 0.35f, 0.55f, 0.65f, 0.15f, 2 });
    add ("Lo-Fi Thump",   { 48, 26, 40, 520, 0.2f, 0.18f, 1100, 0.4f, 0.4f, 0.3f, -0.4f, 0 });
    add ("Industrial",    { 55, 38, 25, 380, 0.6f, 0.6f, 3500, 0.3f, 0.65f, 0.55f, 0.25f, 1 });
    add ("Dubstep Wob",   { 40, 20, 70, 1100, 0, 0.15f, 1400, 0.75f, 0.2f, 0.2f, -0.25f, 0 });
    add ("Minimal Click", { 65, 22, 16, 220, 0, 0.65f, 4000, 0.2f, 0.1f, 0.5f, 0.2f, -1 });
    add ("Cinematic Hit", { 35, 44, 80, 1500, 0.3f, 0.3f, 1800, 0.65f, 0.45f, 0.5f, -0.1f, 2 });
    add ("Acid Pump",     { 70, 26, 20, 300, 0.5f, 0.5f, 3200, 0.25f, 0.5f, 0.6f, 0.3f, 1.5f });
    add ("Soft Round",    { 46, 30, 55, 720, 0, 0.2f, 1300, 0.5f, 0.05f, 0.15f, -0.05f, 0 });
    add ("Fat Drumkit",   { 55, 28, 28, 450, 0.1f, 0.4f, 2500, 0.4f, 0.3f, 0.4f, 0, 0.5f });
    // Comes last, once all the presets have been added.
    finishSetup (parameterIds());
}

BX1AudioProcessor::~BX1AudioProcessor() = default;

// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* BX1AudioProcessor::createEditor()
{
    return new BX1AudioProcessorEditor (*this);
}

KickVoice::Params BX1AudioProcessor::buildParamsSnapshot() const
{
    KickVoice::Params p;
    // The eleven pointers follow the id order from tune to tone. The twelfth id, output, has no
    // pointer; the call's return value becomes the linear gain instead. clickDecay is not listed
    // and keeps its default of 6 ms.
    p.gain = readParameters ({ &p.tune, &p.pitchAmt, &p.pitchTime, &p.bodyDecay, &p.bodyShape, &p.clickLevel,
                               &p.clickTone, &p.subLevel, &p.drive, &p.punch, &p.tone });
    return p;
}

// Renders the inherited voice into count samples of the buffer, beginning at start.
void BX1AudioProcessor::renderVoice (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    renderMonoVoice (voice, buffer, start, count);
}

// The entry point through which JUCE's plugin wrappers create the processor; the caller owns the
// result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BX1AudioProcessor();
}
