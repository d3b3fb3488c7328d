/*
 * Builds the plugin window and places its controls at fixed pixel positions. Controls reach the
 * processor through attachments to its parameter tree, while preset actions go through
 * presetManager. The order of knobSpecs drives both wiring and layout: the constructor binds knob
 * i to entry i, and resized turns i into a panel row and column. paint draws the panels behind
 * them from the same row spacing, so the two functions must change together.
 */
#include "NB1AudioProcessorEditor.h"

using namespace SynthEditorParts;

namespace
{
    constexpr const char* panelTitles[] { "GRAIN", "MOTION  &  CHARACTER", "SPACE  &  OUTPUT" };
}

// Six entries in a row fill one panel, left to right. Entry 8, reverse, lands in row 1, column 2,
// under the second title, so moving an entry can move its knob to another panel.
const std::array<NB1AudioProcessorEditor::KnobSpec, NB1AudioProcessorEditor::numKnobs> NB1AudioProcessorEditor::knobSpecs { {
    { "position", "POSITION" }, { "spray", "SPRAY" }, { "grainsize", "SIZE" }, { "density", "DENSITY" }, { "pitch", "PITCH" },
    { "pitchspray", "P. SPRAY" },
    { "movement", "MOVEMENT" }, { "panspread", "PAN" }, { "reverse", "REVERSE" }, { "tone", "TONE" }, { "attack", "ATTACK" },
    { "release", "RELEASE" },
    { "lushness", "LUSHNESS" }, { "space", "SPACE" }, { "width", "WIDTH" }, { "drive", "DRIVE" }, { "lforate", "LFO RATE" },
    { "volume", "VOLUME" },
} };

NB1AudioProcessorEditor::NB1AudioProcessorEditor (NB1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      visualizer (owner.engine),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      presetDialogs (owner.presetManager, *this)
{
    setLookAndFeel (&lookAndFeel);

    styleTitles (*this, titleLabel, "NB - 1", subtitleLabel, "Velour Granular Synthesizer");

    connectPresetRow (*this, presetRow(), owner.presetManager, presetDialogs);

    addAndMakeVisible (sourceCombo);
    // Item IDs start at 1 because a ComboBox uses 0 for no selection. The items must exist before
    // the attachment is made, as it selects the current one at once.
    for (int source = 0; source < GranularEngine::numSources; ++source)
        sourceCombo.addItem (GranularEngine::getSourceName (source), source + 1);
    sourceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (owner.apvts, "source", sourceCombo);

    styleSelectorCaption (*this, sourceLabel, "SOURCE");
    styleSelectorCaption (*this, octaveLabel, "OCTAVE");

    addAndMakeVisible (octaveSlider);
    octaveSlider.setSliderStyle (juce::Slider::IncDecButtons);
    octaveSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 22);
    styleTextBox (octaveSlider);
    // The attachment takes range and step from the parameter, so neither is set on the slider.
    octaveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (owner.apvts, "octave", octaveSlider);

    addAndMakeVisible (visualizer);

    for (size_t i = 0; i < knobs.size(); ++i)
        configureKnob (*this, knobs[i], owner.apvts, knobSpecs[i].parameterId, knobSpecs[i].caption);

    addAndMakeVisible (keyboard);
    // Note 36 lies two octaves below middle C, which is 60.
    keyboard.setLowestVisibleKey (36);
    keyboard.setKeyWidth (16.0f);

    presetFollower.start();

    setResizable (false, false);
    // Setting the size calls resized straight away, so it follows the setup of the children.
    setSize (editorWidth, editorHeight);
}

NB1AudioProcessorEditor::~NB1AudioProcessorEditor()
{
    // lookAndFeel is a member and dies before the base component, which must not be left pointing
    // at it.
    setLookAndFeel (nullptr);
}

SynthEditorParts::PresetRow NB1AudioProcessorEditor::presetRow()
{
    // Components cannot be copied, so the row refers to the editor's own members and must not
    // outlive it.
    return { titleLabel, subtitleLabel, presetCombo, prevButton, nextButton, saveButton, deleteButton, folderButton };
}

void NB1AudioProcessorEditor::rebuildPresetCombo()
{
    presetFollower.refill();
}

void NB1AudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    layoutHeader (getLocalBounds(), presetRow());

    visualizer.setBounds (20, 84, std::max (0, width - 40), 280);

    const auto knobArea = std::max (0, width - 72);
    // At the full width of 1180 the area is 1108 and a column 184, which leaves 4 pixels over at
    // the right.
    const auto columnWidth = knobArea / 6;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Knob 13 gives row 2, column 1: x is 36 + 184 = 220 and the label's y is 398 + 276 = 674.
        const auto panelRow = (int) i / 6, column = (int) i % 6;
        const auto x = 36 + column * columnWidth;
        const auto widthHere = std::max (0, std::min (columnWidth, knobArea - column * columnWidth));
        knobs[i].label.setBounds (x, 398 + 138 * panelRow, widthHere, 18);
        knobs[i].slider.setBounds (x + 4, 420 + 138 * panelRow, std::max (widthHere - 8, 0), 60);
    }

    auto selectors = juce::Rectangle<int> (32, 796, std::max (0, width - 64), 40);
    auto sourceColumn = selectors.removeFromLeft (240);
    sourceLabel.setBounds (sourceColumn.removeFromTop (16));
    sourceColumn.removeFromTop (4);
    sourceCombo.setBounds (sourceColumn.removeFromTop (20));
    selectors.removeFromLeft (16);
    auto octaveColumn = selectors.removeFromLeft (180);
    octaveLabel.setBounds (octaveColumn.removeFromTop (16));
    octaveColumn.removeFromTop (4);
    octaveSlider.setBounds (octaveColumn.removeFromTop (20));

    // At height 930 the keyboard is 930 - 866 = 64 high and ends 12 pixels above the bottom edge.
    // Below 906 it stays at 40.
    keyboard.setBounds (20, 854, std::max (0, width - 40), std::max (40, std::max (height, 906) - 866));
}

void NB1AudioProcessorEditor::paint (juce::Graphics& g)
{
    paintBackground (g, getWidth(), getHeight());
    // The step of 138 is a panel's height of 130 plus a gap of 8, and matches the knob rows in
    // resized.
    for (int panelRow = 0; panelRow < 3; ++panelRow)
        paintPanel (g, { 20.0f, 376.0f + 138.0f * (float) panelRow, (float) getWidth() - 40.0f, 130.0f }, panelTitles[panelRow], 240.0f);
}
