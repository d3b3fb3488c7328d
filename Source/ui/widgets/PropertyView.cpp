/*
 * Builds the side panel and refills its upper half whenever the selection changes. The constructor
 * makes the tab areas, then the property panel, the file browser with its listing, the instrument
 * browser and the button, and starts the thread last. On a selection the old rows are cleared and
 * the sections for a module, track or region are added; a track is also remembered so that the
 * button can open its plug-in window. The order in the destructor matters, because the look and
 * feel, the listing, its filter and the tab contents are linked through raw pointers.
 */
#include "ui/widgets/PropertyView.h"

#include "engine/PluginModule.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "project/Region.h"
#include "project/Track.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/ExtendedFileBrowser.h"
#include "ui/widgets/FileBrowserModel.h"
#include "ui/widgets/InstrumentBrowser.h"
#include "ui/widgets/MainTabbedComponent.h"
#include "ui/widgets/PropertyPanelLookAndFeel.h"
#include "ui/widgets/PulsingTextButton.h"

namespace
{
    const juce::Colour panelBackground (0xff222222);
    const juce::Colour outline (0xff2a2d33);
    const juce::Colour lightText (0xffe8e9ec);
    const juce::Colour dimText (0xffa8acb4);
    const juce::Colour accent (0x995a8fff);

    void colourTabs (MainTabbedComponent& tabs)
    {
        tabs.setTabBarDepth (30);
        tabs.setColour (juce::TabbedComponent::backgroundColourId, panelBackground);
        tabs.setColour (juce::TabbedComponent::outlineColourId, outline);
        tabs.setColour (juce::TabbedButtonBar::tabOutlineColourId, outline);
        tabs.setColour (juce::TabbedButtonBar::tabTextColourId, dimText);
        tabs.setColour (juce::TabbedButtonBar::frontOutlineColourId, accent);
        tabs.setColour (juce::TabbedButtonBar::frontTextColourId, lightText);
    }

    void colourPanel (juce::PropertyPanel& panel)
    {
        const std::pair<int, juce::Colour> colours[] {
            { juce::PropertyComponent::labelTextColourId, lightText },
            { juce::PropertyComponent::backgroundColourId, panelBackground },
            { juce::BooleanPropertyComponent::backgroundColourId, panelBackground },
            { juce::BooleanPropertyComponent::outlineColourId, outline },
            { juce::TextPropertyComponent::backgroundColourId, panelBackground },
            { juce::TextPropertyComponent::textColourId, lightText },
            { juce::TextPropertyComponent::outlineColourId, outline },
            { juce::Slider::backgroundColourId, panelBackground },
            { juce::Slider::textBoxBackgroundColourId, panelBackground },
            { juce::Slider::textBoxTextColourId, lightText },
            { juce::Slider::textBoxOutlineColourId, outline },
            { juce::TextEditor::backgroundColourId, panelBackground },
            { juce::TextEditor::textColourId, lightText },
            { juce::TextEditor::outlineColourId, outline },
            { juce::ToggleButton::textColourId, lightText },
        };

        for (const auto& [id, colour] : colours)
            panel.setColour (id, colour);
    }

    /** The description of the first selected pin of module, else the module's. */
    juce::String descriptionOf (Module& module)
    {
        // A module may have no pin list, and entries may be null; the first selected pin in list
        // order wins.
        if (auto* pins = module.getPins())
            for (auto* pin : *pins)
                if (pin != nullptr && pin->selected)
                    return pin->getDescription();

        return module.getDescription();
    }
}

