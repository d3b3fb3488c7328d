/*
 * Edits the start, end, loop and pitch of the sampler's selected slot, loads files into it and
 * runs recordings. The slot is looked up again in each handler, so a change of selection needs no
 * call here except updateValues to refresh the controls. Values flow from slot to controls in
 * applyValues and back in sliderValueChanged and buttonClicked. Work posted to the message queue
 * holds a weak reference, since the panel may be gone when it runs.
 */
#include "ui/patch/SamplePropertiesPanel.h"

#include "modules/sound/SamplerModule.h"
#include "ui/widgets/AttachedFileChooser.h"
#include "ui/widgets/AudioThumbnailComponent.h"

namespace
{
void styleLabel (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    // The text is also the translation key, so the trailing newline that some callers pass is part
    // of the key; without a translation it is shown as it is.
    label.setText (TRANS (text), juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void styleSlider (juce::Slider& slider, const juce::String& name, juce::Slider::TextEntryBoxPosition box,
                  double minimum, double maximum, double step)
{
    slider.setName (name);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (box, false, 80, 20);
    slider.setRange (minimum, maximum, step);
}

// The lamp's two states, drawn here: a pale square while off, a red one while lit.
juce::Image lampImage (juce::Colour colour)
{
    // Cleared to transparent, so the area around the rounded square stays see-through. The inset
    // of 4 leaves room for the outline, which is 3 wide and centred on the edge.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillRoundedRectangle (4.0f, 4.0f, 56.0f, 56.0f, 6.0f);
    g.setColour (colour.darker (0.4f));
    g.drawRoundedRectangle (4.0f, 4.0f, 56.0f, 56.0f, 6.0f, 3.0f);
    return image;
}
}

SamplePropertiesPanel::SamplePropertiesPanel (SamplerModule* owner)
    : module (owner)
{
    loadButton.setName ("loadSampleButton");
    loadButton.setButtonText (TRANS ("Load sample"));
    loadButton.setBounds (8, 8, 150, 24);

    // A placeholder range: applyValues replaces it with one that fits the loaded sample. The pitch
    // range below is not changed there.
    styleSlider (startSlider, "sampleStartSlider", juce::Slider::TextBoxLeft, 0.0, 10.0, 1.0);
    startSlider.setBounds (8, 72, 280, 24);
    styleLabel (startLabel, "startLabel", "Sample start\n");
    startLabel.setBounds (8, 40, 150, 24);
    styleLabel (endLabel, "endLabel", "Sample end\n");
    endLabel.setBounds (496, 40, 150, 24);
    styleSlider (endSlider, "sampleEndSlider", juce::Slider::TextBoxRight, 0.0, 10.0, 1.0);
    endSlider.setBounds (296, 72, 280, 24);

    loopButton.setName ("loopToggleButton");
    loopButton.setButtonText (TRANS ("loopSample"));
    loopButton.setBounds (168, 128, 104, 24);

    styleSlider (pitchSlider, "pitchSlider", juce::Slider::TextBoxRight, 0.25, 2.0, 0.025);
    pitchSlider.setBounds (296, 128, 280, 24);
    styleLabel (pitchLabel, "pitchLabel", "Pitch\n");
    pitchLabel.setBounds (496, 104, 56, 24);

    recordButton.setName ("recordButton");
    recordButton.setButtonText (TRANS ("Record sample"));
    recordButton.setBounds (176, 8, 150, 24);

    const auto pale = lampImage (juce::Colour (0xffd8d8d0));
    const auto red = lampImage (juce::Colour (0xffe02020));
    recordingLamp.setName ("new button");
    // The red image is the one for the pressed state, which ImageButton also draws while its
    // toggle state is on; timerCallback uses that to light the lamp.
    recordingLamp.setImages (false, true, true, pale, 1.0f, {}, pale, 1.0f, {}, red, 1.0f, {});
    recordingLamp.setBounds (544, 8, 31, 32);

    styleLabel (timeLabel, "timeLabel", "0:00");
    timeLabel.setBounds (352, 8, 39, 24);

    // The listeners are added after the ranges and texts are set. The lamp gets none, as it only
    // indicates.
    for (auto* button : { static_cast<juce::Button*> (&loadButton), static_cast<juce::Button*> (&loopButton),
                          static_cast<juce::Button*> (&recordButton) })
        button->addListener (this);

    for (auto* slider : { &startSlider, &endSlider, &pitchSlider })
        slider->addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &loadButton, &startSlider, &startLabel, &endLabel, &endSlider,
                                                                 &loopButton, &pitchSlider, &pitchLabel, &recordButton,
                                                                 &recordingLamp, &timeLabel })
        addAndMakeVisible (child);

