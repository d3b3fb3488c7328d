#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "General" tab of the settings dialog: the application settings, each
    written to settings.xml at once when (and only when) its value changes.
    Message thread only. */
class GeneralSettingsPanel : public juce::Component,
                             public juce::ComboBox::Listener
{
public:
    GeneralSettingsPanel();
    ~GeneralSettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Label outputTypeLabel { {}, "Output type when creating tracks:" };
    juce::ComboBox outputTypeBox;
    juce::ToggleButton openPluginWindowToggle { "Open plugin window automatically" };
    juce::ToggleButton showSplashToggle { "Show splash on startup" };
    juce::ToggleButton autoArmToggle { "Auto-arm clicked track (disarm others)" };
    juce::Label stretchHeaderLabel { {}, "Time-stretch quality" };
    juce::Label blockSizeLabel { {}, "Block size (% of sample rate):" };
    juce::Slider blockSizeSlider;
    juce::Label intervalLabel { {}, "Interval (% of sample rate):" };
    juce::Slider intervalSlider;
    juce::ToggleButton preserveFormantsToggle { "Preserve formants on pitch shift" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingsPanel)
};