PropertyView::PropertyView()
    : juce::TimeSliceThread ("PropertyWatcher")
{
    upperTabs = std::make_unique<MainTabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    lowerTabs = std::make_unique<MainTabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    for (auto* tabs : { upperTabs.get(), lowerTabs.get() })
    {
        addAndMakeVisible (*tabs);
        colourTabs (*tabs);
    }

    // Changing the size runs resized, which lays out both tab areas, so they must exist by now.
    setSize (600, 400);
    addTimeSliceClient (this);
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), parent->getHeight());
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setSize (display->userArea.getWidth(), display->userArea.getHeight());

    propertyPanel = new juce::PropertyPanel();
    // true gives the panel to the tab area, which deletes it; propertyPanel is just a borrowed
    // pointer. At index 0 the tab gets no close button.
    upperTabs->addTab ("Properties", panelBackground, propertyPanel, true);

    panelLookAndFeel = std::make_unique<PropertyPanelLookAndFeel>();
    propertyPanel->setLookAndFeel (panelLookAndFeel.get());
    propertyPanel->setMessageWhenEmpty ("Nothing to display.");
    colourPanel (*propertyPanel);

    descriptionEditor = std::make_unique<juce::TextEditor> ("Description", (juce::juce_wchar) 0);
    descriptionEditor->setMultiLine (true, true);
    descriptionEditor->setReadOnly (true);
    descriptionEditor->setJustification (juce::Justification::horizontallyJustified);
    descriptionEditor->setColour (juce::TextEditor::backgroundColourId, panelBackground);
    descriptionEditor->setColour (juce::TextEditor::textColourId, lightText);
    descriptionEditor->setColour (juce::TextEditor::outlineColourId, outline);
    descriptionEditor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    descriptionEditor->applyFontToAllText (juce::Font (13.0f, juce::Font::plain));
    descriptionEditor->applyColourToAllText (lightText);

    // The extensions limit the files; the first "*" lets through folders of any name.
    fileFilter = new juce::WildcardFileFilter ("*.wav;*.aif;*.aiff;*.mp3;*.wrk", "*", "*");
    // The list keeps a reference to this view as its scanning thread and a pointer to the filter,
    // so both must outlive it.
    contentsList = new juce::DirectoryContentsList (fileFilter, *this);
    contentsList->setIgnoresHiddenFiles (false);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto sampleFolder = juce::File (home.getFullPathName() + "/Documents/samples");
    browserModel = new FileBrowserModel (contentsList);
    browserModel->setCurrentDir (&sampleFolder);
    browser = std::make_unique<ExtendedFileBrowser> (home, fileFilter, browserModel);
    browser->restoreState();
    // The thread isn't running yet, so refresh just queues the scan. Entries found later are
    // announced by change messages, which reach the browser through the listener added below.
    contentsList->refresh();
    browserModel->rebuildSorted();
    browser->applyFilter();

    contentsList->addChangeListener (browser.get());
    // false keeps ownership here. The two tabs added after this one carry close buttons, and
    // closing them removes the tab but leaves the component alive.
    lowerTabs->addTab ("Browser", panelBackground, browser.get(), false);

    instrumentBrowser = std::make_unique<InstrumentBrowser>();
    instrumentBrowser->onInstrumentChosen = [this] (const juce::String& name)
    {
        if (editor != nullptr)
            editor->addVirtualInstrumentTrack (name);
    };
    lowerTabs->addTab ("Instruments", panelBackground, instrumentBrowser.get(), false);
    lowerTabs->addTab ("Description", panelBackground, descriptionEditor.get(), false);

    showPluginButton = std::make_unique<PulsingTextButton> ("Show Plugin");
    addAndMakeVisible (*showPluginButton);
    showPluginButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c1f25));
    showPluginButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff5a8fff));
    showPluginButton->setColour (juce::TextButton::textColourOffId, lightText);
    showPluginButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    showPluginButton->setVisible (false);
    showPluginButton->onClick = [this] { showPluginOfCurrentTrack(); };

    // Started last, so that the objects the folder scan uses are complete before the thread
    // touches them.
    startThread();
}

PropertyView::~PropertyView()
{
    if (editor != nullptr)
        editor->removeEditorListener (this);

    // The panel must drop the look and feel while both exist; the next line deletes the panel with
    // its tab area.
    propertyPanel->setLookAndFeel (nullptr);
    upperTabs = nullptr;
    propertyPanel = nullptr;
    lowerTabs = nullptr;
    descriptionEditor = nullptr;
    // Must come before the browser is deleted, or a change message could reach a dead listener.
    if (contentsList != nullptr)
        contentsList->removeChangeListener (browser.get());
    browser = nullptr;
    instrumentBrowser = nullptr;

    removeTimeSliceClient (this);

    // A thread still at work when the time is up is killed, which ends the
    // whole program; a slice of the folder scan can take that long on a
    // loaded machine, so the view waits for it.
    stopThread (10000);

    // The list goes before its filter and before this view, since its destructor still unregisters
    // from the thread object.
    delete contentsList;
    delete fileFilter;
    delete browserModel;

    showPluginButton = nullptr;
    panelLookAndFeel = nullptr;
}

