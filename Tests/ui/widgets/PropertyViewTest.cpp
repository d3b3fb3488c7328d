/*
 * Checks the panel that shows the settings of whatever is selected: a module, a track or a region.
 * Tests pass an object to selectionChanged and then look at the section names, the description
 * text, the current track and whether the plugin button shows. Selected objects are mostly locals
 * of a test, so the selection is cleared with nullptr before they go out of scope. The view also
 * runs a thread of its own, and one test checks that closing the view waits for it.
 */
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/widgets/InstrumentBrowser.h"
#include "ui/widgets/MainTabbedComponent.h"
#include "ui/widgets/PropertyView.h"
#include "ui/widgets/PulsingTextButton.h"

#include "Support/TemporaryHome.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
    class PropertyViewTest : public TemporaryHomeTest
    {
    protected:
        // A new view for each test means that no selection or pulse carries over from one to the
        // next.
        PropertyViewTest() { view = std::make_unique<PropertyView>(); }
        ~PropertyViewTest() override { view = nullptr; }

        juce::StringArray sections() { return view->getPropertyPanel().getSectionNames(); }
        bool buttonShown() { return view->getShowPluginButton().isVisible(); }

        std::unique_ptr<PropertyView> view;
    };

    // Its description differs from both pin texts used below, so the text shown tells where it
    // came from.
    class DescribedModule : public Module
    {
    public:
        DescribedModule() : Module ("Described") {}
        juce::String getDescription() override { return "the module's own text"; }
    };
}

