/*
 * Draws a start page of four step cards and a list of recent files, and follows the program's
 * state through callbacks. resized places the cards and the list; refresh tests each step again
 * and rebuilds the recent rows; painting and mouse handling then work from these stored results. A
 * step's index links its text, its test and its action, so those tables must keep the same order.
 * The choice to show the page at startup lives in a properties file of its own, which is read and
 * rewritten whole.
 */
#include "app/QuickstartComponent.h"

#include "app/SettingsPalette.h"
#include "project/AtomicFileWriter.h"
#include "project/CheckedPropertiesFile.h"
#include "project/UserFolder.h"

namespace
{
    using namespace SettingsPalette;
    const juce::Colour cardHover (0xff32324a), textSecondary (0xffa0a9c0), textMuted (0xff7a839d);

    struct StepText { const char* title; const char* description; const char* button; };
    // Row i belongs to card i, and the same index picks the callback in buttonClicked and the test
    // in refresh. Moving a row means moving its entry in both of those arrays.
    const StepText stepTexts[] = {
        { "Configure your audio interface",
          "Pick your input/output device, sample rate and buffer size so Wirebank can talk to your hardware.", "Open Audio Settings" },
        { "Scan your plugins",
          "Discover the VST3/LV2 instruments and effects installed on your system. You only need to do this once.", "Scan Plugins" },
        { "Create an instrument track",
          "Add a virtual instrument and start playing. Pick from your scanned plugins or one of the built-in synths.", "Add Instrument Track" },
        { "Open an existing track", "Pick a previously saved Wirebank project and continue where you left off.", "Open Existing Track" },
    };

    // Read through the checked reader and written by the application's own
    // writer (JUCE's save can pass a short write as success), so JUCE never saves it.
    std::unique_ptr<juce::PropertiesFile> openProperties()
    {
        juce::PropertiesFile::Options options;
        // A PropertiesFile saves pending changes in its destructor. This flag prevents that when
        // setShowOnStartup drops its modified copy.
        options.doNotSave = true;
        return wirebank::openCheckedPropertiesFile (QuickstartComponent::getPropertiesFile(), options);
    }

    // Calling an empty std::function would throw, so a test that was not set counts as "not done".
    bool test (const std::function<bool()>& check) { return check ? check() : false; }
}

juce::File QuickstartComponent::getPropertiesFile()
{
    return wirebank::getUserFolder().getChildFile ("quickstart.properties");
}

bool QuickstartComponent::getShowOnStartup()
{
    // A missing key gives true, so the page shows until the user turns it off.
    return openProperties()->getBoolValue ("showOnStartup", true);
}

void QuickstartComponent::setShowOnStartup (bool show)
{
    // The existing file is loaded first, so that other keys in it survive when the whole file is
    // written again.
    auto properties = openProperties();
    properties->setValue ("showOnStartup", show);

    // "PROPERTIES" is the root tag that JUCE gives its own properties files.
    const auto xml = properties->createXml ("PROPERTIES");

    // A failed write is only logged; the toggle keeps its new state on screen.
    if (const auto written = wirebank::AtomicFileWriter::writeXml (getPropertiesFile(), *xml); written.failed())
        juce::Logger::writeToLog (written.getErrorMessage());
}

QuickstartComponent::QuickstartComponent()
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        auto& step = steps[i];
        step.number = (int) i + 1;
        step.title = stepTexts[i].title;
        step.description = stepTexts[i].description;
        step.buttonText = stepTexts[i].button;
        step.button = std::make_unique<juce::TextButton> (step.buttonText);
        step.button->setColour (juce::TextButton::buttonColourId, accent);
        step.button->setColour (juce::TextButton::buttonOnColourId, accentSecondary);
        step.button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        step.button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        step.button->addListener (this);
        addAndMakeVisible (*step.button);
    }

    styleToggle (showOnStartupToggle, textSecondary);
    // The stored state is set silently and before the listener is added, so opening the page does
    // not write the file.
    showOnStartupToggle.setToggleState (getShowOnStartup(), juce::dontSendNotification);
    showOnStartupToggle.addListener (this);
    addAndMakeVisible (showOnStartupToggle);

    // Tells JUCE not to paint what lies behind, which obliges paint to cover the whole area.
    setOpaque (true);
    startTimer (750);
}

QuickstartComponent::~QuickstartComponent()
{
    stopTimer();

    for (auto& step : steps)
        step.button->removeListener (this);

    showOnStartupToggle.removeListener (this);
}

