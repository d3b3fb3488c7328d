#pragma once

#include "ui/patch/EditorListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ExtendedFileBrowser;
class FileBrowserModel;
class InstrumentBrowser;
class MainTabbedComponent;
class PropertyPanelLookAndFeel;
class PulsingTextButton;
class SynthEditor;
class Track;

/** The main window's side panel: the properties of whatever was selected last
    (a module, a track or a region) above three tabs, the sample browser, the
    instrument browser and the selected module's description, and the
    "Show Plugin" button of an instrument track.

    Message thread, except the folder listing, which the "PropertyWatcher"
    thread reads. The thread stops before the listing goes and after the
    browser that listens to it is gone. */
class PropertyView : public juce::Component,
                     public juce::TimeSliceThread,
                     public juce::TimeSliceClient,
                     public EditorListener
{
public:
    PropertyView();
    ~PropertyView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    int useTimeSlice() override;

    /** Rebuilds the property panel for selected (null: empty). Only a module
        changes the description. */
    void selectionChanged (juce::Component* selected) override;
    void fileChanged (juce::String) override {}
    void dirtyChanged (bool) override {}

    /** Shows and pulses "Show Plugin" for track (null keeps the previous one). */
    void pulseShowPluginButton (Track* track);

    std::unique_ptr<ExtendedFileBrowser> browser;
    SynthEditor* editor = nullptr;      // not owned; set by the main window

    juce::PropertyPanel& getPropertyPanel() noexcept { return *propertyPanel; }
    juce::TextEditor& getDescriptionEditor() noexcept { return *descriptionEditor; }
    PulsingTextButton& getShowPluginButton() noexcept { return *showPluginButton; }
    InstrumentBrowser& getInstrumentBrowser() noexcept { return *instrumentBrowser; }
    MainTabbedComponent& getUpperTabs() noexcept { return *upperTabs; }
    MainTabbedComponent& getLowerTabs() noexcept { return *lowerTabs; }
    Track* getCurrentTrack() const noexcept { return currentTrack; }

private:
    void showTrack (Track& track);
    void showPluginOfCurrentTrack();
    void addSection (const juce::String& title, const juce::Array<juce::PropertyComponent*>& rows);

    juce::PropertyPanel* propertyPanel = nullptr;               // owned by upperTabs
    std::unique_ptr<juce::TextEditor> descriptionEditor;
    juce::DirectoryContentsList* contentsList = nullptr;        // owned, deleted after the thread stops
    juce::WildcardFileFilter* fileFilter = nullptr;             // owned, deleted after the thread stops
    FileBrowserModel* browserModel = nullptr;                   // owned, deleted after the thread stops
    std::unique_ptr<InstrumentBrowser> instrumentBrowser;
    std::unique_ptr<PropertyPanelLookAndFeel> panelLookAndFeel;
    std::unique_ptr<MainTabbedComponent> upperTabs;
    std::unique_ptr<MainTabbedComponent> lowerTabs;
    std::unique_ptr<PulsingTextButton> showPluginButton;
    Track* currentTrack = nullptr;                              // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyView)
};
