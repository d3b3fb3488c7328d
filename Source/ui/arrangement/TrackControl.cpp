/*
 * Builds a track's control strip and keeps it in step with the Track, which holds the real state.
 * User actions arrive through the listener callbacks and are written to the track, while refresh
 * copies the track's state back without notifying, so the two directions do not feed each other.
 * The combo boxes choose what the automation lanes control. Their item ids are one-based
 * positions, bus indices or parameter numbers that lead back to the target lists, so a list and
 * its box must be filled together, and the plug-in box before its parameter box.
 */
#include "ui/arrangement/TrackControl.h"

#include "engine/BusOut.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "project/Track.h"
#include "ui/arrangement/AutomationLane.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <limits>

namespace
{
// Scales red, green and blue and leaves alpha alone. The result is truncated and held to 0 to 255:
// a channel of 200 scaled by 0.8 becomes 160.
juce::Colour scaledChannels (juce::Colour c, double (*scale) (double))
{
    const auto channel = [scale] (juce::uint8 value) { return (juce::uint8) juce::jlimit (0, 255, (int) scale ((double) value)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

MixerPanel* mixerPanelOf (const Track* track)
{
    // Each link from the track to the mixer panel may be absent; null then means that there are no
    // buses to offer.
    if (track == nullptr || track->navigator == nullptr || track->navigator->patchEditor == nullptr)
        return nullptr;

    // The pointer is only borrowed; the patch editor keeps the panel.
    return track->navigator->patchEditor->mixerPanel.get();
}
} // namespace

TrackControl::TrackControl (Track* trackToControl)
    : track (trackToControl)
{
    // A null track is accepted: the strip gets default values and a stand-by colour, and the
    // callbacks do nothing.
    const auto colour = track != nullptr ? track->getTrackColour() : juce::Colour (noTrackColour);
    // Must be set before the volume slider and the combo boxes are set up, since both take their
    // colours from it.
    accent = colour.withMultipliedSaturation (1.05f).withMultipliedBrightness (1.1f);

    nameLabel.setText (track != nullptr ? track->name : juce::String(), juce::dontSendNotification);
    nameLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (textColour));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    // Clicks on the name pass through to the strip beneath.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    setUpButton (muteButton, "M", 0xff4fc3ff, track != nullptr && track->mute.load());
    setUpButton (soloButton, "S", 0xffff9a3c, track != nullptr && track->solo.load());
    setUpButton (automationButton, "A", 0xff4caf50, track != nullptr && track->pluginAutoVisible);
    setUpButton (busAutomationButton, "B", 0xff995cd9, track != nullptr && track->busAutoVisible);
    setUpButton (recordButton, "R", 0xffe73f3f, track != nullptr && track->recording.load());

    const juce::Colour sliderBack (sliderBackColour);

    // The range has to come before the value: a slider clamps its value to the range, and the
    // default range starts at 0, which would lose every pan to the left.
    panSlider.setRange (-1.0, 1.0, 0.01);
    panSlider.setDoubleClickReturnValue (true, 0.0);   // Alt-click too
    panSlider.setValue (track != nullptr ? track->pan.load() : 0.0, juce::dontSendNotification);
    panSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    panSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    panSlider.setColour (juce::Slider::backgroundColourId, sliderBack);
    panSlider.setColour (juce::Slider::trackColourId, sliderBack);
    panSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    panSlider.addListener (this);
    addAndMakeVisible (panSlider);

    // Up to one and a half times the normal level; a double click returns to 1.0. Set before the
    // value for the same reason as the pan range.
    volumeSlider.setRange (0.0, 1.5, 0.01);
    volumeSlider.setDoubleClickReturnValue (true, 1.0);
    volumeSlider.setValue (track != nullptr ? track->volume.load() : 1.0, juce::dontSendNotification);
    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volumeSlider.setColour (juce::Slider::backgroundColourId, sliderBack);
    volumeSlider.setColour (juce::Slider::trackColourId, accent);
    volumeSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    volumeSlider.addListener (this);
    addAndMakeVisible (volumeSlider);

    for (auto* label : { &panLabel, &volumeLabel })
    {
        label->setText (label == &panLabel ? "Pan" : "Vol", juce::dontSendNotification);
        label->setFont (juce::Font (10.5f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (dimColour));
        label->setInterceptsMouseClicks (false, false);
        // Their cells are 18 and 22 pixels wide: no inner margin, so the words fit.
        label->setBorderSize ({});
        label->setMinimumHorizontalScale (0.5f);
        addAndMakeVisible (*label);
    }

    // The boxes start hidden and empty. showBoxes fills them, called from refresh or from the two
    // automation buttons.
    setUpBox (pluginBox, "Plugin ");
    setUpBox (paramBox, "Parameter ");
    setUpBox (busBox, "Bus ");
    setUpBox (busParamBox, "Bus-Param ");
}

TrackControl::~TrackControl()
{
    for (auto* button : { &muteButton, &soloButton, &automationButton, &busAutomationButton, &recordButton })
    {
        button->removeListener (this);
        // A LookAndFeel must outlast the components that use it, so each control lets go of it
        // here, before the members are destroyed.
        button->setLookAndFeel (nullptr);
    }

    panSlider.removeListener (this);
    volumeSlider.removeListener (this);

    for (auto* box : { &pluginBox, &paramBox, &busBox, &busParamBox })
    {
        box->removeListener (this);
        box->setLookAndFeel (nullptr);
    }
}

// The initial state is set silently and before the listener is added, so building the strip does
// not write to the track.
void TrackControl::setUpButton (juce::TextButton& button, const juce::String& text, juce::uint32 onColour, bool state)
{
    button.setButtonText (text);
    button.setToggleState (state, juce::dontSendNotification);
    // The button flips its own state before it notifies, which is why buttonClicked can read the
    // new state from it.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (panelColour));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (dimColour));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setLookAndFeel (&toggleLook.get());
    button.addListener (this);
    addAndMakeVisible (button);
}

void TrackControl::setUpBox (juce::ComboBox& box, const juce::String& placeholder)
{
    box.setTextWhenNothingSelected (placeholder);
    box.setLookAndFeel (&comboLook.get());
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (panelColour));
    // Uses the accent colour, so it must run after the constructor has worked that out.
    box.setColour (juce::ComboBox::outlineColourId, accent.withAlpha ((juce::uint8) 0x8c));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (textColour));
    box.setColour (juce::ComboBox::arrowColourId, accent);
    box.addListener (this);
    // Added without being made visible, unlike the buttons; showBoxes decides when the box
    // appears.
    addChildComponent (box);
}

//==============================================================================
void TrackControl::refresh()
{
    if (track == nullptr)
        return;

    // Every control below is updated without notification. Otherwise the listeners would write the
    // values straight back to the track.
    nameLabel.setText (track->name, juce::dontSendNotification);
    muteButton.setToggleState (track->mute.load(), juce::dontSendNotification);
    soloButton.setToggleState (track->solo.load(), juce::dontSendNotification);
    automationButton.setToggleState (track->pluginAutoVisible, juce::dontSendNotification);
    busAutomationButton.setToggleState (track->busAutoVisible, juce::dontSendNotification);
    recordButton.setToggleState (track->recording.load(), juce::dontSendNotification);
    panSlider.setValue (track->pan.load(), juce::dontSendNotification);
    volumeSlider.setValue (track->volume.load(), juce::dontSendNotification);

    // Shows or hides both pairs to match the track, which also refills those that are visible.
    showBoxes (false, track->pluginAutoVisible);
    showBoxes (true, track->busAutoVisible);
    repaint();
}

void TrackControl::showBoxes (bool ofBusLane, bool visible)
{
    // Refilled each time they show, so they follow plug-ins and buses added elsewhere.
    if (visible && ofBusLane)
    {
        // The bus list is rebuilt together with its box, so ids and entries match. The track's
        // stored bus and parameter are selected again.
        populateBusBox();
        populateBusParamBox();
    }
    else if (visible)
    {
        // The order matters: populateParamBox lists the parameters of whichever plug-in is
        // selected in the first box.
        populatePluginBox();
        populateParamBox();
    }

    (ofBusLane ? busBox : pluginBox).setVisible (visible);
    (ofBusLane ? busParamBox : paramBox).setVisible (visible);
    // Hidden boxes take no space, so the layout is redone after the visibility has changed.
    resized();
}

void TrackControl::paint (juce::Graphics& g)
{
    const auto colour = track != nullptr ? track->getTrackColour() : juce::Colour (noTrackColour);
    // A dim, greyed version of the track colour as background, so the full colour stands out in
    // the stripe at the left edge.
    g.fillAll (colour.withMultipliedSaturation (0.45f).withMultipliedBrightness (0.3f));
    g.setColour (colour);
    g.fillRect (0, 0, 4, getHeight());
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void TrackControl::resized()
{
    // Rectangle's removeFrom... clip to what is left, so no size goes negative.
    auto area = getLocalBounds().reduced (6, 4);
    // Together with the inset of 6, the content starts at x = 10, clear of the 4 pixel colour
    // stripe.
    area.removeFromLeft (4);

    nameLabel.setBounds (area.removeFromTop (16));
    area.removeFromTop (2);

    // Five buttons of 16 and four gaps of 1 take 84 pixels, then a gap of 4 and the label's 18. In
    // a strip 200 wide the row has 184, which leaves 78 for the pan slider.
    auto buttons = area.removeFromTop (18);
    juce::TextButton* order[] = { &muteButton, &soloButton, &automationButton, &busAutomationButton, &recordButton };

    for (size_t i = 0; i < std::size (order); ++i)
    {
        if (i > 0)
            buttons.removeFromLeft (1);

        order[i]->setBounds (buttons.removeFromLeft (16));
    }

    buttons.removeFromLeft (4);
    panLabel.setBounds (buttons.removeFromLeft (18));
    panSlider.setBounds (buttons);
    area.removeFromTop (3);

    // The slider takes what the label leaves of the row. The fixed rows end at y = 59, so the
    // first visible box starts at 62.
    auto volume = area.removeFromTop (16);
    volume.removeFromLeft (2);
    volumeLabel.setBounds (volume.removeFromLeft (22));
    volumeSlider.setBounds (volume);
    area.removeFromTop (3);

    for (auto* box : { &pluginBox, &paramBox, &busBox, &busParamBox })
    {
        // Skipped boxes leave no gap, so the bus pair moves up when the plug-in pair is hidden.
        if (! box->isVisible())
            continue;

        // A box is 26 high while there is room and shrinks to what is left: with 10 pixels
        // remaining it gets 10, and the ones after it get none.
        box->setBounds (area.removeFromTop (juce::jmin (26, area.getHeight())));
        area.removeFromTop (2);
    }
}

//==============================================================================
void TrackControl::buttonClicked (juce::Button* button)
{
    if (track == nullptr)
        return;

    // Already the state after the click, because the buttons toggle themselves.
    const bool state = button->getToggleState();

    if (button == &muteButton)
        track->mute = state;
    else if (button == &soloButton)
        track->solo = state;
    else if (button == &recordButton)
    {
        track->recording = state;
        track->recordingValue = state;   // the lane's "Recording" property shows the arm too
    }
    else if (button == &automationButton)
        showPluginAutomation (state);
    else if (button == &busAutomationButton)
    {
        // The boxes follow the flag read back from the track after the call, not the button's
        // state.
        track->setBusAutomationVisible (state);
        showBoxes (true, track->busAutoVisible);

        // Runs after showBoxes has filled the boxes, so the bus and parameter they now show become
        // the lane's target without a further choice.
        if (state)
            applyBusTarget();
    }
}

void TrackControl::showPluginAutomation (bool visible)
{
    // Needs a track: buttonClicked has checked for one. The flag is kept even when there is no
    // lane yet, and refresh reads it later.
    track->pluginAutoVisible = visible;

    if (auto* lane = track->pluginAutomationLane.get())
    {
        // The same show and hide as the bus lane's: edit mode, clicks and
        // staying on top only while shown.
        lane->setEditing (visible);

        // False brings the lane to the front without taking the keyboard focus.
        if (visible)
            lane->toFront (false);
    }

    track->repaint();
    // Comes last and also refills the plug-in and parameter boxes when they are shown.
    showBoxes (false, visible);
}

void TrackControl::sliderValueChanged (juce::Slider* slider)
{
    // Without a track the sliders still move, but nothing is stored.
    if (track == nullptr)
        return;

    // Read by the track's TrackIn when it plays; nothing else to tell.
    if (slider == &panSlider)
        track->pan = (float) panSlider.getValue();
    else if (slider == &volumeSlider)
        track->volume = (float) volumeSlider.getValue();
}

void TrackControl::applyBusTarget()
{
    // Both ids are one higher than the value they stand for, since a combo box uses 0 for no
    // selection. Bus id 3 with parameter id 2 means bus index 2 and parameter value 1.
    const int bus = busBox.getSelectedId(), param = busParamBox.getSelectedId();

    // The list test keeps the "(kein Bus)" entry, whose id is 1, from being taken for bus index 0.
    if (bus > 0 && param > 0 && ! busTargets.empty())
        track->setBusAutomationTarget ((juce::int64) bus - 1, (Track::BusParam) (param - 1));
}

void TrackControl::comboBoxChanged (juce::ComboBox* box)
{
    if (track == nullptr)
        return;

    if (box == &busBox || box == &busParamBox)
    {
        // Either box can change the target, and both are read together, because the track takes
        // the bus and the parameter as a pair.
        applyBusTarget();
        return;
    }

    if (box == &pluginBox)
    {
        // Choosing a plug-in only lists its parameters. The track keeps its old target until a
        // parameter is picked as well.
        populateParamBox();
        return;
    }

    if (box != &paramBox)
        return;

    // The plug-in or its parameter may have gone since the boxes were filled.
    const int p = paramBox.getSelectedId(), q = pluginBox.getSelectedId();

    // Rejects a missing choice in either box and a plug-in id beyond the list, before it is used
    // as an index.
    if (p <= 0 || q <= 0 || q > (int) pluginTargets.size())
        return;

    auto* module = pluginTargets[(size_t) q - 1].second;

    // The parameter count is compared with the live instance, since p was handed out when the box
    // was filled. An id equal to the count is still valid, because ids start at 1.
    if (module == nullptr || module->instance == nullptr || p > module->instance->getParameters().size())
        return;

    auto* parameter = module->instance->getParameters()[p - 1];

    if (parameter == nullptr)
        return;

    juce::String key;

    // A parameter with its own id is stored under it, which does not depend on its position.
    // Otherwise the key joins position and name: id 5 with the name "Cutoff" gives "4:Cutoff".
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        key = withId->paramID;
    else
        key = juce::String (p - 1) + ":" + parameter->getName (64);

    track->setAutomationTarget (pluginTargets[(size_t) q - 1].first, key);
}

//==============================================================================
void TrackControl::markEmpty (juce::ComboBox& box, const juce::String& text)
{
    box.addItem (text, 1);
    // With nothing selected, getSelectedId returns 0, which the readers treat as no choice. The
    // box is also disabled, so the fill methods have to enable it again once there are entries.
    box.setSelectedId (0, juce::dontSendNotification);
    box.setEnabled (false);
}

void TrackControl::populatePluginBox()
{
    // The box and its list are emptied together, even without a track, so that an old id cannot
    // point into a new list.
    pluginBox.clear (juce::dontSendNotification);
    pluginTargets.clear();

    if (track == nullptr)
        return;

    // Entry i of this list gets item id i + 1; comboBoxChanged and populateParamBox rely on that.
    pluginTargets = track->getAutomationTargets();

    if (pluginTargets.empty())
    {
        markEmpty (pluginBox, "(kein Plugin)");
        return;
    }

    pluginBox.setEnabled (true);
    // The first entry is the fallback when the track's stored prefix matches none of the entries.
    int selected = 1;

    for (size_t i = 0; i < pluginTargets.size(); ++i)
    {
        const auto& [prefix, module] = pluginTargets[i];
        // The number follows the first two characters of the prefix and counts from 0: a 2 there
        // is shown as "FX 3".
        const auto label = prefix == "instr" ? juce::String ("Instrument")
                                             : "FX " + juce::String (prefix.substring (2).getIntValue() + 1);
        pluginBox.addItem (label + " - " + (module != nullptr ? module->getPluginName() : juce::String ("?")), (int) i + 1);

        if (selected == 1 && prefix == track->automationTargetPrefix)
            selected = (int) i + 1;
    }

    // Silent, so comboBoxChanged does not run; the caller has to fill the parameter box itself, as
    // showBoxes does.
    pluginBox.setSelectedId (selected, juce::dontSendNotification);
}

void TrackControl::populateParamBox()
{
    paramBox.clear (juce::dontSendNotification);

    if (track == nullptr)
        return;

    const int q = pluginBox.getSelectedId();
    // No selection or an id past the list gives a null module, which is handled below like a
    // plug-in without an instance.
    auto* module = q >= 1 && q <= (int) pluginTargets.size() ? pluginTargets[(size_t) q - 1].second : nullptr;

    if (module == nullptr || module->instance == nullptr)
    {
        markEmpty (paramBox, "(kein Plugin)");
        return;
    }

    // Nothing is selected after the refill, so the box shows its placeholder until the user picks
    // a parameter.
    paramBox.setEnabled (true);
    const auto& parameters = module->instance->getParameters();

    // Ids stay the parameter's position plus one, so a gap marks one that cannot be automated.
    for (int j = 0; j < parameters.size(); ++j)
        if (auto* parameter = parameters[j]; parameter != nullptr && parameter->isAutomatable())
            paramBox.addItem (parameter->getName (40), j + 1);
}

void TrackControl::populateBusBox()
{
    busBox.clear (juce::dontSendNotification);
    // Cleared before the track test, so without a track applyBusTarget finds an empty list and
    // sets nothing.
    busTargets.clear();

    if (track == nullptr)
        return;

    if (auto* mixer = mixerPanelOf (track))
        for (auto* bus : mixer->busOutputs)
            // A box id is an int: a bus whose index does not fit cannot be offered.
            if (bus != nullptr && bus->index >= 0 && bus->index < std::numeric_limits<int>::max())
                busTargets.emplace_back (bus->index, bus->getName());

    if (busTargets.empty())
    {
        markEmpty (busBox, "(kein Bus)");
        return;
    }

    busBox.setEnabled (true);

    for (const auto& [index, name] : busTargets)
        busBox.addItem (name, (int) index + 1);

    // The same limits as for the entries above, so that adding 1 cannot overflow an int. A
    // negative value means that no bus has been chosen yet.
    if (track->busAutoBus >= 0 && track->busAutoBus < std::numeric_limits<int>::max())
        busBox.setSelectedId ((int) track->busAutoBus + 1, juce::dontSendNotification);

    // Also zero when the stored bus is no longer in the list; the first bus is shown then. The
    // track itself is not changed here.
    if (busBox.getSelectedId() == 0)
        busBox.setSelectedId ((int) busTargets.front().first + 1, juce::dontSendNotification);
}

void TrackControl::populateBusParamBox()
{
    busParamBox.clear (juce::dontSendNotification);
    busParamBox.setEnabled (true);
    // The ids are the parameter values plus one, which applyBusTarget takes off again; the order
    // must therefore follow Track::BusParam.
    busParamBox.addItem ("Send", 1);
    busParamBox.addItem ("Volume", 2);
    busParamBox.addItem ("Pan", 3);
    busParamBox.addItem ("Mute", 4);

    const bool hasTarget = track != nullptr && track->busAutoBus >= 0;
    // A stored value of 3 selects id 4, "Mute"; values outside the range are held to the nearest
    // entry. Without a bus the choice is "Send".
    busParamBox.setSelectedId (hasTarget ? juce::jlimit (1, 4, track->busAutoParam + 1) : 1, juce::dontSendNotification);
}

//==============================================================================
void TrackControl::RecessedToggleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                    const juce::Colour& base, bool, bool isDown)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // Inset by half a pixel so that the 1 pixel outline lies on whole pixels inside the button: a
    // width of 16 runs from 0.5 to 15.5. The jmax keeps tiny buttons from a negative size.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    const bool on = button.getToggleState();
    juce::Colour outline;

