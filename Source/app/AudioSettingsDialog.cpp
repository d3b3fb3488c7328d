/*
 * Builds and paints the settings window's content and keeps its status pill in step with the audio
 * device. The constructor creates the two pages, puts them into tabs and registers this object
 * with the device manager and the button; resized() computes the rectangles that paint() draws
 * later. A device change repaints the header, where paint() asks the manager for its state afresh,
 * so no copy of the status is stored. The destructor undoes the registrations before the
 * components go.
 */
#include "app/AudioSettingsDialog.h"

#include "app/SettingsPalette.h"
#include "engine/AudioDeviceOpener.h"

AudioSettingsDialog::AudioSettingsDialog (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    // Between 2 and 16 channels each way, with MIDI inputs and the MIDI output shown, channels
    // listed as stereo pairs and the advanced options not hidden behind a button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 2, 16, 2, 16, true, true, true, false);
    SettingsPalette::applyTo (*deviceSelector);

    generalPanel = std::make_unique<GeneralSettingsPanel>();

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setOutline (0);
    tabs->setIndent (0);
    tabs->setTabBarDepth (34);
    tabs->setColour (juce::TabbedComponent::backgroundColourId, SettingsPalette::surface);
    tabs->setColour (juce::TabbedComponent::outlineColourId, SettingsPalette::border);
    tabs->setColour (juce::TabbedButtonBar::tabOutlineColourId, SettingsPalette::border);
    // The cast selects the overload that takes 0 to 255; a plain int would be ambiguous between
    // that and the float one. 0xb2 is about 70 % opaque.
    tabs->setColour (juce::TabbedButtonBar::tabTextColourId, SettingsPalette::textPrimary.withAlpha ((juce::uint8) 0xb2));
    tabs->setColour (juce::TabbedButtonBar::frontTextColourId, SettingsPalette::textPrimary);
    tabs->setColour (juce::TabbedButtonBar::frontOutlineColourId, SettingsPalette::accent);
    // The false leaves ownership with this class: the tabs show the page but do not delete it.
    // With true, the page would be deleted twice.
    tabs->addTab ("Audio Device", SettingsPalette::surface, deviceSelector.get(), false);
    tabs->addTab ("General", SettingsPalette::surface, generalPanel.get(), false);
    addAndMakeVisible (*tabs);

    doneButton = std::make_unique<juce::TextButton> ("Done");
    doneButton->setColour (juce::TextButton::buttonColourId, SettingsPalette::accent);
    doneButton->setColour (juce::TextButton::buttonOnColourId, SettingsPalette::accentSecondary);
    doneButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    doneButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    doneButton->addListener (this);
    addAndMakeVisible (*doneButton);

    deviceManager.addChangeListener (this);
    setOpaque (true);
    // Has to follow the creation of the tabs and the button, since setSize() calls resized(),
    // which uses both.
    setSize (720, 620);
}

AudioSettingsDialog::~AudioSettingsDialog()
{
    // The manager is only referenced here and can outlive the dialog, so it must not keep a
    // pointer to it.
    deviceManager.removeChangeListener (this);
    doneButton->removeListener (this);
    // The tabs let go of the pages while these still exist; then the tab component is deleted
    // before the pages it showed.
    tabs->clearTabs();
    doneButton = nullptr;
    tabs = nullptr;
    generalPanel = nullptr;
    deviceSelector = nullptr;
}

juce::String AudioSettingsDialog::statusText (juce::AudioDeviceManager& manager)
{
    // Checked first because getCurrentAudioDevice() can return null, and the device is used
    // without a further test below.
    if (! AudioDeviceOpener::hasOpenDevice (manager))
        return "No device";

    auto* device = manager.getCurrentAudioDevice();
    // One decimal is kept, so 44100 gives "44.1 kHz" and 48000 gives "48.0 kHz".
    return device->getName() + juce::String::fromUTF8 (" \xc2\xb7 ") + juce::String (device->getCurrentSampleRate() / 1000.0, 1) + " kHz";
}