    setSize (600, 400);
}

SamplePropertiesPanel::~SamplePropertiesPanel()
{
    stopTimer();
    // Turns the weak references held by queued callbacks null, so that those callbacks do nothing.
    masterReference.clear();
}

void SamplePropertiesPanel::setModule (SamplerModule* owner, AudioThumbnailComponent* waveformView)
{
    // Neither pointer is owned, and both are checked for null before use. The controls keep their
    // old values until updateValues is called.
    module = owner;
    waveform = waveformView;
}

void SamplePropertiesPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void SamplePropertiesPanel::updateValues()
{
    // Returns before anything has changed. The slot is read when the message runs, so the controls
    // show whichever slot is selected by then.
    juce::WeakReference<SamplePropertiesPanel> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* panel = self.get())
            panel->applyValues();
    });
}

void SamplePropertiesPanel::applyValues()
{
    auto* slot = module != nullptr ? module->getSlot (module->getSelectedSlot()) : nullptr;
    if (slot == nullptr)
        return;

    // Each value is read once, so the ranges and positions below are worked out from the same
    // numbers even if the slot changes meanwhile.
    const auto start = slot->start.load();
    const auto end = slot->end.load();
    const auto length = slot->length.load();

    loopButton.setToggleState (slot->loop.load(), juce::dontSendNotification);

    if (waveform != nullptr)
    {
        waveform->setStartPosition ((int) start);
        waveform->setEndPosition ((int) end);
    }

    // An empty slot (end 0) has no valid points: its sliders are shown
    // disabled on 0 ... 1, so nothing can be written outside the sample.
    const bool hasSample = length > 0 && end > 0;
    startSlider.setEnabled (hasSample);
    endSlider.setEnabled (hasSample);

    // With length 1000, start 100 and end 500, the start slider covers 0 to 499 and the end slider
    // 101 to 1000. The lower bound of 1 keeps the start range from collapsing when end is 1. An
    // interval of 0 means no snapping; sliderValueChanged drops the fraction.
    startSlider.setRange (0.0, hasSample ? (double) juce::jmax<juce::int64> (1, end - 1) : 1.0, 0.0);
    endSlider.setRange (hasSample ? (double) juce::jmin (start + 1, length) : 0.0,
                        hasSample ? (double) juce::jmax<juce::int64> (length, start + 1) : 1.0, 0.0);

    // Set after the ranges, because a slider clamps its value to the range in force. A changed
    // value reaches sliderValueChanged in a later message, which limits it and writes it to the
    // slot.
    startSlider.setValue ((double) start, juce::sendNotificationAsync);
    endSlider.setValue ((double) end, juce::sendNotificationAsync);
    pitchSlider.setValue ((double) slot->pitch.load(), juce::sendNotificationAsync);
}

void SamplePropertiesPanel::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
    {
        const auto file = askForFile();
        // An empty File means that the choice was cancelled. The result of the load is not needed
        // here, since loadChosenFile shows its own error message.
        if (file != juce::File())
            loadChosenFile (file);
    }
    else if (button == &loopButton)
    {
        if (auto* slot = module != nullptr ? module->getSlot (module->getSelectedSlot()) : nullptr)
            slot->loop = loopButton.getToggleState();
    }
    else if (button == &recordButton)
    {
        if (recording)
            stopRecording();
        else
            startRecording();
    }
}

juce::File SamplePropertiesPanel::askForFile()
{
    // The hook, when set, replaces the dialog. Where modal loops are not permitted and no hook is
    // set, the empty File returned below counts as a cancelled choice.
    if (chooseFile)
        return chooseFile();

   #if JUCE_MODAL_LOOPS_PERMITTED
    AttachedFileChooser chooser (TRANS ("Select file to open"), {}, "*", this);
    if (chooser.browseForFileToOpen())
        return chooser.getResult();
   #endif

    return {};
}

