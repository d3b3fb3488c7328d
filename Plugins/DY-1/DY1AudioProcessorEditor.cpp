/*
 * Builds the compressor's fixed-size window and ties its controls to the processor. Attachments
 * carry values both ways between controls and parameters, which leaves presets, layout, painting
 * and meters to the code here. Preset actions go through showCurrentPreset, which takes the
 * selection from the preset manager's index rather than from the click. Meter values come from the
 * processor's atomics, which a timer on the message thread polls and copies into the meter
 * components. The constructor's order matters: controls are styled and filled before their
 * attachments are made, and the destructor releases the attachments before the controls go.
 */
#include "DY1AudioProcessorEditor.h"

#include "DY1Colours.h"

using namespace DY1Colours;

namespace
{
    // DejaVu Sans stands in for Arial on Linux; the look-and-feel draws labels
    // with its own font in the end.
    juce::Font editorFont (float height, int style)
    {
        return juce::Font (ElegantDarkLookAndFeel::defaultTypefaceName, height, style);
    }

    void styleHeaderButton (juce::TextButton& button, const juce::String& text, juce::Colour textColour)
    {
        button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, buttonBody);
        button.setColour (juce::TextButton::textColourOffId, textColour);
    }

    // Clicking has to flip the toggle state, as that state is what a button attachment passes on
    // to its parameter.
    void styleToggle (juce::TextButton& button, const juce::String& text)
    {
        button.setButtonText (text);
        button.setClickingTogglesState (true);
        button.setColour (juce::TextButton::buttonColourId, buttonBody);
        button.setColour (juce::TextButton::buttonOnColourId, toggleOnBody);
        button.setColour (juce::TextButton::textColourOffId, toggleTextOff);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    void styleFadedLabel (juce::Label& label, const juce::String& text, float fontHeight)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (editorFont (fontHeight, juce::Font::bold));
        label.setColour (juce::Label::textColourId, kTextFaded);
        label.setJustificationType (juce::Justification::centred);
    }
}