void PropertyView::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void PropertyView::resized()
{
    // At a height of 400 both halves are 200 and the button spans 165 to 190, leaving 10 pixels
    // below it and 10 at the right edge.
    const auto half = juce::roundToInt (getHeight() * 0.5);
    upperTabs->setBounds (0, 0, getWidth(), half);
    lowerTabs->setBounds (0, half, getWidth(), half);
    // The view is sized while it is being built, before the button exists.
    if (showPluginButton != nullptr)
        showPluginButton->setBounds (getWidth() - 110, upperTabs->getBottom() - 35, 100, 25);
}

int PropertyView::useTimeSlice()
{
    // The view has no background work of its own; the result asks to be called again in 1000
    // milliseconds.
    return 1000;
}

void PropertyView::selectionChanged (juce::Component* selected)
{
    // This deletes the rows, including those a previously shown track still points to, so
    // showTrack must not delete them again.
    propertyPanel->clear();
    currentTrack = nullptr;
    showPluginButton->setVisible (false);

    // A null selection fails the three casts, which leaves an empty panel and a hidden button. The
    // casts are independent tests, not a chain.
    if (auto* module = dynamic_cast<Module*> (selected))
    {
        descriptionEditor->setText (descriptionOf (*module), true);
        if (auto* rows = module->getProperties())
            addSection ("Module settings", *rows);
    }

    if (auto* track = dynamic_cast<Track*> (selected))
        showTrack (*track);

    if (auto* region = dynamic_cast<Region*> (selected))
    {
        const auto title = dynamic_cast<AudioRegion*> (region) != nullptr ? "Audio Region"
                         : dynamic_cast<MidiRegion*> (region) != nullptr  ? "MIDI Region"
                                                                          : "Region";
        if (auto* rows = region->getProperties())
            addSection (title, *rows);
    }

    resized();
}

void PropertyView::showTrack (Track& track)
{
    currentTrack = &track;

    // The panel deleted the previous rows when it was cleared.
    track.propertyRows.clearQuick();
    track.propertyRows.minimiseStorageOverheads();

    // Each row is bound to one of the track's Value objects, so an edit writes to that Value. The
    // panel owns the rows after addSection; the track's pointers to them are valid until the panel
    // is cleared.
    track.nameRow = new juce::TextPropertyComponent (track.nameValue, "Name", 16, false);
    track.recordingRow = new juce::BooleanPropertyComponent (track.recordingValue, "recording", "Recording");
    track.typeRow = new juce::ChoicePropertyComponent (track.typeValue, "Type", { "AUDIO", "MIDI", "INSTRUMENT" }, { 0, 1, 2 });
    track.midiChannelRow = new juce::SliderPropertyComponent (track.midiChannelValue, "channel", 1.0, 16.0, 1.0, 1.0);
    track.propertyRows.add (track.nameRow, track.recordingRow, track.typeRow, track.midiChannelRow);

    // The atomic is read once, so the row and the button decide on the same type.
    const auto type = track.type.load();
    const juce::Array<int> types { 0, 1, 2 };
    // indexOf turns 0, 1 or 2 into itself and any other type into -1, which matches no choice.
    track.typeValue = types.indexOf (type);

    addSection ("Track settings", track.propertyRows);

    if (type == Track::INSTRUMENT)
        showPluginButton->setVisible (true);
}

void PropertyView::addSection (const juce::String& title, const juce::Array<juce::PropertyComponent*>& rows)
{
    propertyPanel->addSection (title, rows, true, -1, 0);
}

void PropertyView::pulseShowPluginButton (Track* track)
{
    if (track != nullptr)
        currentTrack = track;

    showPluginButton->setVisible (true);
    resized();
    showPluginButton->startPulse (juce::Colour (0xff3ca0ff), 1350, 450);
}

void PropertyView::showPluginOfCurrentTrack()
{
    // Both can be null: selecting a module or region clears the track, and a track may have no
    // instrument. The click then does nothing.
    if (currentTrack != nullptr && currentTrack->instrument != nullptr)
        currentTrack->instrument->openPluginWindow();
}