void QuickstartComponent::buttonClicked (juce::Button* button)
{
    if (button == &showOnStartupToggle)
    {
        setShowOnStartup (showOnStartupToggle.getToggleState());
        return;
    }

    // Pointers avoid copying the callbacks. The order must match stepTexts.
    const std::function<void()>* actions[] = { &onOpenAudioSettings, &onScanPlugins, &onAddInstrumentTrack, &onOpenExisting };

    // A click on a step whose callback is not set does nothing.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].button.get() == button && *actions[i])
            (*actions[i])();
}

// Returns whether a done flag, the number of recent rows or the topmost path has changed.
bool QuickstartComponent::refresh()
{
    const std::function<bool()>* tests[] = { &isAudioConfigured, &hasPlugins, &hasInstrumentTrack, &hasOpenProject };
    bool changed = false;

    for (size_t i = 0; i < steps.size(); ++i)
    {
        // The test runs before the || below, so an earlier change cannot short-circuit it and
        // every flag is brought up to date.
        const auto done = test (*tests[i]);
        changed = changed || done != steps[i].done;
        steps[i].done = done;
    }

    const auto count = recentEntries.size();
    // A copy of the path, taken now because refreshRecentEntries clears the list.
    const auto first = recentEntries.empty() ? juce::String() : recentEntries.front().path;
    refreshRecentEntries();

    return changed || count != recentEntries.size() || first != (recentEntries.empty() ? juce::String() : recentEntries.front().path);
}

// Rebuilds the rows along with their rectangles, so it has to run after a change of recentBounds
// as well as after a change of the list.
void QuickstartComponent::refreshRecentEntries()
{
    recentEntries.clear();
    const auto list = recentFilesProvider ? recentFilesProvider() : juce::StringArray();

    // Up to 113 px the division below would give no row; 114 px is the first height with room for
    // one.
    if (list.isEmpty() || recentBounds.getHeight() <= 113)
        return;

    // A panel 584 px high gives 528 / 58 = 9 rows, and one 404 px high gives 6.
    const auto rows = juce::jmax (0, (recentBounds.getHeight() - 56) / 58);
    juce::Rectangle<int> row (recentBounds.getX() + 14, recentBounds.getY() + 40, recentBounds.getWidth() - 28, 52);

    // Walks from the end, so the last path in the list gets the top row. Empty paths are skipped
    // without using up a row.
    for (int i = list.size(); --i >= 0 && (int) recentEntries.size() < rows;)
    {
        if (list[i].isEmpty())
            continue;

        // juce::File expects an absolute path, so a relative one is resolved against the working
        // directory. The entry still keeps the string as the provider gave it.
        const juce::File file (juce::File::isAbsolutePath (list[i]) ? list[i] : juce::File::getCurrentWorkingDirectory().getChildFile (list[i]).getFullPathName());
        recentEntries.push_back ({ list[i], file.getFileNameWithoutExtension(), file.getParentDirectory().getFileName(), row });
        // A row of 52 px plus a gap of 6 px.
        row.translate (0, 58);
    }
}

void QuickstartComponent::resized()
{
    const auto w = getWidth();
    // The wide layout needs 520 for the cards, 24 between and 280 for the list, 824 in all, plus
    // 32 px on either side: 888.
    const auto wide = w >= 888;
    // At w = 600 the narrow content is 536 wide and starts at x = 32. Below 64 the width turns
    // negative, which the paint methods test for before drawing.
    const auto contentWidth = wide ? 824 : juce::jmin (w, 824) - 64;
    const auto cardWidth = wide ? 520 : contentWidth;
    const auto left = (w - contentWidth) / 2;

    headerBounds = { left, 28, contentWidth, 160 };
    cardsBounds = { left, 212, cardWidth, 584 };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        // Cards are 128 px high with 18 px between them, hence a pitch of 146; four of those make
        // the 584 px of cardsBounds.
        const auto y = 212 + (int) i * 146;
        steps[i].bounds = { left, y, cardWidth, 128 };
        // Leaves 24 px to the right of the button and centres it vertically: (128 - 38) / 2 = 45.
        steps[i].button->setBounds (left + cardWidth - 224, y + 45, 200, 38);
    }

    footerBounds = { left, 804, cardWidth, 56 };
    showOnStartupToggle.setBounds (left + 4, 808, juce::jmax (0, cardWidth - 8), 48);
    // The list sits beside the cards when wide; otherwise it goes 16 px under the footer, which
    // ends at 860.
    recentBounds = wide ? juce::Rectangle<int> (left + 520 + 24, 212, 280, 584) : juce::Rectangle<int> (left, 876, contentWidth, 404);

    refreshRecentEntries();
}