DY1AudioProcessorEditor::DY1AudioProcessorEditor (DY1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("DY-1", juce::dontSendNotification);
    titleLabel.setFont (editorFont (28.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, kTextBright);
    subtitleLabel.setText ("Compressor", juce::dontSendNotification);
    subtitleLabel.setFont (editorFont (16.0f, juce::Font::plain));
    subtitleLabel.setColour (juce::Label::textColourId, kAccent);

    bypassButton.setButtonText ("BYPASS");
    bypassButton.setClickingTogglesState (true);

    styleHeaderButton (prevButton, "<", kTextBright);
    styleHeaderButton (nextButton, ">", kTextBright);
    const auto stepPreset = [this] (int direction)
    {
        const auto count = (int) processor.presetManager.presets.size();
        // An empty list would make % divide by zero. Adding count keeps the left side from going
        // negative: with 5 presets, (0 + 5 - 1) % 5 = 4 steps back from the first to the last, and
        // (4 + 5 + 1) % 5 = 0 steps on from the last to the first.
        if (count > 0)
            loadPresetAndShow ((processor.presetManager.currentIndex + count + direction) % count);
    };
    prevButton.onClick = [stepPreset] { stepPreset (-1); };
    nextButton.onClick = [stepPreset] { stepPreset (1); };

    presetBox.setColour (juce::ComboBox::backgroundColourId, buttonBody);
    presetBox.setColour (juce::ComboBox::textColourId, kTextBright);
    presetBox.setColour (juce::ComboBox::outlineColourId, kSeparator);
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.onChange = [this]
    {
        // Item ids are the preset index plus 1, and 0 means that nothing is selected.
        if (presetBox.getSelectedId() >= 1)
            loadPresetAndShow (presetBox.getSelectedId() - 1);
    };

    styleHeaderButton (saveButton, "SAVE", kAccent);
    styleHeaderButton (deleteButton, "DEL", warningOrange);
    saveButton.onClick = [this] { showSaveDialog(); };
    deleteButton.onClick = [this] { deleteCurrentPreset(); };

    populatePresetBox();
    showCurrentPreset();

    for (auto* slider : rotaries())
        styleRotary (*slider);
    styleRotary (scHpfSlider);

    const char* captionTexts[] { "THRESHOLD", "RATIO", "ATTACK", "RELEASE", "KNEE", "MAKEUP", "MIX" };
    for (size_t i = 0; i < captions().size(); ++i)
    {
        styleCaption (*captions()[i], captionTexts[i]);
        captions()[i]->setFont (editorFont (11.5f, juce::Font::bold));
    }
    styleCaption (scHpfCaption, "SC HPF");
    scHpfCaption.setFont (editorFont (11.5f, juce::Font::bold));

    sidechainGroup.setText ("SIDECHAIN");
    styleToggle (extInputButton, "EXT INPUT");
    styleToggle (listenButton, "LISTEN");
    scStatusLabel.setText ("Ext: not connected", juce::dontSendNotification);
    scStatusLabel.setFont (editorFont (11.0f, juce::Font::plain));
    scStatusLabel.setColour (juce::Label::textColourId, kTextFaded);
    scStatusLabel.setJustificationType (juce::Justification::centred);

    detectorGroup.setText ("DETECTOR");
    // The items are needed before the attachment is made, as it selects one by the parameter's
    // index; their order has to match the choices of the detector parameter.
    detectorBox.addItem ("Peak", 1);
    detectorBox.addItem ("RMS", 2);
    detectorBox.setJustificationType (juce::Justification::centred);
    styleFadedLabel (modeLabel, "MODE", 11.0f);
    styleToggle (stereoLinkButton, "STEREO LINK");
    styleToggle (autoReleaseButton, "AUTO RELEASE");

    meterGroup.setText ("METERING");
    styleFadedLabel (grLabel, "GR", 10.5f);
    styleFadedLabel (inLabel, "IN", 10.5f);
    styleFadedLabel (outLabel, "OUT", 10.5f);

    thresholdSlider.setTooltip (juce::String::fromUTF8 ("Threshold \xe2\x80\x94 Pegel ab dem komprimiert wird"));
    ratioSlider.setTooltip (juce::String::fromUTF8 ("Ratio \xe2\x80\x94 Verh\xc3\xa4ltnis der Pegelreduktion"));
    attackSlider.setTooltip (juce::String::fromUTF8 ("Attack \xe2\x80\x94 wie schnell der Kompressor zugreift"));
    releaseSlider.setTooltip (juce::String::fromUTF8 ("Release \xe2\x80\x94 wie schnell er wieder losl\xc3\xa4sst"));
    // The literal is split because b is a hexadecimal digit: joined, the escape before it would
    // take it in.
    kneeSlider.setTooltip (juce::String::fromUTF8 ("Knee \xe2\x80\x94 weicher \xc3\x9c" "bergang um den Threshold"));
    makeupSlider.setTooltip (juce::String::fromUTF8 ("Makeup Gain \xe2\x80\x94 Pegelausgleich am Ausgang"));
    mixSlider.setTooltip (juce::String::fromUTF8 ("Dry/Wet Mix \xe2\x80\x94 Parallelkompression"));
    scHpfSlider.setTooltip ("Sidechain Hochpassfilter");
    extInputButton.setTooltip ("Externen Sidechain-Eingang verwenden (statt internem Signal)");
    listenButton.setTooltip (juce::String::fromUTF8 ("Sidechain-Signal abh\xc3\xb6ren (zum Einstellen des HPF)"));
    detectorBox.setTooltip ("Detektor-Modus: Peak (schnell) oder RMS (musikalisch)");
    stereoLinkButton.setTooltip (juce::String::fromUTF8 ("Stereo Link \xe2\x80\x94 gleiche Pegelreduktion auf L/R f\xc3\xbcr stabiles Stereobild"));
    autoReleaseButton.setTooltip (juce::String::fromUTF8 ("Auto Release \xe2\x80\x94 programmabh\xc3\xa4ngige, musikalische Loslasszeit"));

    // Later children lie in front of earlier ones, so a group comes before its contents; otherwise
    // its frame would be drawn over them.
    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &subtitleLabel, &bypassButton, &prevButton, &nextButton, &presetBox, &saveButton, &deleteButton,
             &thresholdSlider, &ratioSlider, &attackSlider, &releaseSlider, &kneeSlider, &makeupSlider, &mixSlider,
             &thresholdCaption, &ratioCaption, &attackCaption, &releaseCaption, &kneeCaption, &makeupCaption, &mixCaption,
             &sidechainGroup, &scHpfSlider, &scHpfCaption, &extInputButton, &listenButton, &scStatusLabel,
             &detectorGroup, &detectorBox, &modeLabel, &stereoLinkButton, &autoReleaseButton,
             &meterGroup, &grMeter, &inMeter, &outMeter, &grLabel, &inLabel, &outLabel })
        addAndMakeVisible (child);

    auto& apvts = processor.apvts;
    // An attachment sets its control to the parameter's present value at once and then keeps both
    // in step. A slider attachment also takes over the range and the double-click value, so it has
    // to follow styleRotary.
    thresholdAttachment = std::make_unique<SliderAttachment> (apvts, "threshold", thresholdSlider);
    ratioAttachment = std::make_unique<SliderAttachment> (apvts, "ratio", ratioSlider);
    attackAttachment = std::make_unique<SliderAttachment> (apvts, "attack", attackSlider);
    releaseAttachment = std::make_unique<SliderAttachment> (apvts, "release", releaseSlider);
    kneeAttachment = std::make_unique<SliderAttachment> (apvts, "knee", kneeSlider);
    makeupAttachment = std::make_unique<SliderAttachment> (apvts, "makeup", makeupSlider);
    mixAttachment = std::make_unique<SliderAttachment> (apvts, "mix", mixSlider);
    scHpfAttachment = std::make_unique<SliderAttachment> (apvts, "scHpf", scHpfSlider);
    bypassAttachment = std::make_unique<ButtonAttachment> (apvts, "bypass", bypassButton);
    extScAttachment = std::make_unique<ButtonAttachment> (apvts, "extSc", extInputButton);
    scListenAttachment = std::make_unique<ButtonAttachment> (apvts, "scListen", listenButton);
    stereoLinkAttachment = std::make_unique<ButtonAttachment> (apvts, "stereoLink", stereoLinkButton);
    autoReleaseAttachment = std::make_unique<ButtonAttachment> (apvts, "autoRelease", autoReleaseButton);
    detectorAttachment = std::make_unique<ComboBoxAttachment> (apvts, "detector", detectorBox);

    setSize (880, 480);
    setResizable (false, false);
    startTimer (33);
}

