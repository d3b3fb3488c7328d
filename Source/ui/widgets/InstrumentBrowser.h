#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Instruments" tab of the property view: a filter field above the
    names of the plug-ins the plug-in manager knows. Choosing a name (double
    click, or return when exactly one name is shown) asks the owner to add an
    instrument track for it. Message thread. */
class InstrumentBrowser : public juce::Component,
                          public juce::ListBoxModel
{
public:
    InstrumentBrowser();
    ~InstrumentBrowser() override;

    /** Reads the names from the plug-in manager again, sorted ignoring case;
        the filter text stays. */
    void refresh();

    /** Shows the names that contain the trimmed filter text, ignoring case. */
    void applyFilter();

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    std::function<void (const juce::String&)> onInstrumentChosen;

    juce::TextEditor filterEditor;
    juce::ListBox list;
    juce::StringArray allNames;
    juce::StringArray shownNames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentBrowser)
};
