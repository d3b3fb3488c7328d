/*
 * Collects the settings for an audio export and passes them on as a Request; it renders nothing
 * itself. Browsing goes through the replaceable chooseFile callback into setOutputFile, and the
 * start button runs check before getRequest feeds onStart. The chosen file is kept in outputFile,
 * while the other settings live only in their widgets and are read at the moment of starting.
 * Closing the dialog is left to the owner's callbacks.
 */
#include "ui/main/BounceDialog.h"

#include "NumberText.h"

BounceDialog::BounceDialog()
{
    showError = [] (const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export Error", text);
    };

    chooseFile = [this] (std::function<void (const juce::File&)> done)
    {
        // The chooser is a member because launchAsync returns before the user has answered; a
        // local one would be destroyed while still in use.
        chooser = std::make_unique<AttachedFileChooser> ("Select output file for bounce",
                                                         juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.wav", this);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [done] (const AttachedFileChooser& fc) { done (fc.getResult()); });
    };

    setupComponents();
    setSize (500, 480);
}

void BounceDialog::setupComponents()
{
    outputFileLabel.setText ("Output File:", juce::dontSendNotification);
    pathLabel.setText ("No file selected", juce::dontSendNotification);
    durationLabel.setText ("Duration (seconds):", juce::dontSendNotification);
    sampleRateLabel.setText ("Sample Rate:", juce::dontSendNotification);
    bitDepthLabel.setText ("Bit Depth:", juce::dontSendNotification);

    for (auto* label : { &outputFileLabel, &pathLabel, &durationLabel, &sampleRateLabel, &bitDepthLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    pathLabel.setColour (juce::Label::backgroundColourId, juce::Colours::darkgrey.darker (0.4f));
    pathLabel.setColour (juce::Label::outlineColourId, juce::Colours::grey);

    durationEditor.setText ("60.0", false);
    durationEditor.setJustification (juce::Justification::centred);
    // The editor owns the filter and deletes it (the true argument). The filter limits characters
    // and length only, so text such as "1.2.3" can still be typed; the value itself is judged in
    // check.
    durationEditor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (10, "0123456789."), true);
    addAndMakeVisible (durationEditor);

    // Ids start at 1 because a ComboBox uses 0 for "nothing selected". getRequest translates these
    // ids back into numbers, so both places must change together.
    sampleRateBox.addItem ("44100 Hz", 1);
    sampleRateBox.addItem ("48000 Hz", 2);
    sampleRateBox.setSelectedId (1, juce::dontSendNotification);
    bitDepthBox.addItem ("16 Bit", 1);
    bitDepthBox.addItem ("24 Bit", 2);
    bitDepthBox.setSelectedId (2, juce::dontSendNotification);

    // The casts give the initialiser list a single element type, since the widgets are of
    // different classes.
    for (juce::Component* c : { (juce::Component*) &sampleRateBox, (juce::Component*) &bitDepthBox, (juce::Component*) &markerRangeToggle,
                                (juce::Component*) &mp3Toggle, (juce::Component*) &oggToggle, (juce::Component*) &browseButton,
                                (juce::Component*) &startButton, (juce::Component*) &cancelButton })
        addAndMakeVisible (c);

    for (auto* toggle : { &markerRangeToggle, &mp3Toggle, &oggToggle })
        toggle->setToggleState (false, juce::dontSendNotification);

    browseButton.onClick = [this]
    {
        if (chooseFile)
            chooseFile ([safeThis = juce::Component::SafePointer<BounceDialog> (this)] (const juce::File& chosen)
            {
                if (safeThis != nullptr && chosen != juce::File())
                    safeThis->setOutputFile (chosen);
            });
    };

    startButton.onClick = [this] { start(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
}

void BounceDialog::setOutputFile (const juce::File& chosen)
{
    // A different extension is replaced, not extended: "take.mp3" and "take" both become
    // "take.wav".
    outputFile = chosen.hasFileExtension (".wav") ? chosen : chosen.withFileExtension (".wav");
    pathLabel.setText (outputFile.getFullPathName(), juce::dontSendNotification);
}

// Static and fed through its parameters, so it can run without a dialog. The file is tested first,
// so a form with both faults reports the missing file; a duration of exactly 0 fails too.
juce::Result BounceDialog::check (const juce::File& file, const juce::String& durationText)
{
    if (file.getFullPathName().isEmpty())
        return juce::Result::fail ("Please select an output file first.");

    if (NumberText::toDouble (durationText) <= 0.0)
        return juce::Result::fail ("Duration must be greater than 0.");

    return juce::Result::ok();
}

// Reads the widgets without validating them, so call check first, as start does. A selection other
// than id 2 means 44100 Hz, and one other than id 1 means 24 bit.
BounceDialog::Request BounceDialog::getRequest() const
{
    Request request;
    request.file = outputFile;
    request.seconds = NumberText::toDouble (durationEditor.getText());
    request.sampleRate = sampleRateBox.getSelectedId() == 2 ? 48000.0 : 44100.0;
    request.bitDepth = bitDepthBox.getSelectedId() == 1 ? 16 : 24;
    request.useMarkerRange = markerRangeToggle.getToggleState();
    request.exportMp3 = mp3Toggle.getToggleState();
    request.exportOgg = oggToggle.getToggleState();
    return request;
}

// On a failed check the form stays as it is, so the user can correct it and start again; onStart
// is reached only with input that passed.
void BounceDialog::start()
{
    const auto checked = check (outputFile, durationEditor.getText());

    if (checked.failed())
    {
        if (showError)
            showError (checked.getErrorMessage());

        return;
    }

    if (onStart)
        onStart (getRequest());
}

void BounceDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f));
    // The title takes the top 40 pixels at most. The rows begin at y = 70 (20 margin plus 50
    // skipped in resized), clear of it.
    g.drawText ("Export Audio Settings", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 40)),
                juce::Justification::centred, true);
}