DY1AudioProcessorEditor::~DY1AudioProcessorEditor()
{
    // lookAndFeel is a member and goes away with this object, so the component must let go of it
    // first.
    setLookAndFeel (nullptr);

    // An attachment refers to its control and unregisters from it when destroyed, so they are
    // released while the controls still exist, whatever the order of the members.
    detectorAttachment.reset();
    autoReleaseAttachment.reset();
    stereoLinkAttachment.reset();
    scListenAttachment.reset();
    extScAttachment.reset();
    bypassAttachment.reset();
    scHpfAttachment.reset();
    mixAttachment.reset();
    makeupAttachment.reset();
    kneeAttachment.reset();
    releaseAttachment.reset();
    attackAttachment.reset();
    ratioAttachment.reset();
    thresholdAttachment.reset();
}

// The order is that of the row from left to right. captions() and the caption texts in the
// constructor have to keep it, since they are paired by index. The side-chain filter's slider is
// left out: it sits in its own group and is styled and placed by itself.
std::array<juce::Slider*, 7> DY1AudioProcessorEditor::rotaries()
{
    return { &thresholdSlider, &ratioSlider, &attackSlider, &releaseSlider, &kneeSlider, &makeupSlider, &mixSlider };
}

std::array<juce::Label*, 7> DY1AudioProcessorEditor::captions()
{
    return { &thresholdCaption, &ratioCaption, &attackCaption, &releaseCaption, &kneeCaption, &makeupCaption, &mixCaption };
}

void DY1AudioProcessorEditor::styleRotary (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 18);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxTextColourId, kTextBright);
    slider.setMouseDragSensitivity (180);
    // The attachment replaces the value with the parameter's default.
    slider.setDoubleClickReturnValue (true, 0.0);
}

void DY1AudioProcessorEditor::styleCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, kTextFaded);
    label.setJustificationType (juce::Justification::centred);
}

