#pragma once

#include "ui/widgets/AudioThumbnailComponent.h"
#include "ui/widgets/AttachedFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioRecorderModule;

/** The control surface of the audio recorder module: the take's waveform,
    Record, Play and Save, a Monitor switch, the input gain, two level bars
    and the take's time. The transport state lives in the module, which the
    audio thread reads; the panel sets it and follows it with a 50 ms timer,
    so a recording started by the module's trigger input shows here too.

    A take is saved through a file chooser; a save that writes nothing is
    reported in a message box. Message thread only. The module must outlive
    the panel. */
class AudioRecorderPanel : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::Button::Listener,
                           public juce::Slider::Listener,
                           private juce::Timer
{
public:
    explicit AudioRecorderPanel (AudioRecorderModule& recorder);
    ~AudioRecorderPanel() override;

    /** What the Record button does: recording on or off. */
    void toggleRecording();
    /** What the Play button does: playback when stopped, otherwise stop. */
    void togglePlayback();

    /** Writes the take to target (never replacing a file) and reports the
        outcome to onDone on the message thread; a failure is also shown. */
    void saveTakeTo (const juce::File& target, std::function<void (juce::Result, juce::File)> onDone = {});

    /** Shows why a take was not saved; a warning box by default. */
    std::function<void (const juce::String&)> onSaveFailed;

    /** Brings the controls up to the module's state (what the timer runs). */
    void refreshFromModule();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    AudioThumbnailComponent thumbnailView;
    juce::TextButton recordButton { "recordButton" }, playButton { "playButton" }, saveButton { "saveButton" };
    juce::Label timeLabel { "timeLabel", "0:00" };
    juce::Slider vuSliderLeft { "vuSliderLeft" }, vuSliderRight { "vuSliderRight" };
    juce::ToggleButton monitorButton { "new toggle button" };
    juce::Slider gainSlider { "gainSLider" };
    juce::Label gainLabel { "gainLabel", "Gain\n" }, timeCaption { "timeLabel2", "Time" };

private:
    void timerCallback() override;
    void chooseFileAndSave();

    AudioRecorderModule& module;
    int lastState = 0;
    bool wasRecording = false;
    std::unique_ptr<AttachedFileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioRecorderPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorderPanel)
};
