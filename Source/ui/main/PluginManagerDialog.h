#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The content of the "Plugin Manager" window: JUCE's plug-in list (which runs
    the scans) in a dark card layout with a header that counts the known
    plug-ins, and a "Done" button that closes the window. Message thread. */
class PluginManagerDialog : public juce::Component,
                            public juce::ChangeListener,
                            public juce::Button::Listener
{
public:
    static const juce::Colour kBgColour;
    static const juce::Colour kSurfaceColour;
    static const juce::Colour kSurfaceLight;
    static const juce::Colour kBorderColour;
    static const juce::Colour kAccentColour;
    static const juce::Colour kAccentSecondary;
    static const juce::Colour kTextPrimary;

    PluginManagerDialog (juce::KnownPluginList& listToShow, std::unique_ptr<juce::PluginListComponent> listComponentToOwn);
    ~PluginManagerDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** "1 plugin", "0 plugins", "12 plugins". */
    static juce::String countText (int count);

    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getBodyArea() const noexcept { return bodyArea; }
    juce::Rectangle<int> getFooterArea() const noexcept { return footerArea; }
    juce::Rectangle<int> getBadgeArea() const noexcept;
    juce::PluginListComponent& getListComponent() noexcept { return *listComponent; }
    juce::TextButton& getDoneButton() noexcept { return *doneButton; }

private:
    juce::KnownPluginList* list;
    std::unique_ptr<juce::PluginListComponent> listComponent;
    std::unique_ptr<juce::TextButton> doneButton;
    juce::Rectangle<int> headerArea, bodyArea, footerArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerDialog)
};