void DY1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (kBgTop, 0.0f, 0.0f, kBgBottom, 0.0f, h, false));
    g.fillAll();

    g.setColour (headerBand);
    g.fillRect (0.0f, 0.0f, w, juce::jmin (h, 56.0f));
    g.setColour (kAccent.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (0.0f, 55.0f, w, 1.0f);

    // Spans y = 70 to 242 behind the row of rotaries, which resized() ends at 90 + 148 = 238; the
    // two have to be moved together.
    const juce::Rectangle<float> panel (14.0f, 70.0f, w - 28.0f, 172.0f);
    g.setColour (kPanel);
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (kSeparator);
    g.drawRoundedRectangle (panel, 8.0f, 1.0f);

    // A faint sheen over the top 28 pixels: white at 10 / 255, about 4 %, fades to nothing at 70 +
    // 28 = 98.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x0a), 0.0f, 70.0f,
                                             juce::Colours::transparentBlack, 0.0f, 98.0f, false));
    g.fillRoundedRectangle (14.0f, 70.0f, w - 28.0f, 28.0f, 6.0f);
}

void DY1AudioProcessorEditor::resized()
{
    titleLabel.setBounds (14, 8, 70, 40);
    subtitleLabel.setBounds (78, 12, 110, 40);
    prevButton.setBounds (202, 10, 30, 36);
    nextButton.setBounds (235, 10, 30, 36);
    presetBox.setBounds (271, 10, 381, 36);
    saveButton.setBounds (658, 10, 52, 36);
    deleteButton.setBounds (714, 10, 46, 36);
    bypassButton.setBounds (776, 12, 90, 32);

    // The 14 pixel margins leave 880 - 28 = 852, and 852 / 7 rounds down to a pitch of 121. With 8
    // taken off for the gap a rotary is 113 wide, and the last one runs from 18 + 726 = 744 to
    // 857, inside the panel's right edge at 866.
    const auto contentWidth = getWidth() - 28;
    const auto pitch = contentWidth / 7;
    for (int i = 0; i < 7; ++i)
    {
        captions()[(size_t) i]->setBounds (18 + pitch * i, 74, pitch - 8, 16);
        rotaries()[(size_t) i]->setBounds (18 + pitch * i, 90, pitch - 8, 148);
    }

    // The three groups stand 14 pixels apart: 14 + 306 + 14 = 334, 334 + 238 + 14 = 586, and 586 +
    // 280 = 866 leaves the same margin at the right. Positions inside a group are window
    // coordinates, so they have to move with it.
    sidechainGroup.setBounds (14, 270, 306, 196);
    scStatusLabel.setBounds (26, 292, 282, 16);
    scHpfCaption.setBounds (26, 308, 126, 16);
    scHpfSlider.setBounds (30, 324, 118, 120);
    extInputButton.setBounds (160, 308, 148, 34);
    listenButton.setBounds (160, 350, 148, 34);

    detectorGroup.setBounds (334, 270, 238, 196);
    modeLabel.setBounds (346, 292, 214, 14);
    detectorBox.setBounds (346, 306, 214, 28);
    stereoLinkButton.setBounds (346, 344, 214, 34);
    autoReleaseButton.setBounds (346, 386, 214, 34);

    meterGroup.setBounds (586, 270, 280, 196);
    grLabel.setBounds (596, 292, 130, 16);
    grMeter.setBounds (600, 312, 122, 128);
    inLabel.setBounds (736, 292, 55, 16);
    inMeter.setBounds (740, 312, 47, 128);
    outLabel.setBounds (801, 292, 55, 16);
    outMeter.setBounds (805, 312, 47, 128);
}

void DY1AudioProcessorEditor::populatePresetBox()
{
    // Clearing also drops the selection, so callers follow up with showCurrentPreset. It is silent
    // to keep onChange from running.
    presetBox.clear (juce::dontSendNotification);

    const auto& manager = processor.presetManager;
    presetBox.addSectionHeading ("Factory");
    // The id is the index in the full list plus 1, since a combo box keeps 0 for no selection.
    // User presets go on counting: after 10 factory presets the first one has index 10 and id 11.
    for (int i = 0; i < manager.numFactory; ++i)
        presetBox.addItem (manager.presets[(size_t) i].name, i + 1);

    if ((int) manager.presets.size() > manager.numFactory)
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("User");
        for (int i = manager.numFactory; i < (int) manager.presets.size(); ++i)
            presetBox.addItem (manager.presets[(size_t) i].name, i + 1);
    }
}

