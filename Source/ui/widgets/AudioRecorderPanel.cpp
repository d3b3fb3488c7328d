/*
 * Turns clicks and slider moves into calls on the recorder module and mirrors the module's state
 * back into the controls. The display follows through refreshFromModule(), which compares the
 * module with the remembered lastState and wasRecording to notice when the transport changes or a
 * recording ends. The end of a recording hands the take to the waveform view. Saving goes from the
 * chooser to saveTakeTo() and on to the module, whose reply arrives in a callback that may outlive
 * the panel.
 */
#include "ui/widgets/AudioRecorderPanel.h"

#include "engine/AudioRecorderModule.h"
#include "project/Project.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

namespace
{
    void styleLabel (juce::Label& label)
    {
        label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    // A slider used as a meter: it ignores the mouse and has no text box. The project's
    // look-and-feel is set only if a project exists, and the destructor takes it off again.
    void styleLevelBar (juce::Slider& slider)
    {
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setRange (0.0, 1.0, 0.01);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
        slider.setInterceptsMouseClicks (false, false);

        if (auto* project = Project::getInstance())
            slider.setLookAndFeel (project->lookAndFeel);
    }
}

// thumbnailView is declared before module and so is built first; its arguments therefore come from
// the parameter, not from the reference that is still unset.
AudioRecorderPanel::AudioRecorderPanel (AudioRecorderModule& recorder)
    : thumbnailView (recorder.bufferSize, (float) recorder.sampleRate),
      module (recorder)
{
    thumbnailView.setName ("new component");
    recordButton.setButtonText (TRANS ("Record"));
    playButton.setButtonText (TRANS ("Play"));
    saveButton.setButtonText (TRANS ("Save"));
    monitorButton.setButtonText (TRANS ("Monitor"));
    timeLabel.setText (TRANS ("0:00"), juce::dontSendNotification);
    gainLabel.setText (TRANS ("Gain") + "\n", juce::dontSendNotification);
    timeCaption.setText (TRANS ("Time"), juce::dontSendNotification);

    for (auto* label : { &timeLabel, &gainLabel, &timeCaption })
        styleLabel (*label);

    styleLevelBar (vuSliderLeft);
    styleLevelBar (vuSliderRight);

    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setRange (0.0, 1.0, 0.01);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 20);
    gainSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00263238));

    for (auto* button : std::initializer_list<juce::Button*> { &recordButton, &playButton, &saveButton, &monitorButton })
        button->addListener (this);

    gainSlider.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &thumbnailView, &recordButton, &playButton, &saveButton,
                                                                 &timeLabel, &vuSliderLeft, &vuSliderRight, &monitorButton,
                                                                 &gainSlider, &gainLabel, &timeCaption })
        addAndMakeVisible (child);

    setSize (1000, 400);
    // The listener is already attached, so this asynchronous change reaches the module as a gain
    // of 1 once the message loop runs.
    gainSlider.setValue (1.0, juce::sendNotificationAsync);

    onSaveFailed = [] (const juce::String& reason)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Take not saved", reason);
    };

    // Starting from the module's present state keeps a panel opened during a recording from seeing
    // a transition that did not happen, while the recording's end is still noticed.
    lastState = (int) module.getTransportState();
    wasRecording = module.isRecording();
    startTimer (50);
}

AudioRecorderPanel::~AudioRecorderPanel()
{
    stopTimer();
    // The sliders only refer to the project's look-and-feel, so they let go of it before they are
    // destroyed.
    vuSliderLeft.setLookAndFeel (nullptr);
    vuSliderRight.setLookAndFeel (nullptr);
}

void AudioRecorderPanel::toggleRecording()
{
    // Any running transport stops; only a stopped recorder starts recording.
    const auto start = module.getTransportState() == AudioRecorderModule::idle;
    module.setTransportState (start ? AudioRecorderModule::recording : AudioRecorderModule::idle);
    recordButton.setButtonText (start ? "Stop recording" : "Start recording");
    // Refreshed before the broadcast, so that listeners find the controls up to date.
    refreshFromModule();
    sendChangeMessage();
}

void AudioRecorderPanel::togglePlayback()
{
    const auto start = module.getTransportState() == AudioRecorderModule::idle;
    module.setTransportState (start ? AudioRecorderModule::playing : AudioRecorderModule::idle);
    playButton.setButtonText (start ? "Stop playback" : "Start playback");
    refreshFromModule();
    sendChangeMessage();
}

