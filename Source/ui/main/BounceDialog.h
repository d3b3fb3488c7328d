#pragma once

#include "ui/widgets/AttachedFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The export form: output file, length in seconds, file rate, bit depth,
    marker range and the extra Ogg and MP3 files. It checks its input on
    start and hands it to its start callback. Message thread. */
class BounceDialog : public juce::Component
{
public:
    /** What a valid form asks for. */
    struct Request
    {
        juce::File file;
        double seconds = 0.0;
        double sampleRate = 44100.0;
        int bitDepth = 24;
        bool useMarkerRange = false;
        bool exportMp3 = false;
        bool exportOgg = false;
    };

    BounceDialog();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The form's input, or the message that says what is missing. */
    static juce::Result check (const juce::File& file, const juce::String& durationText);
    Request getRequest() const;

    /** Takes a chosen file as the output, with the extension ".wav". */
    void setOutputFile (const juce::File& chosen);
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    /** Called with a valid request; the caller starts the export and closes the dialog. */
    std::function<void (const Request&)> onStart;
    std::function<void()> onCancel;
    /** Shows a failed check (tests replace the message box). */
    std::function<void (const juce::String&)> showError;
    /** Asks for the output file and answers with it, or with nothing on cancel (tests replace the chooser). */
    std::function<void (std::function<void (const juce::File&)>)> chooseFile;

    juce::Label outputFileLabel, pathLabel, durationLabel, sampleRateLabel, bitDepthLabel;
    juce::TextButton browseButton { "Browse..." }, startButton { "Start Bounce" }, cancelButton { "Cancel" };
    juce::TextEditor durationEditor;
    juce::ComboBox sampleRateBox, bitDepthBox;
    juce::ToggleButton markerRangeToggle { "Use Marker Range (if set)" };
    juce::ToggleButton mp3Toggle { "Also export MP3 (requires lame)" };
    juce::ToggleButton oggToggle { "Also export OGG Vorbis" };

private:
    void setupComponents();
    void start();

    juce::File outputFile;
    std::unique_ptr<AttachedFileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BounceDialog)
};