void DY1AudioProcessorEditor::showCurrentPreset()
{
    // Silent, because a notification would run onChange and load the preset again. An index of -1
    // would become id 0, which shows no selection.
    presetBox.setSelectedId (processor.presetManager.currentIndex + 1, juce::dontSendNotification);
    deleteButton.setEnabled (processor.presetManager.currentIndex >= processor.presetManager.numFactory);
}

void DY1AudioProcessorEditor::loadPresetAndShow (int index)
{
    // The arrows and the box both come through here. The display is then refreshed from the
    // manager, so it shows the index the manager holds, whether or not that is the one asked for.
    processor.presetManager.loadPreset (index);
    showCurrentPreset();
}

void DY1AudioProcessorEditor::deleteCurrentPreset()
{
    auto& manager = processor.presetManager;
    if (! manager.isCurrentUserPreset())
        return;

    manager.deleteCurrentUserPreset();   // a failed delete leaves the list and the selection as they were
    // Ids follow from list positions, so a removal can shift those after it and the box is rebuilt
    // in full.
    populatePresetBox();
    showCurrentPreset();
}

void DY1AudioProcessorEditor::showSaveDialog()
{
    const auto& manager = processor.presetManager;
    juce::String suggestion;
    // A user preset suggests its own name and a factory preset a new one; an index outside the
    // list leaves the field empty.
    if (juce::isPositiveAndBelow (manager.currentIndex, (int) manager.presets.size()))
        suggestion = manager.isCurrentUserPreset() ? manager.presets[(size_t) manager.currentIndex].name : juce::String ("My Preset");

    // Plug-ins run no modal loop: the window reports its result through a callback.
    auto* window = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", suggestion);
    window->addButton ("Save", 1);
    window->addButton ("Cancel", 0);
    // The final true lets JUCE delete the window once it is dismissed, after the callback has run,
    // so window is still valid inside it. The editor may have been closed by then, hence the weak
    // reference, which turns null. Cancel returns 0 and saves nothing.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakEditor = juce::WeakReference<DY1AudioProcessorEditor> (this), window] (int result)
        {
            if (result == 1 && weakEditor != nullptr)
                weakEditor->saveAs (window->getTextEditorContents ("name"));
        }), true);
}

void DY1AudioProcessorEditor::saveAs (const juce::String& typedName)
{
    if (typedName.isEmpty())
        return;

    const auto saved = processor.presetManager.saveUserPreset (typedName);
    // The box is rebuilt before the result is looked at, so list and selection match the manager
    // after a failure too.
    populatePresetBox();
    showCurrentPreset();

    if (saved.failed())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                "The preset could not be saved.\n" + saved.getErrorMessage(), "OK", this);
}

void DY1AudioProcessorEditor::timerCallback()
{
    // The meters' fields are written and painted on the message thread; the atomics make the
    // crossing from the audio thread.
    grMeter.gainReductionDb = processor.gainReductionDb.load();
    inMeter.levelDb = processor.inputLevelDb.load();
    outMeter.levelDb = processor.outputLevelDb.load();

    const auto externalWanted = processor.apvts.getRawParameterValue ("extSc")->load() > 0.5f;
    const auto connected = processor.sidechainActive.load();

    // The switch decides first: with it off the text is "Internal sidechain" even if the host has
    // connected one. With it on, the accent colour marks a connected input and the warning colour
    // a missing one.
    juce::String status = "Internal sidechain";
    auto colour = kTextFaded;
    if (externalWanted)
    {
        status = connected ? "Ext: connected" : "Ext: not connected";
        colour = connected ? kAccent : warningOrange;
    }

    if (scStatusLabel.getText() != status)
        scStatusLabel.setText (status, juce::dontSendNotification);
    scStatusLabel.setColour (juce::Label::textColourId, colour);

    // Setting the fields draws nothing by itself, so the meters are asked to repaint.
    grMeter.repaint();
    inMeter.repaint();
    outMeter.repaint();
}
