/*
 * Ties each widget to one field of the shared Settings object. The constructor fills the widgets
 * from the fields without sending notifications; afterwards a change handler compares the widget's
 * value with its field, and a difference is stored and saved at once. Toggles and sliders carry
 * their handler as a lambda, while the combo box reports through comboBoxChanged. The layout hands
 * out height from the top down, so a panel that is too short flattens its lower rows to zero
 * height.
 */
#include "app/GeneralSettingsPanel.h"

#include "app/SettingsPalette.h"
#include "project/Settings.h"

namespace
{
    // The pointer to member lets one function serve every bool setting. The lambda refers to the
    // toggle that owns it, so that reference cannot outlive its target.
    void bindToggle (juce::ToggleButton& toggle, bool Settings::* field)
    {
        SettingsPalette::styleToggle (toggle, SettingsPalette::textPrimary);
        toggle.setToggleState (Settings::getInstance().*field, juce::dontSendNotification);
        toggle.onClick = [&toggle, field]
        {
            auto& settings = Settings::getInstance();

            // A field that already holds the new state causes no write to disk.
            if (toggle.getToggleState() != settings.*field)
            {
                settings.*field = toggle.getToggleState();
                settings.save();
            }
        };
    }

    // Does for a double field what bindToggle does for a bool, with the limits copied into the
    // lambda for the later clamp.
    void bindSlider (juce::Slider& slider, double Settings::* field, double minimum, double maximum)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 22);
        // The range must be set before the value, because setValue clamps and snaps to the range
        // in force. With a minimum of 0.1, a stored 0.1234 shows as 0.125; the field keeps 0.1234
        // until the slider is moved.
        slider.setRange (minimum, maximum, 0.005);
        slider.setNumDecimalPlacesToDisplay (3);
        slider.setValue (Settings::getInstance().*field, juce::dontSendNotification);
        slider.setColour (juce::Slider::backgroundColourId, SettingsPalette::surfaceLight);
        slider.setColour (juce::Slider::trackColourId, SettingsPalette::accent);
        slider.setColour (juce::Slider::thumbColourId, SettingsPalette::accentSecondary);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, SettingsPalette::surfaceLight);
        slider.setColour (juce::Slider::textBoxTextColourId, SettingsPalette::textPrimary);
        slider.setColour (juce::Slider::textBoxOutlineColourId, SettingsPalette::border);
        slider.onValueChange = [&slider, field, minimum, maximum]
        {
            auto& settings = Settings::getInstance();
            const auto value = juce::jlimit (minimum, maximum, slider.getValue());

            // The tolerance ignores floating-point noise and lies far below the 0.005 step, so a
            // real move of the slider is still saved.
            if (std::abs (value - settings.*field) >= 1.0e-6)
            {
                settings.*field = value;
                settings.save();
            }
        };
    }
}

GeneralSettingsPanel::GeneralSettingsPanel()
{
    for (auto* header : { &outputTypeLabel, &stretchHeaderLabel })
    {
        header->setColour (juce::Label::textColourId, SettingsPalette::textPrimary);
        header->setFont (juce::Font (15.0f, juce::Font::bold));
    }

    for (auto* label : { &blockSizeLabel, &intervalLabel })
        label->setColour (juce::Label::textColourId, SettingsPalette::textPrimary);

    outputTypeBox.addItem ("AudioOut", 1);
    outputTypeBox.addItem ("AuxOut", 2);
    // Item ids start at 1 because JUCE reserves 0 for "nothing selected". A stored 1 selects id 2,
    // and any other stored value shows as "AudioOut".
    outputTypeBox.setSelectedId (Settings::getInstance().newTrackOutputType == 1 ? 2 : 1, juce::dontSendNotification);
    SettingsPalette::applyTo (outputTypeBox);
    outputTypeBox.addListener (this);

    bindToggle (openPluginWindowToggle, &Settings::openPluginWindowAutomatically);
    bindToggle (showSplashToggle, &Settings::showSplashOnStartup);
    bindToggle (autoArmToggle, &Settings::autoTrackArming);
    bindSlider (blockSizeSlider, &Settings::stretchBlockPercent, Settings::minStretchBlock, Settings::maxStretchBlock);
    bindSlider (intervalSlider, &Settings::stretchIntervalPercent, Settings::minStretchInterval, Settings::maxStretchInterval);
    bindToggle (preserveFormantsToggle, &Settings::stretchFormantPreservation);

    // The element type is spelled out because pointers to different widget classes would not
    // deduce to one list type.
    for (auto* child : std::initializer_list<juce::Component*> { &outputTypeLabel, &outputTypeBox, &openPluginWindowToggle,
                                                                 &showSplashToggle, &autoArmToggle, &stretchHeaderLabel,
                                                                 &blockSizeLabel, &blockSizeSlider, &intervalLabel,
                                                                 &intervalSlider, &preserveFormantsToggle })
        addAndMakeVisible (child);
}

