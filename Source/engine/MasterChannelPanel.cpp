/*
 * Shows and runs one mixer strip: pan, volume, mute, solo, name, insert slots, bus sends and two
 * level meters. Slider and button callbacks write the new value to whichever of channel, module
 * and track are attached and then notify the Mixer's listeners. In the other direction, a Mixer
 * change that names this strip's track reloads the controls without notifications, so the two
 * paths do not feed each other. Send edits go to the track, and adding or removing one refills the
 * send rows. A timer moves the meters towards their targets, and paint() draws whatever is not a
 * child component.
 */
#include "engine/MasterChannelPanel.h"

#include "engine/BusOut.h"
#include "engine/PluginModule.h"
#include "engine/VolumeAdjustable.h"
#include "graph/AddModuleAction.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/main/PluginBrowserComponent.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    const juce::Colour muteColour = juce::Colours::cornflowerblue;
    const juce::Colour soloColour (0xffffa800);

    /** A round button of about 20 px; pushed, it sits lower and darker. */
    juce::Image drawRoundButton (bool pushed)
    {
        constexpr int size = 40;  // drawn at twice the shown size, scaled down by the button
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        // The inset of 2 leaves room for the outline, which straddles the edge: the ellipse runs
        // from 2 to 38 in the 40 px image, its 2 px line from 1 to 39.
        const auto area = juce::Rectangle<float> (2.0f, 2.0f, size - 4.0f, size - 4.0f);
        const auto top = juce::Colour (pushed ? 0xff3a3a3a : 0xff6a6a6a);
        const auto bottom = juce::Colour (pushed ? 0xff5a5a5a : 0xff2e2e2e);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 2.0f, bottom, 0.0f, size - 2.0f, false));
        g.fillEllipse (area);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (area, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (pushed ? 0.05f : 0.18f));
        g.drawEllipse (area.reduced (3.0f), 1.5f);
        return image;
    }

    const juce::Image& roundButtonImage (bool pushed)
    {
        // Drawn at the first call and then shared by the mute and solo buttons of every strip.
        static const juce::Image normal = drawRoundButton (false), down = drawRoundButton (true);
        return pushed ? down : normal;
    }

    void setUpToggle (juce::ImageButton& button, juce::Label& letter, const juce::String& text, juce::Colour overlay)
    {
        button.setClickingTogglesState (true);
        // The button keeps its size and scales the image to it in proportion. ImageButton shows
        // the down image while toggled on as well, so the overlay on that image alone lights an
        // active mute or solo in its own colour.
        button.setImages (false, true, true,
                          roundButtonImage (false), 1.0f, {}, roundButtonImage (false), 1.0f, {},
                          roundButtonImage (true), 1.0f, overlay.withAlpha (0.75f));
        letter.setText (text, juce::dontSendNotification);
        letter.setFont (juce::Font (11.6f, juce::Font::plain));
        letter.setJustificationType (juce::Justification::centredLeft);
        letter.setEditable (false, false, false);
        letter.setColour (juce::Label::textColourId, juce::Colours::white);
        // The letter lies on top of its button with the same bounds, so clicks must pass through
        // it or the button would never get them.
        letter.setInterceptsMouseClicks (false, false);
    }

    struct ScaleMark
    {
        float decibels;
        bool major;
    };

    constexpr ScaleMark scaleMarks[] { { 0.0f, true }, { -3.0f, false }, { -6.0f, true },
                                       { -12.0f, true }, { -18.0f, false }, { -24.0f, false } };

    // Insert row k starts at 276 + 17 * k and is 14 high: row 1 covers y 293 to 306, with a gap of
    // 3 px between rows. Painting, slotRowAt() and the edit buttons in resized() all build on
    // these values, so a change here moves them together.
    constexpr int slotRowTop = 276, slotRowPitch = 17, slotRowHeight = 14;
}