void AudioSettingsDialog::paint (juce::Graphics& g)
{
    SettingsPalette::paintBackground (g, getLocalBounds(), -80.0f, 0.6f);

    if (headerBounds.getWidth() > 0 && headerBounds.getHeight() > 0)
    {
        SettingsPalette::paintHeaderCard (g, headerBounds, 14.4f);

        // removeFromTop() below eats this rectangle from the top. At the default size it is 52
        // high and the lines use 16 + 2 + 30 = 48; the jmin() calls stop a low header from being
        // overdrawn.
        auto text = juce::Rectangle<int> (headerBounds.getX() + 22, headerBounds.getY() + 14,
                                          juce::jmax (0, headerBounds.getWidth() - 44), juce::jmax (0, headerBounds.getHeight() - 28));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText ("AUDIO SETTINGS", text.removeFromTop (juce::jmin (16, text.getHeight())), juce::Justification::topLeft, false);
        text.removeFromTop (juce::jmin (2, text.getHeight()));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (24.0f, juce::Font::bold));
        g.drawText ("Configure your audio interface", text.removeFromTop (juce::jmin (30, text.getHeight())), juce::Justification::topLeft, false);

        // The status pill, right-aligned in the header.
        const auto open = AudioDeviceOpener::hasOpenDevice (deviceManager);
        const auto status = statusText (deviceManager);
        const juce::Font pillFont (13.0f, juce::Font::bold);
        // The cap of 282 keeps a long device name from growing the pill beyond 320; the text then
        // ends in an ellipsis. The extra 38 is 24 on the left for the dot and its gaps, 4 of slack
        // for the text and 10 on the right.
        const auto textWidth = juce::jmin ((int) std::ceil (pillFont.getStringWidthFloat (status)), 282);
        const juce::Rectangle<int> pill (headerBounds.getRight() - 22 - (textWidth + 38),
                                         headerBounds.getCentreY() - 16, textWidth + 38, 32);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (pill.toFloat(), 16.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (pill.toFloat(), 16.0f, 1.0f);
        g.setColour (open ? SettingsPalette::accentSuccess : juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.fillEllipse ((float) pill.getX() + 10.0f, (float) pill.getCentreY() - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::white);
        g.setFont (pillFont);
        g.drawText (status, pill.getX() + 24, pill.getY(), textWidth + 4, 32, juce::Justification::centredLeft, true);
    }

    const auto card = contentBounds.toFloat();
    // Drawn before the card, which covers its middle and leaves the soft edge, shifted 4 pixels
    // down.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x59), 12, { 0, 4 }).drawForRectangle (g, contentBounds);
    g.setColour (SettingsPalette::surface);
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (SettingsPalette::border);
    g.drawRoundedRectangle (card, 12.0f, 1.0f);
}

void AudioSettingsDialog::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The header takes its height first, the footer what is left up to 60 and the middle the rest,
    // so none goes negative. At 620 high that is 96, 60 and 464.
    const auto headerHeight = juce::jmin (h, 96);
    const auto footerHeight = juce::jmin (h - headerHeight, 60);
    const auto middle = h - headerHeight - footerHeight;

    headerBounds = { 18, 16, juce::jmax (0, w - 36), juce::jmax (0, headerHeight - 16) };
    contentBounds = { 18, headerHeight + 8, juce::jmax (0, w - 36), juce::jmax (0, middle - 16) };
    footerBounds = { 18, h - footerHeight, juce::jmax (0, w - 36), juce::jmax (0, footerHeight - 16) };

    // Lies 8 pixels inside contentBounds on each side, so the card's rounded border stays visible
    // around the tabs.
    tabs->setBounds (26, headerHeight + 16, juce::jmax (0, w - 52), juce::jmax (0, middle - 32));
    // Right-aligned with the card and centred in the footer: at 720 x 620 it lands at 562, 563.
    doneButton->setBounds (18 + juce::jmax (0, w - 36) - 140, h - footerHeight + footerBounds.getHeight() / 2 - 19, 140, 38);
}

void AudioSettingsDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The pill is the one thing painted here that depends on the device, so the rest need not be
    // redrawn.
    repaint (headerBounds.getIntersection (getLocalBounds()));
}

void AudioSettingsDialog::buttonClicked (juce::Button* button)
{
    if (button != doneButton.get())
        return;

    // Looked up at click time, so outside a DialogWindow the button does nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}