GeneralSettingsPanel::~GeneralSettingsPanel()
{
    outputTypeBox.removeListener (this);
}

void GeneralSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &outputTypeBox)
        return;

    auto& settings = Settings::getInstance();
    // The reverse of the mapping in the constructor: id 2 is stored as 1, any other id as 0.
    const auto type = outputTypeBox.getSelectedId() == 2 ? 1 : 0;

    if (type != settings.newTrackOutputType)
    {
        settings.newTrackOutputType = type;
        settings.save();
    }
}

void GeneralSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPalette::surface);
}

void GeneralSettingsPanel::resized()
{
    // Leaves a 20 px margin on each side. All rows and gaps add up to 290 px, so a panel 330 px
    // high shows everything at full size.
    const auto w = juce::jmax (0, getWidth() - 40);
    auto left = juce::jmax (0, getHeight() - 40);
    auto y = 20;

    // Hands out at most what is left of the height, so no row or gap becomes negative.
    const auto take = [&left] (int size) { const auto taken = juce::jmin (left, size); left -= taken; return taken; };
    // Places one row, then moves y past it and its gap. At a panel height of 100, 60 px are
    // available: the first row takes 34 and its gap 10, the second row gets the remaining 16, and
    // the later rows get 0.
    const auto row = [&] (int height, int gap, const std::function<void (int, int)>& place)
    {
        const auto h = take (height);
        place (y, h);
        y += h;
        y += take (gap);
    };

    row (34, 10, [&] (int top, int h)
    {
        // The label has first claim on the width. With w = 300 it takes 260 and the box gets the
        // remaining 40.
        const auto labelWidth = juce::jmin (w, 260);
        outputTypeLabel.setBounds (20, top, labelWidth, h);
        outputTypeBox.setBounds (20 + labelWidth, top, juce::jmin (w - labelWidth, 180), h);
    });
    row (28, 6, [&] (int top, int h) { openPluginWindowToggle.setBounds (20, top, juce::jmin (w, 440), h); });
    row (28, 6, [&] (int top, int h) { showSplashToggle.setBounds (20, top, juce::jmin (w, 440), h); });
    row (28, 22, [&] (int top, int h) { autoArmToggle.setBounds (20, top, juce::jmin (w, 440), h); });
    row (24, 6, [&] (int top, int h) { stretchHeaderLabel.setBounds (20, top, w, h); });

    for (auto [label, slider, gap] : { std::tuple<juce::Label*, juce::Slider*, int> { &blockSizeLabel, &blockSizeSlider, 6 },
                                       std::tuple<juce::Label*, juce::Slider*, int> { &intervalLabel, &intervalSlider, 8 } })
    {
        // Structured bindings cannot be captured directly by a lambda before C++20, so the two
        // pointers are copied into captures of their own.
        row (28, gap, [&, label = label, slider = slider] (int top, int h)
        {
            const auto labelWidth = juce::jmin (w, 220);
            label->setBounds (20, top, labelWidth, h);
            slider->setBounds (20 + labelWidth, top, juce::jmin (w - labelWidth, 330), h);
        });
    }

    row (28, 0, [&] (int top, int h) { preserveFormantsToggle.setBounds (20, top, juce::jmin (w, 440), h); });
}