MasterChannelPanel::MasterChannelPanel()
{
    channelVolume.setSliderStyle (juce::Slider::LinearVertical);
    channelVolume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    channelVolume.setRange (0.0, 1.0, 0.01);
    channelVolume.setColour (juce::Slider::thumbColourId, juce::Colours::black);
    channelVolume.setColour (juce::Slider::trackColourId, juce::Colour (0xff061e0f));
    // The asynchronous notification arrives from the message loop, after the listener below has
    // been added. sliderValueChanged() then reads the value the slider has at that moment and
    // hands it to whatever is attached by then.
    channelVolume.setValue (1.0, juce::sendNotificationAsync);
    channelVolume.addListener (this);
    addAndMakeVisible (channelVolume);

    panSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    panSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    panSlider.setRange (-1.0, 1.0, 0.02);
    panSlider.setValue (0.0, juce::dontSendNotification);
    panSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    panSlider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::cornflowerblue);
    panSlider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x7cffffff));
    panSlider.addListener (this);
    addAndMakeVisible (panSlider);

    nameLabel.setText ("Name\n", juce::dontSendNotification);
    nameLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::centred);
    // A double click starts editing, a single click does not, and losing the focus keeps the typed
    // text.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    setUpToggle (muteButton, muteLetter, "M", muteColour);
    setUpToggle (soloButton, soloLetter, "S", soloColour);
    for (auto* button : { &muteButton, &soloButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    addAndMakeVisible (muteLetter);
    addAndMakeVisible (soloLetter);

    // The edit buttons are added hidden; slotsChanged() shows those whose slot is filled.
    for (auto& button : slotEditButtons)
    {
        button = std::make_unique<juce::TextButton> ("E");
        button->addListener (this);
        addChildComponent (*button);
    }

    addSendButton.setButtonText ("+");
    addSendButton.setTooltip ("Add send to bus");
    addSendButton.addListener (this);
    addChildComponent (addSendButton);

    // The row components are made once and later only shown, hidden and refilled. Each one
    // therefore keeps its row number for life, and the lambdas can capture it by value.
    for (int row = 0; row < numSendRows; ++row)
    {
        auto& box = sendBusBoxes[(size_t) row];
        box = std::make_unique<juce::ComboBox> ("sendBus" + juce::String (row));
        box->onChange = [this, row] { sendBusChanged (row); };
        addChildComponent (*box);

        auto& knob = sendAmountKnobs[(size_t) row];
        knob = std::make_unique<juce::Slider> ("sendAmt" + juce::String (row));
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setRange (0.0, 1.0, 0.01);
        knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff995cd9));
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x7cffffff));
        knob->onValueChange = [this, row] { sendAmountChanged (row); };
        addChildComponent (*knob);

        auto& remove = sendRemoveButtons[(size_t) row];
        remove = std::make_unique<juce::TextButton> ("x");
        remove->setTooltip ("Remove send");
        remove->addListener (this);
        addChildComponent (*remove);
    }

    // Setting the size calls resized(), which dereferences every edit button and send row, so this
    // has to follow the loops that make them.
    setSize (110, 340);
    startTimer (meterTickMs);
}

MasterChannelPanel::~MasterChannelPanel()
{
    stopTimer();

    if (module != nullptr)
        module->removeChangeListener (this);

    // Does not create a Mixer just to leave it, which could otherwise happen when a strip goes
    // away during shutdown.
    if (auto* mixer = Mixer::getInstanceWithoutCreating())
        mixer->removeChangeListener (this);
}

//==============================================================================
void MasterChannelPanel::setTrack (Track* newTrack)
{
    track = newTrack;

    if (track == nullptr)
        return;

    setStripName (track->name);
    // Registering a listener twice has no effect, so a strip may be given another track without
    // leaving the Mixer first.
    Mixer::getInstance()->addChangeListener (this);
    inserts.publishTargets();
    refreshSendsUI();
}

void MasterChannelPanel::setModule (VolumeAdjustable* newModule)
{
    // The old module is left before the pointer is replaced, so the strip is registered with one
    // module at a time and the destructor has just that one to leave.
    if (module != nullptr)
        module->removeChangeListener (this);

    module = newModule;

    if (module != nullptr)
        module->addChangeListener (this);
}