void AudioRecorderPanel::refreshFromModule()
{
    const auto state = (int) module.getTransportState();
    const auto recording = module.isRecording();
    const auto rate = module.sampleRate > 0.0 ? module.sampleRate : 44100.0;

    // The module's trigger input toggles recording without the button.
    if (state != lastState)
    {
        if (state == AudioRecorderModule::recording || lastState == AudioRecorderModule::recording)
            recordButton.setButtonText (state == AudioRecorderModule::recording ? "Stop recording" : "Start recording");

        if (state == AudioRecorderModule::playing)
            thumbnailView.setCurrentPosition (0);

        lastState = state;
    }

    if (recording)
    {
        timeLabel.setText (module.getTimeText(), juce::dontSendNotification);
    }
    else if (wasRecording)
    {
        // The take is complete: show it and its length.
        const auto length = module.getTakeLength();
        // Wraps the module's memory without copying it and covers only the recorded length. The
        // constructor wants non-const pointers, hence the cast, but the samples are only read. The
        // view keeps its own reduced levels, so the wrapper may go at the end of this block.
        juce::AudioBuffer<float> take (const_cast<float* const*> (module.getTakeBuffer().getArrayOfReadPointers()),
                                       module.getTakeBuffer().getNumChannels(), length);
        thumbnailView.setSampleBuffer (length > 0 ? &take : nullptr);
        thumbnailView.setStartPosition (0);
        thumbnailView.setEndPosition (length);
        // The time is cut to whole seconds: 154350 samples at 44100 Hz are 3.5 s and are passed on
        // as 3.
        timeLabel.setText (AudioRecorderModule::formatTime ((int) ((double) length / rate)), juce::dontSendNotification);
    }

    // Updated after the branch above, so that the take is loaded once, on the first refresh that
    // finds the recording ended.
    wasRecording = recording;

    if (state == AudioRecorderModule::playing)
        thumbnailView.setCurrentPosition (module.getPlayCounter());

    vuSliderLeft.setValue (juce::jlimit (0.0, 1.0, (double) module.getLeftLevel()), juce::dontSendNotification);
    vuSliderRight.setValue (juce::jlimit (0.0, 1.0, (double) module.getRightLevel()), juce::dontSendNotification);
}

void AudioRecorderPanel::timerCallback()
{
    refreshFromModule();
}

void AudioRecorderPanel::buttonClicked (juce::Button* button)
{
    if (button == &recordButton)
    {
        toggleRecording();
    }
    else if (button == &playButton)
    {
        togglePlayback();
    }
    else if (button == &saveButton)
    {
        chooseFileAndSave();
    }
    else if (button == &monitorButton)
    {
        // A toggle button flips before it notifies its listeners, so this is the new state.
        module.setMonitoring (monitorButton.getToggleState());
        sendChangeMessage();
    }
}

void AudioRecorderPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &gainSlider)
        module.setGain ((float) gainSlider.getValue());
}

void AudioRecorderPanel::chooseFileAndSave()
{
    // A running recording is ended before a file is picked, and the refresh below lets the
    // controls follow without waiting for the next timer tick.
    if (module.isRecording())
        module.setTransportState (AudioRecorderModule::idle);

    refreshFromModule();

    // Held in a member because the dialog is asynchronous and its chooser has to outlive this
    // call; another save replaces the earlier chooser.
    chooser = std::make_unique<AttachedFileChooser> ("Select file to save", juce::File(), "*", this);
    juce::WeakReference<AudioRecorderPanel> weak (this);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [weak] (const AttachedFileChooser& fileChooser)
                          {
                              // An empty File means that nothing was chosen, and then nothing is
                              // saved.
                              const auto target = fileChooser.getResult();

                              if (weak != nullptr && target != juce::File())
                                  weak->saveTakeTo (target);
                          });
}

void AudioRecorderPanel::saveTakeTo (const juce::File& target, std::function<void (juce::Result, juce::File)> onDone)
{
    juce::WeakReference<AudioRecorderPanel> weak (this);

    // The reply may come after the panel is gone. Logging and onDone need no panel and still
    // happen, while onSaveFailed is a member and is called only if the weak reference still holds.
    module.saveTake (target, [weak, onDone] (juce::Result result, juce::File written)
    {
        if (result.wasOk())
        {
            juce::Logger::writeToLog ("Recorder take saved to " + written.getFullPathName());
        }
        else
        {
            juce::Logger::writeToLog ("Recorder take not saved: " + result.getErrorMessage());

            if (weak != nullptr && weak->onSaveFailed)
                weak->onSaveFailed (result.getErrorMessage());
        }

        if (onDone)
            onDone (result, written);
    });
}

void AudioRecorderPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, 0.0f, 0.0f, (float) getHeight());
}

void AudioRecorderPanel::resized()
{
    const auto h = (double) getHeight();
    // Vertical positions follow the panel's height, while the controls keep fixed heights: at 400
    // pixels the waveform ends at 80 and the first row of buttons starts at 88.
    const auto y = [h] (double proportion) { return juce::roundToInt (h * proportion); };

    thumbnailView.setBounds (0, 0, getWidth(), y (0.2));
    recordButton.setBounds (16, y (0.22), 150, 24);
    playButton.setBounds (176, y (0.22), 150, 24);
    saveButton.setBounds (336, y (0.22), 104, 24);
    timeLabel.setBounds (848, y (0.2259), 48, 24);
    vuSliderLeft.setBounds (552, y (0.22), 208, 8);
    vuSliderRight.setBounds (552, y (0.2494), 208, 8);
    monitorButton.setBounds (456, y (0.22), 87, 24);
    gainSlider.setBounds (552, y (0.28), 288, 24);
    gainLabel.setBounds (488, y (0.28), 47, 24);
    timeCaption.setBounds (776, y (0.2259), 47, 24);

    // Taking the parent's height makes setSize() call resized() again from in here; the nested
    // call finds equal heights, which ends the recursion. This comes last so that the nested
    // layout is the one that stays.
    if (auto* parent = getParentComponent())
        if (getHeight() != parent->getHeight())
            setSize (getWidth(), parent->getHeight());
}
