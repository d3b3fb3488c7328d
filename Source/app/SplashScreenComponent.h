#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The splash window's content: the application's picture with its name and
    version, "Continue" and "Don't show on startup" (which writes the setting
    "showSplashOnStartup" at once). Continue, a click on the picture, Escape
    or the close button end it. Message thread only. */
class SplashScreenComponent : public juce::Component
{
public:
    SplashScreenComponent();
    ~SplashScreenComponent() override;

    /** The carried picture (1560 x 1008), drawn on first use and cached. */
    static juce::Image getPicture();

    /** The component's size for a picture: at most 800 wide, never enlarged,
        plus the 56-pixel strip; 720 x 536 without a picture. */
    static juce::Rectangle<int> sizeFor (const juce::Image& picture);

    /** Shows the splash in an always-on-top dialog without blocking the caller. */
    static void show();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getContinueButton() noexcept { return continueButton; }
    juce::ToggleButton& getDontShowToggle() noexcept { return dontShowToggle; }

    static constexpr int stripHeight = 56;

private:
    void close();

    juce::Image picture;
    juce::TextButton continueButton { "Continue" };
    juce::ToggleButton dontShowToggle { "Don't show on startup" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashScreenComponent)
};