void MasterChannelPanel::setVolume (float newVolume)
{
    volume = newVolume;
    // If this changes the slider's value, sliderValueChanged() follows later and passes it on to
    // channel, module and track. The slider rounds to steps of 0.01, so for 0.756 the member first
    // holds 0.756 and after the callback 0.76.
    channelVolume.setValue (newVolume, juce::sendNotificationAsync);
}

void MasterChannelPanel::setStripName (const juce::String& newName)
{
    juce::Component::setName (newName);
    nameLabel.setText (newName, juce::dontSendNotification);
}

//==============================================================================
void MasterChannelPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* mixer = Mixer::getInstanceWithoutCreating();

    // The Mixer announces changes of all tracks with the same message, so lastChangedTrack decides
    // whether this strip is concerned. Messages from other broadcasters, such as the attached
    // module, end here too.
    if (source != mixer || mixer == nullptr || track == nullptr || mixer->tracks.empty()
        || mixer->lastChangedTrack != track)
        return;

    trackChanged();
}

void MasterChannelPanel::trackChanged()
{
    setStripName (track->name);
    // None of these setters notifies. A notification would run sliderValueChanged() or
    // buttonClicked(), which would write the value just read back to the track and send another
    // Mixer change.
    channelVolume.setValue (track->volume.load(), juce::dontSendNotification);
    panSlider.setValue (track->pan.load(), juce::dontSendNotification);
    muteButton.setToggleState (track->mute.load(), juce::dontSendNotification);
    soloButton.setToggleState (track->solo.load(), juce::dontSendNotification);
}

void MasterChannelPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &channelVolume)
    {
        volume = channelVolume.getValue();

        // Relaxed order is enough, as the value stands alone and publishes no other data with it.
        if (channel != nullptr)
            channel->volume.store (volume, std::memory_order_relaxed);

        if (module != nullptr)
            module->setVolume ((float) volume);

        // A strip with a track is covered by the Mixer message at the end. Without a track, the
        // panel also sends a change message of its own.
        if (track != nullptr)
            track->volume.store ((float) volume);
        else
            sendChangeMessage();
    }
    else if (slider == &panSlider)
    {
        pan = panSlider.getValue();

        if (channel != nullptr)
            channel->pan.store (pan, std::memory_order_relaxed);

        if (track != nullptr)
            track->pan.store ((float) pan);
        else
            sendChangeMessage();
    }
    else
    {
        // The send knobs report through their onValueChange lambdas and not through this listener,
        // so a slider not known here must not cause a Mixer message.
        return;
    }

    Mixer::getInstance()->sendChangeMessage();
}

void MasterChannelPanel::buttonClicked (juce::Button* button)
{
    if (button == &muteButton || button == &soloButton)
    {
        // The button flips its own state before it calls its listeners, so this is already the new
        // state.
        const bool on = button->getToggleState();
        const bool isMute = button == &muteButton;

        // The conditional picks the atomic member itself, not a copy of its value, so the store
        // reaches the track.
        if (track != nullptr)
            (isMute ? track->mute : track->solo).store (on);

        if (channel != nullptr)
            (isMute ? channel->mute : channel->solo).store (on, std::memory_order_relaxed);

        Mixer::getInstance()->sendChangeMessage();
        return;
    }

    if (button == &addSendButton)
    {
        if (track != nullptr && editor != nullptr)
            showAddSendMenu();
        return;
    }

    for (int k = 0; k < numInsertSlots; ++k)
        if (button == slotEditButtons[(size_t) k].get())
        {
            if (auto* insert = inserts.getSlot (k))
                insert->openPluginWindow();
            return;
        }

    for (int row = 0; row < numSendRows; ++row)
        if (button == sendRemoveButtons[(size_t) row].get())
        {
            removeSend (row);
            return;
        }
}