// Returns -1 between rows and outside them, so the gaps are neither highlighted nor clickable.
int QuickstartComponent::recentEntryAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < recentEntries.size(); ++i)
        if (recentEntries[i].bounds.contains (p))
            return (int) i;

    return -1;
}

void QuickstartComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto index = recentEntryAt (event.getPosition());
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Repaints only when the hovered row changes, since the mouse sends many moves within one row.
    if (index != hoveredRecent)
    {
        hoveredRecent = index;
        repaint (recentBounds.getIntersection (getLocalBounds()));
    }
}

void QuickstartComponent::mouseExit (const juce::MouseEvent&)
{
    // No mouseMove arrives once the pointer has left, so the highlight is removed here.
    if (hoveredRecent != -1)
    {
        hoveredRecent = -1;
        repaint (recentBounds.getIntersection (getLocalBounds()));
    }
}

void QuickstartComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto index = recentEntryAt (event.getPosition());

    // Passes on the provider's original string, not the resolved path, and does so on the press
    // rather than the release.
    if (index >= 0 && onOpenRecent)
        onOpenRecent (recentEntries[(size_t) index].path);
}

void QuickstartComponent::paint (juce::Graphics& g)
{
    paintBackground (g, getLocalBounds(), -120.0f, 0.55f);

    if (headerBounds.getWidth() > 0 && headerBounds.getHeight() > 0)
    {
        paintHeaderCard (g, headerBounds, 19.6f);
        auto text = juce::Rectangle<int> (headerBounds.getX() + 28, headerBounds.getY() + 22,
                                          juce::jmax (0, headerBounds.getWidth() - 56), juce::jmax (0, headerBounds.getHeight() - 44));
        // Cuts the next strip off the top, limited to what is left. The strips need 18 + 4 + 40 +
        // 46 = 108 of the 116 px inside the header.
        const auto block = [&text] (int height) { return text.removeFromTop (juce::jmin (text.getHeight(), height)); };

        // The cast picks the overload that takes 0 to 255 instead of the float one that takes 0 to
        // 1; 0xd9 is about 85 %.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText ("QUICKSTART", block (18), juce::Justification::topLeft, false);
        block (4);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (30.0f, juce::Font::bold));
        g.drawText ("Welcome to Wirebank", block (40), juce::Justification::topLeft, false);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (juce::Font (15.0f));
        g.drawFittedText ("Three quick steps and you're ready to make sound. You can come back to this page from the menu at any time.",
                          block (46), juce::Justification::topLeft, 2);
    }

    for (const auto& step : steps)
        paintStep (g, step);

    paintRecentPanel (g);
}