juce::Result SamplePropertiesPanel::loadChosenFile (const juce::File& file)
{
    // Read once, so the path is stored under the same slot that received the sample.
    const int slotNumber = module != nullptr ? module->getSelectedSlot() : -1;
    auto* slot = module != nullptr ? module->getSlot (slotNumber) : nullptr;
    if (slot == nullptr)
        return juce::Result::fail ("No sample slot is selected.");

    try
    {
        slot->loadSample (file);
    }
    catch (const std::exception& e)
    {
        // The sampler keeps its previous sample, so the slot's path stays too.
        const auto message = "Could not load " + file.getFullPathName() + ": " + e.what();
        juce::Logger::writeToLog (message);
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Load sample"), message);
        return juce::Result::fail (message);
    }

    // Reached only when loadSample did not throw, so path and sample change together.
    module->samplePaths[(size_t) slotNumber] = file.getFullPathName();
    module->showSelectedWaveform();
    showSelectedBuffer();
    return juce::Result::ok();
}

void SamplePropertiesPanel::showSelectedBuffer()
{
    if (waveform == nullptr || module == nullptr)
        return;

    // An empty slot leaves the view as it is, unlike SampleEditor::showSelectedSlot, which passes
    // null.
    if (auto* slot = module->getSlot (module->getSelectedSlot()); slot != nullptr && slot->length > 0)
        waveform->setSampleBuffer (&slot->getSampleBuffer());
}

void SamplePropertiesPanel::startRecording()
{
    if (recording)
        return;

    // Reset before the timer starts, as timerCallback shows this count. The label keeps the time
    // of the previous recording until the first tick, one second later, sets it to 0:00.
    recordingTime = 0;
    recording = true;

    juce::WeakReference<SamplePropertiesPanel> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* panel = self.get())
            panel->recordButton.setButtonText (TRANS ("Stop recording"));
    });

    if (module != nullptr)
        module->startRecording();

    startTimer (1000);
}

void SamplePropertiesPanel::stopRecording()
{
    if (! recording)
        return;

    recording = false;

    juce::WeakReference<SamplePropertiesPanel> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* panel = self.get())
            panel->recordButton.setButtonText (TRANS ("Start recording"));
    });

    // The module stops before the buffer is shown below, so the view gets what the slot holds once
    // recording has ended.
    if (module != nullptr)
        module->stopRecording();

    stopTimer();
    showSelectedBuffer();
}

void SamplePropertiesPanel::timerCallback()
{
    recordingLamp.setToggleState (! recordingLamp.getToggleState(), juce::dontSendNotification);
    updateRecordingTime();
    ++recordingTime;
}

juce::String SamplePropertiesPanel::formatRecordingTime (int seconds)
{
    // Padding keeps two digits for the seconds: 65 gives 1:05. Minutes are not carried into hours,
    // so 3600 gives 60:00.
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

void SamplePropertiesPanel::updateRecordingTime()
{
    timeLabel.setText (formatRecordingTime (recordingTime), juce::dontSendNotification);
}

void SamplePropertiesPanel::sliderValueChanged (juce::Slider* slider)
{
    auto* slot = module != nullptr ? module->getSlot (module->getSelectedSlot()) : nullptr;
    if (slot == nullptr)
        return;

    const auto length = slot->length.load();

    if (slider == &startSlider)
    {
        // Points stay inside the loaded sample whatever the slider shows.
        const auto start = juce::jlimit<juce::int64> (0, juce::jmax<juce::int64> (0, length - 1), (juce::int64) startSlider.getValue());
        slot->start = start;
        // The slot's position moves along with its start, so each change of the start point also
        // resets it.
        slot->position = start;
        if (waveform != nullptr)
            waveform->setStartPosition ((int) start);
    }
    else if (slider == &endSlider)
    {
        // Unlike start, end may equal the length: 1000 is allowed for 1000 samples.
        const auto end = juce::jlimit<juce::int64> (0, length, (juce::int64) endSlider.getValue());
        slot->end = end;
        if (waveform != nullptr)
            waveform->setEndPosition ((int) end);
    }
    else if (slider == &pitchSlider)
    {
        slot->setPitch ((float) pitchSlider.getValue());
    }

    if (waveform != nullptr)
        waveform->repaint();
}