void MasterChannelPanel::labelTextChanged (juce::Label* label)
{
    if (label != &nameLabel)
        return;

    const auto text = nameLabel.getText();

    // With a track, the name is the track's alone, and channel and module are left untouched.
    // Without one, both get the text directly, as far as they are attached.
    if (track != nullptr)
    {
        track->setName (text);
        return;
    }

    if (channel != nullptr)
        channel->name = text;

    if (module != nullptr)
        module->channelName = text;

    // Gives the component the same name as the label. The label is set without notification, so
    // this method is not entered again.
    setStripName (text);
}

//==============================================================================
std::vector<BusOut*> MasterChannelPanel::collectBusOuts() const
{
    std::vector<BusOut*> buses;

    // Without an editor or a loaded root there are no buses to offer, and callers get an empty
    // list.
    if (editor == nullptr || editor->root == nullptr || editor->root->modules == nullptr)
        return buses;

    // The list keeps the order of the root's modules. The add-send menu relies on it: its entries
    // are positions in this list, not module indices.
    for (auto* child : *editor->root->modules)
        if (auto* bus = dynamic_cast<BusOut*> (child))
            buses.push_back (bus);

    return buses;
}

void MasterChannelPanel::refreshSendsUI()
{
    addSendButton.setVisible (track != nullptr);

    const auto buses = collectBusOuts();
    const int numSends = track != nullptr ? track->getNumSends() : 0;

    for (int row = 0; row < numSendRows; ++row)
    {
        const bool shown = row < numSends;
        auto& box = *sendBusBoxes[(size_t) row];
        auto& knob = *sendAmountKnobs[(size_t) row];
        box.setVisible (shown);
        knob.setVisible (shown);
        sendRemoveButtons[(size_t) row]->setVisible (shown);

        if (! shown)
            continue;

        const auto send = track->getSend (row);
        box.clear (juce::dontSendNotification);

        // The item id is the module index plus 1, because a ComboBox uses id 0 for no selection.
        // The bus with index 7 gets id 8, and sendBusChanged() subtracts the 1 again.
        for (auto* bus : buses)
            box.addItem (bus->getName(), (int) bus->index + 1);

        // When the send's bus is no longer among the modules, no item has this id and the box
        // shows no name.
        box.setSelectedId ((int) send.busModuleIndex + 1, juce::dontSendNotification);
        knob.setValue (send.amount, juce::dontSendNotification);
    }

    // No further send can be added from here once all rows are in use.
    addSendButton.setEnabled (track != nullptr && numSends < numSendRows);
    repaint();
}

void MasterChannelPanel::showAddSendMenu()
{
    const auto buses = collectBusOuts();
    juce::PopupMenu menu;
    menu.addItem (1, "New Bus");
    menu.addSeparator();

    // Bus entries start at 100 to stay apart from id 1 for a new bus and from 0, which JUCE
    // reports for a dismissed menu. The third bus has id 102.
    for (size_t p = 0; p < buses.size(); ++p)
        menu.addItem (100 + (int) p, buses[p]->getName());

    const int numBuses = (int) buses.size();
    // The menu returns at once and answers later, when the panel may be gone, so the callback
    // holds a pointer that turns null with it.
    juce::Component::SafePointer<MasterChannelPanel> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addSendButton),
                        [safeThis, numBuses] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->addSendMenuChosen (result, numBuses);
                        });
}

