/*
 * Builds the synthesizer's window and ties its controls to the processor's parameter tree, which
 * holds their values. The constructor styles and attaches the controls and sets the size last,
 * which makes JUCE call resized() at once; resized() then places them in fixed pixel rows. paint()
 * draws the panels behind those rows from its own coordinates, so moving a row means changing both
 * methods.
 */
#include "OV1AudioProcessorEditor.h"

using namespace SynthEditorParts;

OV1AudioProcessorEditor::OV1AudioProcessorEditor (OV1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      visualizer (owner.synth),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      presetDialogs (owner.presetManager, *this)
{
    setLookAndFeel (&lookAndFeel);

    styleTitles (*this, titleLabel, "OV - 1", subtitleLabel, "Velour Pad Synthesizer");

    connectPresetRow (*this, presetRow(), owner.presetManager, presetDialogs);

    addAndMakeVisible (characterBox);
    // Items go in before the attachment below, because the attachment selects the current
    // parameter value as it is created and needs the list to do so. Ids start at 1 since JUCE
    // reserves 0 for no selection; the order matches PadVisualizer::characterName.
    characterBox.addItemList ({ "Warm Pad", "Bright Pad", "Strings", "Choir", "Glass", "Air" }, 1);
    characterAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (owner.apvts, "character", characterBox);

    styleSelectorCaption (*this, characterLabel, "CHARACTER");
    styleSelectorCaption (*this, octaveLabel, "OCTAVE");

    addAndMakeVisible (octaveSlider);
    octaveSlider.setSliderStyle (juce::Slider::IncDecButtons);
    octaveSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 22);
    styleTextBox (octaveSlider);
    // The attachment gives the slider its range and step from the parameter, so none is set here.
    // It is declared after the slider in the class and is therefore destroyed before it.
    octaveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (owner.apvts, "octave", octaveSlider);

    addAndMakeVisible (visualizer);

    configureKnob (*this, textureKnob, owner.apvts, "texture", "TEXTURE");
    configureKnob (*this, warmthKnob, owner.apvts, "warmth", "WARMTH");
    configureKnob (*this, brightnessKnob, owner.apvts, "brightness", "BRIGHTNESS");
    configureKnob (*this, driveKnob, owner.apvts, "drive", "DRIVE");
    configureKnob (*this, attackKnob, owner.apvts, "attack", "ATTACK");
    configureKnob (*this, releaseKnob, owner.apvts, "release", "RELEASE");
    configureKnob (*this, movementKnob, owner.apvts, "movement", "MOVEMENT");
    configureKnob (*this, lfoRateKnob, owner.apvts, "lforate", "LFO RATE");
    configureKnob (*this, lushnessKnob, owner.apvts, "lushness", "LUSHNESS");
    configureKnob (*this, delayKnob, owner.apvts, "delay", "DELAY");
    configureKnob (*this, spaceKnob, owner.apvts, "space", "SPACE");
    configureKnob (*this, widthKnob, owner.apvts, "width", "WIDTH");
    configureKnob (*this, volumeKnob, owner.apvts, "volume", "VOLUME");

    addAndMakeVisible (keyboard);
    keyboard.setLowestVisibleKey (36);
    keyboard.setKeyWidth (16.0f);

    presetFollower.start();

    setResizable (false, false);
    // Kept at the end: resized() runs inside this call and restyles volumeKnob, which
    // configureKnob must already have set up.
    setSize (1100, 760);
}

OV1AudioProcessorEditor::~OV1AudioProcessorEditor()
{
    // JUCE requires a look-and-feel to be released before it is destroyed, and lookAndFeel is a
    // member of this same editor.
    setLookAndFeel (nullptr);
}

SynthEditorParts::PresetRow OV1AudioProcessorEditor::presetRow()
{
    return { titleLabel, subtitleLabel, presetBox, prevButton, nextButton, saveButton, deleteButton, folderButton };
}

void OV1AudioProcessorEditor::rebuildPresetCombo()
{
    presetFollower.refill();
}

void OV1AudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    layoutHeader (getLocalBounds(), presetRow());

    visualizer.setBounds (20, 84, std::max (0, width - 40), 248);

    // At 1100 pixels (1100 - 72) / 6 gives 171, so the columns start at 36, 207, 378 and so on,
    // and the last ends at 1062.
    const auto columnWidth = std::max (0, width - 72) / 6;
    const auto placeRow = [columnWidth] (std::initializer_list<Knob*> knobs, int captionY)
    {
        int column = 0;
        for (auto* knob : knobs)
        {
            const auto x = 36 + column++ * columnWidth;
            knob->label.setBounds (x, captionY, columnWidth, 18);
            knob->slider.setBounds (x + 4, captionY + 22, std::max (0, columnWidth - 8), 60);
        }
    };
    placeRow ({ &textureKnob, &warmthKnob, &brightnessKnob, &driveKnob, &attackKnob, &releaseKnob }, 366);
    placeRow ({ &movementKnob, &lfoRateKnob, &lushnessKnob, &delayKnob, &spaceKnob, &widthKnob }, 504);

    characterLabel.setBounds (32, 630, 200, 16);
    characterBox.setBounds (32, 650, 200, 12);
    octaveLabel.setBounds (32 + 200 + 16, 630, 170, 16);
    octaveSlider.setBounds (32 + 200 + 16, 650, 170, 12);

    // Right-aligned: 32 + 1036 - 180 = 888 at full width, ending 32 pixels short of the edge.
    const auto volumeX = 32 + std::max (0, width - 64) - 180;
    volumeKnob.label.setBounds (volumeX, 630, 180, 16);
    volumeKnob.slider.setBounds (volumeX, 652, 180, 8);
    volumeKnob.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeKnob.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 18);

    keyboard.setBounds (20, 684, std::max (0, width - 40), std::max (40, height - 696));
}

void OV1AudioProcessorEditor::paint (juce::Graphics& g)
{
    paintBackground (g, getWidth(), getHeight());
    const auto width = (float) getWidth();

    // Top, height and title. TONE spans 344 to 474 around captions and knobs placed from 366 to
    // 448, and 8 pixels separate one panel from the next.
    const std::tuple<float, float, const char*> panels[] { { 344.0f, 130.0f, "TONE" }, { 482.0f, 130.0f, "MOTION  &  SPACE" },
                                                           { 620.0f, 56.0f, "PERFORMANCE" } };
    for (const auto& [y, panelHeight, title] : panels)
        paintPanel (g, { 20.0f, y, std::max (0.0f, width - 40.0f), panelHeight }, title, 200.0f);
}
