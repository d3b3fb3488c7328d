#pragma once

#include "ui/main/ArrangeSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The dialog in which the user lists a song's sections (eight rows of name
    and loop lengths, filled with a default song), chooses whether markers are
    placed and sees the song's length. Arrange and Cancel call back to the
    opener, which closes the dialog's window. Message thread. */
class AutoArrangeDialog : public juce::Component
{
public:
    AutoArrangeDialog (double loopLengthSeconds, double numBars);
    ~AutoArrangeDialog() override;

    std::function<void()> onArrange;
    std::function<void()> onCancel;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Recomputes the summary line from the rows. */
    void updateSummary();

    /** The rows with a name and at least one repeat, in row order. */
    std::vector<ArrangeSection> getSections() const;
    bool getPlaceMarkers() const { return markerSwitch.getToggleState(); }

    /** "Gesamt: <blocks> Bloecke  ~ <m>:<ss> min" for blocks loops of loopLengthSeconds. */
    static juce::String summaryText (double loopLengthSeconds, int blocks);

    /** The leading decimal digits of text (none gives 0). */
    static int readRepeats (const juce::String& text);

    static constexpr int numRows = 8;

    // The parts, for the window that shows them and for tests.
    juce::Label& getSummaryLabel() noexcept { return summaryLabel; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::TextEditor& getNameEditor (int row) { return *nameEditors[(size_t) row]; }
    juce::TextEditor& getRepeatEditor (int row) { return *repeatEditors[(size_t) row]; }
    juce::ToggleButton& getMarkerSwitch() noexcept { return markerSwitch; }
    juce::TextButton& getArrangeButton() noexcept { return arrangeButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    double loopLengthSeconds = 0.0;
    double numBars = 0.0;
    juce::Label titleLabel, infoLabel, sectionHead, repeatHead, summaryLabel;
    std::vector<std::unique_ptr<juce::TextEditor>> nameEditors, repeatEditors;
    juce::ToggleButton markerSwitch;
    juce::TextButton arrangeButton { "Arrange" }, cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoArrangeDialog)
};