void MasterChannelPanel::addSendMenuChosen (int result, int numBusesWhenOpened)
{
    if (track == nullptr)
        return;

    if (result == 1)
    {
        auto* project = Project::getInstance();
        auto* undoManager = project != nullptr ? project->getUndoManager() : nullptr;

        if (editor == nullptr || undoManager == nullptr)
            return;

        // A transaction of its own makes adding the bus one undo step. The undo manager takes
        // ownership of the action, also when it fails.
        undoManager->beginNewTransaction();
        if (! undoManager->perform (new AddModuleAction (editor, { 40, 40 }, 114)))
            return;

        // The list is collected after the action has run, and its last bus is taken as the new
        // one. This relies on new modules being appended to the root's list.
        const auto buses = collectBusOuts();
        if (buses.empty())
            return;

        if (track->addSend (buses.back()->index, 1.0f))
            track->sendChangeMessage();
    }
    else if (result >= 100 && result - 100 < numBusesWhenOpened)
    {
        // Buses may have gone while the menu was open, so the position is checked against a fresh
        // list as well as against the count the menu showed.
        const auto buses = collectBusOuts();
        const auto position = (size_t) (result - 100);

        if (position >= buses.size())
            return;

        if (track->addSend (buses[position]->index, 1.0f))
            track->sendChangeMessage();
    }
    else
    {
        // A dismissed menu changes nothing, so the rows need no refresh.
        return;
    }

    refreshSendsUI();
}

void MasterChannelPanel::removeSend (int row)
{
    if (track == nullptr || row >= track->getNumSends())
        return;

    if (track->removeSend (row))
        track->sendChangeMessage();

    // The sends after the removed one can now belong to other rows, and the add button may have
    // become available again, so all rows are refilled.
    refreshSendsUI();
}

void MasterChannelPanel::sendBusChanged (int row)
{
    if (track == nullptr)
        return;

    const int selected = sendBusBoxes[(size_t) row]->getSelectedId();

    // Id 0 means that nothing is selected; without this test it would store bus index -1.
    if (selected > 0 && row < track->getNumSends())
    {
        track->setSendBus (row, selected - 1);
        track->sendChangeMessage();
    }
}

void MasterChannelPanel::sendAmountChanged (int row)
{
    if (track == nullptr || row >= track->getNumSends())
        return;

    // The knob already shows the new amount and the set of rows is unchanged, so refreshSendsUI()
    // is not needed here.
    track->setSendAmount (row, (float) sendAmountKnobs[(size_t) row]->getValue());
    track->sendChangeMessage();
}

//==============================================================================
void MasterChannelPanel::onFXSlotClicked (int slot)
{
    if (editor == nullptr || ! juce::isPositiveAndBelow (slot, numInsertSlots))
        return;

    if (auto* insert = inserts.getSlot (slot))
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Open plugin editor");
        menu.addItem (2, "Remove plugin");
        juce::Component::SafePointer<MasterChannelPanel> safeThis (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safeThis, slot, insert] (int result)
                            {
                                // Until this test has passed, insert is compared but never
                                // dereferenced. If the slot was emptied or refilled while the menu
                                // was open, the pointer may refer to a deleted plug-in, and the
                                // choice is dropped.
                                if (safeThis == nullptr || safeThis->inserts.getSlot (slot) != insert)
                                    return;
                                if (result == 1)
                                    insert->openPluginWindow();
                                else if (result == 2)
                                    safeThis->removeFX (slot);
                            });
        return;
    }

    // A filled slot has returned above, so the browser opens for an empty one. The slot number
    // travels with the callback, which does nothing if the panel has gone by then.
    juce::Component::SafePointer<MasterChannelPanel> safeThis (this);
    PluginBrowserComponent::show ([safeThis, slot] (juce::String chosen)
                                  {
                                      if (safeThis != nullptr && chosen.isNotEmpty())
                                          safeThis->insertFX (slot, chosen);
                                  });
}

void MasterChannelPanel::slotsChanged()
{
    // Brings the edit buttons in line with the slots; the plug-in names are painted, hence the
    // repaint.
    for (int k = 0; k < numInsertSlots; ++k)
        slotEditButtons[(size_t) k]->setVisible (inserts.getSlot (k) != nullptr);

    repaint();
}

int MasterChannelPanel::slotRowAt (juce::Point<int> position) const
{
    if (position.x < 4 || position.x >= getWidth() - 4)
        return -1;

    for (int row = 0; row < numInsertSlots; ++row)
    {
        // With these rows, y 295 gives row 1 (293 to 306), while y 291 lies in the gap below row 0
        // (276 to 289) and gives -1.
        const int top = slotRowTop + slotRowPitch * row;
        if (position.y >= top && position.y < top + slotRowHeight)
            return row;
    }

    return -1;
}

