#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The quick-start page of the main tab area: four numbered steps, each
    marked done as soon as the system shows it done, the recently opened
    projects (newest first, one click opens one) and the preference "Show
    this Quickstart on startup" (quickstart.properties in ~/.Wirebank).

    The page only calls back into its owner: the actions, the completion
    tests and the recent-files provider are public callbacks; an unset action
    does nothing, an unset test counts as false and an unset provider as an
    empty list. A 750 ms timer refreshes the marks and the list.
    Message thread only. */
class QuickstartComponent : public juce::Component,
                            private juce::Timer,
                            public juce::Button::Listener
{
public:
    struct StepCard
    {
        int number = 0;
        juce::String title, description, buttonText;
        juce::Rectangle<int> bounds;
        std::unique_ptr<juce::TextButton> button;
        bool done = false;
    };

    struct RecentEntry
    {
        juce::String path, name, folder;
        juce::Rectangle<int> bounds;
    };

    QuickstartComponent();
    ~QuickstartComponent() override;

    /** The preference; true when the file or the key is missing. */
    static bool getShowOnStartup();
    static void setShowOnStartup (bool show);
    static juce::File getPropertiesFile();

    std::function<void()> onOpenAudioSettings, onScanPlugins, onAddInstrumentTrack, onOpenExisting;
    std::function<void (const juce::String&)> onOpenRecent;
    std::function<juce::StringArray()> recentFilesProvider;
    std::function<bool()> isAudioConfigured, hasPlugins, hasInstrumentTrack, hasOpenProject;

    /** Rebuilds the recent entries from the provider and the current layout. */
    void refreshRecentEntries();

    /** The timer's work: the marks and the list; returns whether anything to see changed. */
    bool refresh();

    const std::array<StepCard, 4>& getSteps() const noexcept { return steps; }
    const std::vector<RecentEntry>& getRecentEntries() const noexcept { return recentEntries; }
    juce::Rectangle<int> getRecentBounds() const noexcept { return recentBounds; }
    juce::ToggleButton& getShowOnStartupToggle() noexcept { return showOnStartupToggle; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void timerCallback() override { if (refresh()) repaint(); }
    void paintStep (juce::Graphics&, const StepCard&);
    void paintRecentPanel (juce::Graphics&);
    int recentEntryAt (juce::Point<int>) const;

    std::array<StepCard, 4> steps;
    juce::ToggleButton showOnStartupToggle { "Show this Quickstart on startup" };
    std::vector<RecentEntry> recentEntries;
    juce::Rectangle<int> recentBounds, headerBounds, cardsBounds, footerBounds;
    int hoveredRecent = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickstartComponent)
};
