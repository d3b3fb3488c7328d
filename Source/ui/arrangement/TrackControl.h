#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class PluginModule;
class Track;

/** The header in the 140-pixel column left of a lane: the track's name and
    colour, mute, solo, automation-lane and record-arm toggles, pan and
    volume, and the boxes that choose what the two automation lanes edit (a
    plug-in parameter; a bus's send, volume, pan or mute).

    It keeps no value of its own: every control writes straight into the
    track and is re-read by refresh(), which the arrangement calls after each
    lane change. The arrangement creates, places and deletes headers; a
    header never changes its own bounds. Message thread only. */
class TrackControl : public juce::Component,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener
{
public:
    explicit TrackControl (Track* track);
    ~TrackControl() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** Re-reads name, toggles, pan and volume (no notifications) and refills
        and shows the boxes of each automation lane that is visible. */
    void refresh();

    void populatePluginBox();
    void populateParamBox();
    void populateBusBox();
    void populateBusParamBox();

    Track* getTrack() const noexcept { return track; }

    /** Toggle buttons with a recessed look when on and a raised look when off. */
    class RecessedToggleLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    };

    /** Combo boxes whose pop-up menus are large enough to hit comfortably. */
    class AutoComboLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getPopupMenuFont() override;
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight) override;
        int getPopupMenuBorderSize() override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
    };

    static constexpr juce::uint32 panelColour = 0xff1c1f25, textColour = 0xffe8e9ec, dimColour = 0xffa8acb4,
                                  sliderBackColour = 0xff15171c, noTrackColour = 0xff2a2a2a;

private:
    void setUpButton (juce::TextButton& button, const juce::String& text, juce::uint32 onColour, bool state);
    void setUpBox (juce::ComboBox& box, const juce::String& placeholder);
    void showPluginAutomation (bool visible);
    void showBoxes (bool ofBusLane, bool visible);
    void applyBusTarget();
    static void markEmpty (juce::ComboBox& box, const juce::String& text);

    // Shared by every header; they outlive each header that uses them.
    juce::SharedResourcePointer<AutoComboLookAndFeel> comboLook;
    juce::SharedResourcePointer<RecessedToggleLookAndFeel> toggleLook;

public:
    Track* track = nullptr;   // not owned; null disables every handler
    juce::Label nameLabel;
    juce::TextButton muteButton, soloButton, automationButton, busAutomationButton, recordButton;
    juce::Slider panSlider, volumeSlider;
    juce::Label panLabel, volumeLabel;
    juce::ComboBox pluginBox, paramBox, busBox, busParamBox;
    std::vector<std::pair<juce::String, PluginModule*>> pluginTargets;   // behind pluginBox, in item order
    std::vector<std::pair<juce::int64, juce::String>> busTargets;        // behind busBox, in item order

private:
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackControl)
};