// Slices rows off the remaining area from top to bottom. At the initial 500 x 480 the area below
// the title is 390 high and the rows with their gaps use 370, so one more row of 40 would need a
// taller dialog.
void BounceDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    const int w = area.getWidth();
    const auto labelWidth = juce::jmin (w, 150);
    area.removeFromTop (50);

    auto row = area.removeFromTop (30);
    outputFileLabel.setBounds (row.removeFromLeft (labelWidth));
    // The width shrinks with the dialog and never goes negative: w = 460 gives 100, w = 160 gives
    // 10, and w below 150 gives 0.
    browseButton.setBounds (row.removeFromRight (juce::jmax (0, juce::jmin (w - 150, 100))));

    // Captures the area by reference, so each call uses up space and the calls must follow the
    // visual order.
    const auto nextRow = [&area] (int gap, int height) { area.removeFromTop (gap); return area.removeFromTop (height); };

    pathLabel.setBounds (nextRow (10, 30));

    row = nextRow (10, 30);
    durationLabel.setBounds (row.removeFromLeft (labelWidth));
    durationEditor.setBounds (row.removeFromLeft (juce::jmax (0, juce::jmin (w - 150, 100))));

    row = nextRow (10, 30);
    sampleRateLabel.setBounds (row.removeFromLeft (labelWidth));
    sampleRateBox.setBounds (row.removeFromLeft (juce::jmax (0, juce::jmin (w - 150, 150))));

    row = nextRow (10, 30);
    bitDepthLabel.setBounds (row.removeFromLeft (labelWidth));
    bitDepthBox.setBounds (row.removeFromLeft (juce::jmax (0, juce::jmin (w - 150, 150))));

    markerRangeToggle.setBounds (nextRow (10, 30));
    mp3Toggle.setBounds (nextRow (10, 30));
    oggToggle.setBounds (nextRow (10, 30));

    row = nextRow (20, 40);
    // Taken from the right edge, so Cancel ends up outermost with Start Bounce 10 pixels to its
    // left.
    cancelButton.setBounds (row.removeFromRight (juce::jmin (w, 100)));
    row.removeFromRight (10);
    startButton.setBounds (row.removeFromRight (100));
}