void MasterChannelPanel::mouseDown (const juce::MouseEvent& e)
{
    // A click on an edit button goes to that child component and does not arrive here, so it does
    // not open the slot's menu as well.
    const int row = slotRowAt (e.getPosition());

    if (row >= 0)
        onFXSlotClicked (row);
}

//==============================================================================
void MasterChannelPanel::timerCallback()
{
    // The targets are copied once, so tick() and isAtRest() judge the same values within one call.
    const float left = meterTargetLeft, right = meterTargetRight;
    // Both meters tick before the results are combined. Inside the condition, the right one would
    // be skipped whenever the left one had moved.
    const bool leftMoved = meterLeft.tick (left);
    const bool rightMoved = meterRight.tick (right);

    if (leftMoved || rightMoved)
        repaint();

    // A silent, settled strip looks at its levels less often until one rises.
    const auto period = meterLeft.isAtRest (left) && meterRight.isAtRest (right) ? restingMeterTickMs : meterTickMs;

    // startTimer() begins a new countdown, so it is called only when the period really changes.
    if (getTimerInterval() != period)
        startTimer (period);
}

void MasterChannelPanel::resized()
{
    const int w = getWidth();
    // Positions are fixed pixels made for a strip 110 wide; only the edit buttons and the add
    // button follow the right edge.
    panSlider.setBounds (37, 8, 36, 36);
    nameLabel.setBounds (6, 44, 98, 14);
    channelVolume.setBounds (26, meterTop, 20, meterHeight);
    muteButton.setBounds (8, 242, 20, 20);
    muteLetter.setBounds (8, 242, 20, 20);
    soloButton.setBounds (54, 242, 20, 20);
    soloLetter.setBounds (54, 242, 20, 20);

    for (int k = 0; k < numInsertSlots; ++k)
        slotEditButtons[(size_t) k]->setBounds (w - 19, slotRowTop + slotRowPitch * k, 15, 14);

    addSendButton.setBounds (w - 20, 348, 16, 12);

    for (int row = 0; row < numSendRows; ++row)
    {
        // The knob is taller than the box and starts 4 px higher so that their centres meet: in
        // row 0 the box is centred on 364 + 7 = 371 and the knob on 360 + 11 = 371.
        sendBusBoxes[(size_t) row]->setBounds (4, 364 + 22 * row, 60, 14);
        sendAmountKnobs[(size_t) row]->setBounds (66, 360 + 22 * row, 22, 22);
        sendRemoveButtons[(size_t) row]->setBounds (90, 364 + 22 * row, 16, 14);
    }
}

//==============================================================================
juce::Colour MasterChannelPanel::typeColour (const Mixer::Channel* channelToShow)
{
    // A strip without a channel becomes -1 here and ends in the grey default.
    switch (channelToShow != nullptr ? channelToShow->type : -1)
    {
        case Mixer::Channel::inputs:  return juce::Colour (0xff2255cc);
        case Mixer::Channel::outputs: return juce::Colour (0xff22aa55);
        case Mixer::Channel::aux:     return juce::Colour (0xffcc7700);
        case Mixer::Channel::master:  return juce::Colour (0xffaa22aa);
        case Mixer::Channel::bus:     return juce::Colour (0xff995cd9);
        default:                      return juce::Colour (0xff555555);
    }
}

void MasterChannelPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();

    // The background has to come first, since it covers the whole strip; the border is drawn over
    // the coloured bar.
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (typeColour (channel));
    g.fillRect (0, 0, w, 6);
    g.setColour (juce::Colour (0xff3f3f3f));
    g.drawRect (getLocalBounds(), 1);

    // The line fits between the name label, which ends at y 58, and the meters, which start at y
    // 72.
    if (track != nullptr && track->getType() == Track::INSTRUMENT && track->pluginName.isNotEmpty())
    {
        g.setFont (juce::Font (8.5f, juce::Font::italic));
        g.setColour (juce::Colour (0xff999999));
        g.drawText (track->pluginName, 4, 59, w - 8, 11, juce::Justification::centred, true);
    }

    // Two columns of 8 px with a 2 px gap, left of the fader at x 26.
    paintMeter (g, 4, meterLeft.level, meterLeft.peak);
    paintMeter (g, 14, meterRight.level, meterRight.peak);
    paintScale (g);
    paintInserts (g);

    if (track != nullptr)
    {
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
        g.drawText ("SENDS", 4, 348, 40, 9, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        g.fillRect (40, 352, w - 22 - 40, 1);
    }
}

void MasterChannelPanel::paintMeter (juce::Graphics& g, int x, float level, float peakLevel) const
{
    constexpr int bottom = meterTop + meterHeight;  // 238
    const juce::Colour green (0xff22bb22), yellow (0xffddcc00), red (0xffcc2200);

    // h keeps the raw height and chooses the zones, while m is limited to the column and is what
    // gets drawn. A level above 1 therefore fills the column without leaving it.
    const int h = (int) (level * meterHeight);
    const int m = juce::jlimit (0, meterHeight, h);

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (x, meterTop, 8, meterHeight);
    // The unlit zones stack up from y 238: green 116 px to y 122, yellow 33 px to y 89 and red 17
    // px to y 72, together the full 166. These numbers recur in the lit parts below and must
    // change along with meterTop and meterHeight.
    g.setColour (juce::Colour (0x1a22bb22));
    g.fillRect (x, 122, 8, 116);
    g.setColour (juce::Colour (0x1addcc00));
    g.fillRect (x, 89, 8, 33);
    g.setColour (juce::Colour (0x1fcc2200));
    g.fillRect (x, 72, 8, 17);

    if (h > 0)
    {
        g.setColour (green);
        g.fillRect (x, bottom - juce::jmin (m, 116), 8, juce::jmin (m, 116));
    }
    if (h >= 117)
    {
        // For a level of 0.8, h is 132: green takes 116 px and yellow the other 16, from y 106 to
        // 122.
        const int yellowHeight = juce::jmin (m - 116, 33);
        g.setColour (yellow);
        g.fillRect (x, 122 - yellowHeight, 8, yellowHeight);
    }
    if (h >= 150)
    {
        g.setColour (red);
        // Red runs from the top of the level down to the yellow zone at y 89. For a level of 0.95,
        // m is 157, so it starts at y 81 and is 8 px high.
        g.fillRect (x, bottom - m, 8, 89 - (bottom - m));
    }

    // Splits the column into segments of 4 px: the first covers y 72 to 75, with a faint light row
    // on top and a dark row at its foot. Both go over the lit bar, so they have to follow it.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xa6));
    for (int y = 75; y <= 235; y += 4)
        g.fillRect (x, y, 8, 1);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
    for (int y = 72; y <= 236; y += 4)
        g.fillRect (x, y, 8, 1);

    // Both ends share the same y, so the gradient runs across the column: clear at the edges and
    // brightest in the middle, at x + 4.
    juce::ColourGradient gloss (juce::Colours::transparentWhite, (float) x, 0.0f,
                                juce::Colours::transparentWhite, (float) x + 8.0f, 0.0f, false);
    gloss.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
    g.setGradientFill (gloss);
    g.fillRect (x, meterTop, 8, meterHeight);

    const auto shadow = juce::Colours::black.withAlpha ((juce::uint8) 0x59);
    g.setGradientFill (juce::ColourGradient (shadow, (float) x, 0.0f, shadow.withAlpha (0.0f), (float) x + 2.0f, 0.0f, false));
    g.fillRect (x, meterTop, 2, meterHeight);
    g.setGradientFill (juce::ColourGradient (shadow, (float) x + 8.0f, 0.0f, shadow.withAlpha (0.0f), (float) x + 6.0f, 0.0f, false));
    g.fillRect (x + 6, meterTop, 2, meterHeight);

    if (h > 0)
    {
        // Takes the colour of the highest lit zone, with the same limits as the bars. The
        // constants carry no alpha, as withAlpha() supplies it: 0x52 at the top of the bar, fading
        // to 0 at a radius of 16 px. The glow is wider than the column, so it also falls on its
        // surroundings.
        const auto zone = h < 117 ? juce::Colour (0x22bb22) : h < 150 ? juce::Colour (0xddcc00) : juce::Colour (0xcc2200);
        const float cx = (float) x + 4.0f, cy = (float) (bottom - m);
        g.setGradientFill (juce::ColourGradient (zone.withAlpha ((juce::uint8) 0x52), cx, cy,
                                                 zone.withAlpha ((juce::uint8) 0), cx + 16.0f, cy, true));
        g.fillRect (cx - 16.0f, cy - 16.0f, 32.0f, 32.0f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRect (x + 4, meterTop, 1, meterHeight);

    // The peak mark is 2 px high, so a peak below 2 px would reach past the foot of the column and
    // is left out. For a peak of 0.75, p is 124 and the mark sits at y 114, in yellow. The colour
    // limits 0.7 and 0.9 come to about 116 and 149 px, where the zones meet.
    const int p = (int) (peakLevel * meterHeight);
    if (p >= 2)
    {
        g.setColour (peakLevel > 0.9f ? juce::Colour (0xffff6644)
                                      : peakLevel > 0.7f ? juce::Colour (0xffffff44) : juce::Colour (0xff88ff88));
        g.fillRect (x, bottom - juce::jmin (p, meterHeight), 8, 2);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawRect (x, meterTop, 8, meterHeight, 1);
}

void MasterChannelPanel::paintScale (juce::Graphics& g) const
{
    g.setFont (juce::Font (8.0f, juce::Font::plain));

    for (const auto& mark : scaleMarks)
    {
        const float gain = mark.decibels <= -100.0f ? 0.0f : std::pow (10.0f, mark.decibels / 20.0f);
        // The scale is linear in gain, not in decibels, so the marks crowd towards the bottom: 0
        // dB gives y 0, -6 dB (gain 0.501) gives 77 and -24 dB (gain 0.063) gives 146.
        const int y = (int) ((1.0f - gain) * 156.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (mark.major ? 0xbf : 0x66)));
        g.fillRect (50, y + 77, 4, 1);
        // The text box is 10 px high and starts 5 px above the tick, which centres the number on
        // it.
        g.drawText (mark.decibels == 0.0f ? juce::String ("0") : juce::String ((int) mark.decibels),
                    55, y + 72, 26, 10, juce::Justification::centredLeft, false);
    }
}

void MasterChannelPanel::paintInserts (juce::Graphics& g) const
{
    const int w = getWidth();

    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.drawText ("FX", 4, 265, 20, 9, juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
    g.fillRect (22, 269, w - 4 - 22, 1);

    g.setFont (juce::Font (8.0f, juce::Font::plain));

    for (int k = 0; k < numInsertSlots; ++k)
    {
        const int y = slotRowTop + slotRowPitch * k;
        g.setColour (juce::Colour (0xff262626));
        g.fillRect (4, y, w - 8, slotRowHeight);
        g.setColour (juce::Colour (0xff4a4a4a));
        g.drawRect (4, y, w - 8, slotRowHeight, 1);

        if (auto* insert = inserts.getSlot (k))
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
            // The name stops short of the edit button: in a strip 110 wide it ends at x 90 and the
            // button starts at 91. An empty slot shows no button, so its text may run on to x 103.
            g.drawText (insert->getPluginName(), 7, y, w - 27, slotRowHeight, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (juce::Colours::grey);
            g.drawText ("- empty -", 7, y, w - 14, slotRowHeight, juce::Justification::centredLeft, false);
        }
    }
}