TEST_F (PropertyViewTest, BuildsItsTabsAndStartsWithAnEmptyPanelAndNoButton)
{
    EXPECT_EQ (view->getUpperTabs().getTabNames(), juce::StringArray ({ "Properties" }));
    EXPECT_EQ (view->getLowerTabs().getTabNames(), juce::StringArray ({ "Browser", "Instruments", "Description" }));
    EXPECT_TRUE (view->getPropertyPanel().isEmpty());
    EXPECT_EQ (view->getPropertyPanel().getMessageWhenEmpty(), "Nothing to display.");
    EXPECT_FALSE (buttonShown());
    EXPECT_TRUE (view->isThreadRunning());
    EXPECT_EQ (view->getThreadName(), "PropertyWatcher");

    view->setSize (400, 600);
    EXPECT_EQ (view->getUpperTabs().getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (view->getLowerTabs().getBounds(), juce::Rectangle<int> (0, 300, 400, 300));
    // The button keeps 10 pixels from the right and from the bottom of the upper half: 290 + 100 =
    // 390 of 400, and 265 + 25 = 290 of 300.
    EXPECT_EQ (view->getShowPluginButton().getBounds(), juce::Rectangle<int> (290, 265, 100, 25));
}

TEST_F (PropertyViewTest, AModuleShowsItsSettingsAndTheDescriptionOfItsFirstSelectedPin)
{
    DescribedModule module;
    auto* first = new Pin (Terminal::VALUE);
    auto* second = new Pin (Terminal::VALUE);
    first->description = "first pin";
    second->description = "second pin";
    module.addPin (Terminal::IN, first);
    module.addPin (Terminal::OUT, second);

    view->selectionChanged (&module);
    EXPECT_EQ (sections(), juce::StringArray ({ "Module settings" }));
    EXPECT_EQ (view->getDescriptionEditor().getText(), "the module's own text");

    // Setting the flag alone does not update the view, so selectionChanged is called again after
    // each change.
    second->selected = true;
    view->selectionChanged (&module);
    EXPECT_EQ (view->getDescriptionEditor().getText(), "second pin");
    // Both pins are selected now, and the text of the first one wins over the one already on show.
    first->selected = true;
    view->selectionChanged (&module);
    EXPECT_EQ (view->getDescriptionEditor().getText(), "first pin");

    // Nothing selected: empty panel, no button, the last description stays.
    view->selectionChanged (nullptr);
    EXPECT_TRUE (view->getPropertyPanel().isEmpty());
    EXPECT_FALSE (buttonShown());
    EXPECT_EQ (view->getDescriptionEditor().getText(), "first pin");
}

TEST_F (PropertyViewTest, ATrackGetsFourFreshRowsAndOnlyAnInstrumentTrackTheButton)
{
    const struct { Track::Type type; bool button; } cases[] {
        { Track::AUDIO, false }, { Track::MIDI, false }, { Track::INSTRUMENT, true },
    };

    for (const auto& c : cases)
    {
        // A new track for each pass, so its list of rows starts without any from the type before.
        Track track (c.type);
        view->selectionChanged (&track);
        EXPECT_EQ (sections(), juce::StringArray ({ "Track settings" })) << c.type;
        EXPECT_EQ (buttonShown(), c.button) << c.type;
        EXPECT_EQ (view->getCurrentTrack(), &track);
        EXPECT_EQ ((int) track.typeValue.getValue(), (int) c.type);
        ASSERT_EQ (track.propertyRows.size(), 4);
        EXPECT_EQ (track.propertyRows[0], track.nameRow);
        EXPECT_EQ (track.propertyRows[1], track.recordingRow);
        EXPECT_EQ (track.propertyRows[2], track.typeRow);
        EXPECT_EQ (track.propertyRows[3], track.midiChannelRow);

        // Selecting the same track again must not add to its list of rows. There are still four,
        // and each of them sits in the panel.
        view->selectionChanged (&track);
        EXPECT_EQ (track.propertyRows.size(), 4);
        for (auto* row : track.propertyRows)
            EXPECT_TRUE (view->getPropertyPanel().isParentOf (row));

        // The row gives no direct access to its slider, so it is looked up among the children. The
        // range checked below is that of the MIDI channels, 1 to 16 in whole steps.
        juce::Slider* channel = nullptr;
        for (auto* child : track.midiChannelRow->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                channel = slider;
        ASSERT_NE (channel, nullptr);
        EXPECT_EQ (channel->getMinimum(), 1.0);
        EXPECT_EQ (channel->getMaximum(), 16.0);
        EXPECT_EQ (channel->getInterval(), 1.0);

        // The track goes before the view forgets it.
        view->selectionChanged (nullptr);
        EXPECT_EQ (view->getCurrentTrack(), nullptr);
    }
}

TEST_F (PropertyViewTest, TheNameRowTakesSixteenCharactersAtMost)
{
    Track track (Track::AUDIO);
    track.nameValue = "Bass";
    view->selectionChanged (&track);

    juce::Label* label = nullptr;
    for (auto* child : track.nameRow->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    // A label creates its text editor only while it is being edited, so the editor has to be
    // opened before the length limit can be tried.
    label->showEditor();
    auto* field = label->getCurrentTextEditor();
    ASSERT_NE (field, nullptr);

    field->setText ({}, false);
    // Inserting at the caret goes through the editor's input filter as typing does, which setText
    // would not do. The text has 20 characters, so the last 4 are dropped.
    field->insertTextAtCaret ("twenty characters!!!");
    EXPECT_EQ (field->getText().length(), 16);
    view->selectionChanged (nullptr);
}

TEST_F (PropertyViewTest, ClosingWaitsForItsThreadsSliceToEnd)
{
    // A slice still running when the view closed had 100 ms; then the thread
    // was killed and the program aborted.
    struct SlowSlice : juce::TimeSliceClient
    {
        // Written on the view's thread and read on the test's thread, hence atomic.
        std::atomic<bool> started { false }, finished { false };

        int useTimeSlice() override
        {
            started = true;
            juce::Thread::sleep (400);
            finished = true;
            // Asks for the next call in 60 seconds, so the slice runs just once during the test.
            return 60000;
        }
    } slow;

    view->addTimeSliceClient (&slow);

    // Waits at most 1000 * 10 ms, about 10 seconds, for the slice to begin. Closing the view
    // earlier could miss the slice altogether and prove nothing.
    for (int i = 0; i < 1000 && ! slow.started; ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (slow.started);
    // The slice is most likely still in its 400 ms sleep here. The client is a local that the
    // view's thread is using, so the destructor may return only once the slice is done.
    view = nullptr;
    EXPECT_TRUE (slow.finished);
}

TEST_F (PropertyViewTest, RegionsAreTitledByTheirKind)
{
    juce::AudioFormatManager formats;
    AudioRegion audio (nullptr, formats, 44100.0, 4410);
    MidiRegion midi (0, 4410, 44100.0, nullptr);

    view->selectionChanged (&audio);
    EXPECT_EQ (sections(), juce::StringArray ({ "Audio Region" }));
    // Goes from one region straight to the other, so the new section must replace the old one
    // rather than join it.
    view->selectionChanged (&midi);
    EXPECT_EQ (sections(), juce::StringArray ({ "MIDI Region" }));
    view->selectionChanged (nullptr);
}

TEST_F (PropertyViewTest, PulsingShowsTheButtonAndANullTrackKeepsTheCurrentOne)
{
    Track track (Track::INSTRUMENT);
    view->selectionChanged (&track);
    // Clearing the selection hides the button, so it is the pulse alone that brings it back below.
    view->selectionChanged (nullptr);
    EXPECT_FALSE (buttonShown());

    view->pulseShowPluginButton (&track);
    EXPECT_TRUE (buttonShown());
    EXPECT_EQ (view->getCurrentTrack(), &track);

    Track other (Track::INSTRUMENT);
    view->pulseShowPluginButton (&other);
    // Null keeps the track given just before, "other", and the button goes on pulsing.
    view->pulseShowPluginButton (nullptr);
    EXPECT_EQ (view->getCurrentTrack(), &other);
    EXPECT_TRUE (view->getShowPluginButton().isPulsing());

    // No instrument module on the track: the click does nothing.
    view->getShowPluginButton().triggerClick();
    // triggerClick only posts the click, so the handler runs while messages are pumped.
    pump();
    view->selectionChanged (nullptr);
}

TEST_F (PropertyViewTest, WithoutTrackOrEditorTheButtonAndTheInstrumentListDoNothing)
{
    view->getShowPluginButton().triggerClick();
    pump();
    // The view must have set this callback itself. The test then calls it as the browser would,
    // with no track selected.
    ASSERT_TRUE (view->getInstrumentBrowser().onInstrumentChosen != nullptr);
    view->getInstrumentBrowser().onInstrumentChosen ("Some Synth");
    EXPECT_EQ (view->getCurrentTrack(), nullptr);
}