    if (on)
    {
        // Switched on, the gradient runs from dark at the top to slightly brighter at the bottom,
        // the reverse of the raised look below.
        const auto top = scaledChannels (base, [] (double c) { return c * 0.8; });
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.5f, base.withMultipliedBrightness (1.05f), r.getBottom()));
        g.fillRoundedRectangle (r, 3.0f);

        // Inner shadow along the top and left, a faint highlight along the bottom: pressed in.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        g.drawLine (3.5f, 1.5f, r.getRight() - 3.0f, 1.5f, 1.0f);
        g.drawLine (1.5f, 3.5f, 1.5f, r.getBottom() - 3.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
        g.drawLine (3.5f, r.getBottom() - 1.0f, r.getRight() - 3.0f, r.getBottom() - 1.0f, 1.0f);
        outline = juce::Colours::black.withAlpha ((juce::uint8) 0x8c);
    }
    else
    {
        // Moves each channel towards 255, and the bottom towards 0: 100 becomes 123 at the top and
        // 90 at the bottom, so the button looks raised.
        const auto top = scaledChannels (base, [] (double c) { return 255.0 - (255.0 - c) / 1.18; });
        const auto bottom = scaledChannels (base, [] (double c) { return c / 1.1; });
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.5f, bottom, r.getBottom()));
        g.fillRoundedRectangle (r, 3.0f);

        // Only a button that is off darkens while held; one that is on already looks pressed.
        if (isDown)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (r, 3.0f);
        }

        outline = juce::Colours::black.withAlpha ((juce::uint8) 0x59);
    }

    g.setColour (outline);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

void TrackControl::RecessedToggleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    const int w = button.getWidth(), h = button.getHeight();
    // Scales with the shorter side: a button 16 wide and 18 high gets a letter height of 8.8.
    g.setFont (juce::Font ((float) juce::jmin (w, h) * 0.55f, juce::Font::bold));
    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    // Toggled on, the letter sinks by a pixel with the button.
    g.drawFittedText (button.getButtonText(), 0, on ? 1 : 0, w, h, juce::Justification::centred, 1);
}

juce::Font TrackControl::AutoComboLookAndFeel::getPopupMenuFont()
{
    return juce::Font (18.0f);
}

void TrackControl::AutoComboLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                     int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // The minimum of 26 goes in as the standard height and is applied again to the result, because
    // the base class works out its own height. It therefore holds for separators too.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, juce::jmax (standardMenuItemHeight, 26), idealWidth, idealHeight);
    idealHeight = juce::jmax (idealHeight, 26);
}

int TrackControl::AutoComboLookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}

juce::Font TrackControl::AutoComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (16.0f);
}
