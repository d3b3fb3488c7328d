/*
 * Builds the main window's toolbar from the factory's items and adds a padlock button, a load
 * label and a load meter. While building, it picks out the first combo box and the play and record
 * buttons and keeps pointers to them; the toolbar owns these components. showTransport and
 * showLoad later push the current state into the buttons and the load display, and setBounds lays
 * out everything but the padlock.
 */
#include "ui/main/MainToolbar.h"

#include "ui/main/DefaultToolbarItemFactory.h"
#include "ui/main/ToolbarComboBox.h"
#include "ui/main/ToolbarIcons.h"
#include "ui/main/TransportToolbarButton.h"

MainToolbar::MainToolbar (juce::Component& parent, juce::Button::Listener& listener,
                          juce::ComboBox::Listener& comboListener, juce::LookAndFeel* meterLookAndFeel)
{
    toolbar = std::make_unique<juce::Toolbar>();
    parent.addAndMakeVisible (*toolbar);
    factory = std::make_unique<DefaultToolbarItemFactory>();

    // Relies on the factory's ids running from 1 to numItems without gaps.
    for (int id = 1; id <= DefaultToolbarItemFactory::numItems; ++id)
        toolbar->addItem (*factory, id);

    for (int i = 0; i < toolbar->getNumItems(); ++i)
    {
        auto* item = toolbar->getItemComponent (i);
        item->addListener (&listener);

        // Only the first combo box gets comboListener; a later one would just have the button
        // listener that each item receives.
        if (auto* combo = dynamic_cast<ToolbarComboBox*> (item); combo != nullptr && layerComboBox == nullptr)
        {
            layerComboBox = combo;
            combo->comboBox.addListener (&comboListener);
        }

        if (auto* transport = dynamic_cast<TransportToolbarButton*> (item))
        {
            if (item->getItemId() == DefaultToolbarItemFactory::play)
                playButton = transport;
            else if (item->getItemId() == DefaultToolbarItemFactory::record)
                recordButton = transport;
        }
    }

    lockButton = std::make_unique<juce::ImageButton> ("Lock");
    const auto open = ToolbarIcons::getPadlock (false), closed = ToolbarIcons::getPadlock (true);
    // The closed padlock is the "down" image, which an ImageButton also shows while it is toggled
    // on. The opaque white overlay paints each image's shape in white, so its own colours do not
    // show.
    lockButton->setImages (false, true, true, open, 1.0f, juce::Colours::white, open, 1.0f, juce::Colours::white,
                           closed, 1.0f, juce::Colours::white);
    lockButton->setClickingTogglesState (true);
    // A fixed place inside the toolbar, x 1514 to 1538, which setBounds does not adjust.
    lockButton->setBounds (1514, 13, 24, 24);
    lockButton->addListener (&listener);
    toolbar->addAndMakeVisible (*lockButton);

    cpuLabel = std::make_unique<juce::Label> ("0%", "0%");
    toolbar->addAndMakeVisible (*cpuLabel);

    cpuMeter = std::make_unique<juce::Slider>();
    cpuMeter->setRange (0.0, 100.0, 1.0);
    cpuMeter->setSliderStyle (juce::Slider::LinearBar);
    cpuMeter->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    cpuMeter->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff313131));
    cpuMeter->setColour (juce::Slider::thumbColourId, juce::Colours::chartreuse);
    cpuMeter->setColour (juce::Slider::trackColourId, juce::Colour (0xff434242));
    cpuMeter->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x66ffffff));
    cpuMeter->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    // The slider serves as a display only, so the mouse must not change it.
    cpuMeter->setInterceptsMouseClicks (false, false);
    cpuMeter->setLookAndFeel (meterLookAndFeel);
    parent.addAndMakeVisible (*cpuMeter);
}

MainToolbar::~MainToolbar()
{
    // Detached first, because a component must not keep a look-and-feel that may be deleted before
    // it.
    cpuMeter->setLookAndFeel (nullptr);
    layerComboBox = nullptr;
    playButton = recordButton = nullptr;
    // The padlock and the label are children of the toolbar and go before it; the factory goes
    // last.
    lockButton = nullptr;
    cpuLabel = nullptr;
    toolbar = nullptr;
    factory = nullptr;
}

void MainToolbar::showTransport (bool playing, bool recording, double tempo)
{
    if (playButton == nullptr || recordButton == nullptr)
        return;

    // Acts only on a change, so repeated calls with the same state cause no repaint.
    if (const auto state = playing ? 1 : 0; playButton->activeState != state)
    {
        playButton->activeState = state;
        playButton->stopTimer();
        playButton->repaint();
    }

    // A tempo of 1 or less is ignored and the button keeps its last one.
    if (tempo > 1.0)
        recordButton->tempo = tempo;

    if (const auto state = recording ? 2 : 0; recordButton->activeState != state)
    {
        recordButton->activeState = state;

        // The timer ticks about 30 times a second while recording. Being inside the change check,
        // it is not restarted by each call.
        if (recording)
            recordButton->startTimer (33);
        else
            recordButton->stopTimer();

        recordButton->repaint();
    }
}

void MainToolbar::showLoad (int percent)
{
    // The slider clamps to its 0 to 100 range while the label does not: 130 fills the meter but
    // reads "130%".
    cpuMeter->setValue (percent, juce::sendNotificationAsync);
    cpuLabel->setText (juce::String (percent) + "%", juce::dontSendNotification);
}

// labelArea is relative to the toolbar, the label's parent; the other two areas are relative to
// the component given to the constructor.
void MainToolbar::setBounds (juce::Rectangle<int> toolbarArea, juce::Rectangle<int> labelArea, juce::Rectangle<int> meterArea)
{
    toolbar->setBounds (toolbarArea);
    cpuLabel->setBounds (labelArea);
    cpuMeter->setBounds (meterArea);
}