void QuickstartComponent::paintStep (juce::Graphics& g, const StepCard& step)
{
    const auto bounds = step.bounds;

    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return;

    const auto card = bounds.toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (card, 14.0f);
    // Drawn before the fill, which then covers the part of the shadow under the card.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x59), 12, { 0, 4 }).drawForPath (g, shape);

    g.setColour (surface);
    g.fillPath (shape);

    juce::Path strip;
    // The four flags round only the left corners, with the card's own radius, so the strip follows
    // its outline.
    strip.addRoundedRectangle (card.getX(), card.getY(), 18.0f, card.getHeight(), 14.0f, 14.0f, true, false, true, false);
    g.setColour (step.done ? accentSuccess : accent);
    g.fillPath (strip);

    g.setColour (border);
    // Stroked after the strip, so the border stays visible along the coloured edge.
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    const juce::Rectangle<float> badge (card.getX() + 28.0f, card.getCentreY() - 28.0f, 56.0f, 56.0f);
    const auto top = step.done ? accentSuccess.brighter (0.15f) : accent.brighter (0.1f);
    const auto bottomColour = step.done ? accentSuccess.darker (0.2f) : accentSecondary;
    g.setGradientFill (juce::ColourGradient (top, badge.getX(), badge.getY(), bottomColour, badge.getX(), badge.getBottom(), false));
    g.fillEllipse (badge);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (badge, 1.5f);

    const auto centre = badge.getCentre();
    g.setColour (juce::Colours::white);

    if (step.done)
    {
        juce::Path tick;
        tick.startNewSubPath (centre.x - 11.0f, centre.y + 1.0f);
        tick.lineTo (centre.x - 3.0f, centre.y + 9.0f);
        tick.lineTo (centre.x + 12.0f, centre.y - 8.0f);
        g.strokePath (tick, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setFont (juce::Font (26.0f, juce::Font::bold));
        g.drawText (juce::String (step.number), badge, juce::Justification::centred, false);
    }

    // 28 px before the badge, 56 for the badge and 22 after it.
    const auto textLeft = bounds.getX() + 106;
    const auto rightLimit = step.button != nullptr ? step.button->getX() : bounds.getRight();
    // Keeps 16 px clear before the button. On a card 520 wide the button starts 296 px in, which
    // leaves 296 - 106 - 16 = 174 for the text; the width never drops below 120.
    const auto textWidth = juce::jmax (120, rightLimit - textLeft - 16);
    // Height budget inside margins of 22 px: of 84 px the title takes 22 and the gap 4, which
    // leaves 58 for the description.
    auto rest = bounds.getHeight() - 44;
    const auto titleHeight = juce::jmin (rest, 22);

    g.setColour (textPrimary);
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    g.drawText (step.title, textLeft, bounds.getY() + 22, textWidth, titleHeight, juce::Justification::centredLeft, true);

    rest -= titleHeight;
    const auto gap = juce::jmin (rest, 4);
    g.setColour (textSecondary);
    g.setFont (juce::Font (13.5f));
    g.drawFittedText (step.description, textLeft, bounds.getY() + 22 + titleHeight + gap, textWidth, rest - gap,
                      juce::Justification::topLeft, 3);
}

void QuickstartComponent::paintRecentPanel (juce::Graphics& g)
{
    if (recentBounds.getWidth() <= 0 || recentBounds.getHeight() <= 0)
        return;

    const auto panel = recentBounds.toFloat();
    g.setColour (surface);
    g.fillRoundedRectangle (panel, 14.0f);
    g.setColour (border);
    g.drawRoundedRectangle (panel, 14.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient (accent, panel.getX(), 0.0f, accentSecondary, panel.getRight(), 0.0f, false));
    g.fillRoundedRectangle (panel.getX(), panel.getY(), panel.getWidth(), 4.0f, 2.0f);

    g.setColour (textPrimary);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("Recent files", recentBounds.getX() + 14, recentBounds.getY() + 8, recentBounds.getWidth() - 28, 28,
                juce::Justification::centredLeft, false);

    // Empty either because there are no paths or because the panel is too low for a row.
    if (recentEntries.empty())
    {
        g.setColour (textMuted);
        g.setFont (juce::Font (13.0f));
        g.drawText ("No recent files yet.", recentBounds.getX() + 14, recentBounds.getY() + 44,
                    juce::jmax (0, recentBounds.getWidth() - 28), juce::jmax (0, recentBounds.getHeight() - 88),
                    juce::Justification::topLeft, false);
        return;
    }

    for (size_t i = 0; i < recentEntries.size(); ++i)
    {
        const auto& entry = recentEntries[i];
        // hoveredRecent is -1 when nothing is hovered, so the index is compared as a signed int.
        const auto hovered = (int) i == hoveredRecent;
        const auto row = entry.bounds.toFloat();

        g.setColour (hovered ? cardHover : background.brighter (0.04f));
        g.fillRoundedRectangle (row, 8.0f);
        g.setColour (hovered ? accent.withAlpha ((juce::uint8) 0x8c) : border);
        g.drawRoundedRectangle (row, 8.0f, 1.0f);

        const auto x = entry.bounds.getX(), y = entry.bounds.getY(), w = entry.bounds.getWidth();
        g.setColour (textPrimary);
        g.setFont (juce::Font (13.5f, juce::Font::bold));
        g.drawText (entry.name, x + 12, y + 6, w - 24, 18, juce::Justification::centredLeft, true);
        g.setColour (textSecondary);
        g.setFont (juce::Font (11.5f));
        g.drawText (entry.folder, x + 12, y + 26, w - 24, 16, juce::Justification::centredLeft, true);

        if (hovered)
        {
            g.setColour (accent);
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            g.drawText ("OPEN", x + w - 50, y + 6, 40, 18, juce::Justification::centredRight, false);
        }
    }
}
