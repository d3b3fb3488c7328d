/*
 * Frames JUCE's plug-in list with painted cards and a Done button. resized() computes the header,
 * body and footer rectangles; paint() and getBadgeArea() read them back, so painting depends on a
 * layout having run. A change in the known list repaints the header, whose badge reads the count
 * afresh. The dialog owns the list component and the button, but holds the known list by plain
 * pointer.
 */
#include "ui/main/PluginManagerDialog.h"

#include "project/Project.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

const juce::Colour PluginManagerDialog::kBgColour (0xff1b1b25);
const juce::Colour PluginManagerDialog::kSurfaceColour (0xff2a2a3a);
const juce::Colour PluginManagerDialog::kSurfaceLight (0xff32324a);
const juce::Colour PluginManagerDialog::kBorderColour (0x33ffffff);
const juce::Colour PluginManagerDialog::kAccentColour (0xff6366f1);
const juce::Colour PluginManagerDialog::kAccentSecondary (0xff8b5cf6);
const juce::Colour PluginManagerDialog::kTextPrimary (0xfff1f5f9);

// listComponentToOwn must not be null, as it is dereferenced at once. listToShow is kept by
// address and must outlive the dialog, whose destructor still unregisters from it.
PluginManagerDialog::PluginManagerDialog (juce::KnownPluginList& listToShow, std::unique_ptr<juce::PluginListComponent> listComponentToOwn)
    : list (&listToShow),
      listComponent (std::move (listComponentToOwn)),
      doneButton (std::make_unique<juce::TextButton> ("Done"))
{
    addAndMakeVisible (*listComponent);
    addAndMakeVisible (*doneButton);

    // The look-and-feel names every colour, so the table, its header and the
    // list's buttons would not inherit them from the list: each gets its own.
    const auto colourise = [] (juce::Component& component)
    {
        component.setColour (juce::ListBox::backgroundColourId, kSurfaceColour);
        component.setColour (juce::ListBox::outlineColourId, kBorderColour);
        component.setColour (juce::ListBox::textColourId, kTextPrimary);
        component.setColour (juce::TableHeaderComponent::backgroundColourId, kSurfaceLight);
        component.setColour (juce::TableHeaderComponent::textColourId, kTextPrimary);
        component.setColour (juce::TableHeaderComponent::outlineColourId, kBorderColour);
        component.setColour (juce::TextButton::buttonColourId, kSurfaceLight);
        component.setColour (juce::TextButton::textColourOffId, kTextPrimary);
    };

    colourise (*listComponent);
    colourise (listComponent->getTableListBox());
    colourise (listComponent->getTableListBox().getHeader());
    for (auto* child : listComponent->getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            colourise (*child);

    // Done is coloured after the list's buttons and on its own, so it stands out in the accent
    // colour.
    doneButton->setColour (juce::TextButton::buttonColourId, kAccentColour);
    doneButton->setColour (juce::TextButton::buttonOnColourId, kAccentSecondary);
    doneButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    doneButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    doneButton->addListener (this);
    list->addChangeListener (this);
    // Holds because paint() starts by filling the whole component with kBgColour, whose alpha is
    // 0xff. A translucent background would need this removed.
    setOpaque (true);

    // The look-and-feel belongs to someone else and may be absent; the destructor lets go of it
    // again.
    if (auto* project = Project::getInstance(); project != nullptr && project->lookAndFeel != nullptr)
        setLookAndFeel (project->lookAndFeel);

    // Comes last because setSize() triggers resized(), which places the list and the button and so
    // needs both to exist.
    setSize (720, 620);
}

PluginManagerDialog::~PluginManagerDialog()
{
    // Both registrations end before the members are destroyed, so no callback can reach a
    // half-destroyed dialog.
    list->removeChangeListener (this);
    doneButton->removeListener (this);
    setLookAndFeel (nullptr);
    doneButton.reset();
    listComponent.reset();
}

juce::String PluginManagerDialog::countText (int count)
{
    return juce::String (count) + (count == 1 ? " plugin" : " plugins");
}

// A 130 by 32 pill, centred vertically in the header and ending 22 pixels inside its right edge.
// At 720 by 620 the header spans x 18 to 702 and y 16 to 96, so the badge sits at x 550, y 40.
juce::Rectangle<int> PluginManagerDialog::getBadgeArea() const noexcept
{
    return { headerArea.getX() + headerArea.getWidth() - 152, headerArea.getY() + headerArea.getHeight() / 2 - 16, 130, 32 };
}

// At 720 by 620 the bands are 96, 464 and 60 pixels high. That gives a header card at (18, 16) of
// 684 by 80, a body card at (18, 104) of 684 by 448 and a footer at (18, 560) of 684 by 44. The
// list sits 8 pixels inside the body card.
void PluginManagerDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The header takes its height first, then the footer, and the body gets the rest. None can go
    // negative: at a height of 120 they are 96, 24 and 0.
    const int headerHeight = juce::jmin (96, height);
    const int footerHeight = juce::jmin (60, height - headerHeight);
    const int bodyHeight = height - headerHeight - footerHeight;

    // The fixed margins can exceed a small window, so widths and heights are clamped to 0 here.
    const auto area = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h)); };

    headerArea = area (18, 16, width - 36, headerHeight - 16);
    bodyArea = area (18, headerHeight + 8, width - 36, bodyHeight - 16);
    footerArea = area (18, height - footerHeight, width - 36, footerHeight - 16);

    listComponent->setBounds (area (26, headerHeight + 16, width - 52, bodyHeight - 32));
    // Right-aligned and vertically centred in the footer: x 562, y 563 at the default size.
    doneButton->setBounds (footerArea.getRight() - 140, footerArea.getY() + footerArea.getHeight() / 2 - 19, 140, 38);
}

void PluginManagerDialog::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (kBgColour);

    // A radial glow centred 80 pixels above the top edge. It has faded out completely at 60
    // percent of the height on the centre line, which is y 372 for a height of 620.
    g.setGradientFill (juce::ColourGradient (kAccentColour.withAlpha ((juce::uint8) 0x2e), width / 2.0f, -80.0f,
                                             kBgColour.withAlpha ((juce::uint8) 0), width / 2.0f, 0.6f * height, true));
    g.fillAll();

    // Skipped when the window is too small to leave a header.
    if (headerArea.getWidth() > 0 && headerArea.getHeight() > 0)
    {
        const auto header = headerArea.toFloat();
        const auto x = headerArea.getX(), y = headerArea.getY(), w = headerArea.getWidth(), h = headerArea.getHeight();

        juce::ColourGradient headerFill (kAccentColour, header.getX(), header.getY(), kAccentSecondary, header.getRight(), header.getBottom(), false);
        headerFill.addColour (0.55, juce::Colour (0xff5b21b6));
        g.setGradientFill (headerFill);
        g.fillRoundedRectangle (header, 14.4f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.drawLine ((float) (x + 16), (float) (y + 1), (float) (x + w - 16), (float) (y + 1), 1.0f);

        // The usual 80-pixel header gives the full 16. Below 28 pixels the result turns negative,
        // so the subtitle's position clamps it to 0.
        const int titleHeight = juce::jmin (16, h - 28);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText ("PLUGIN MANAGER", x + 22, y + 14, w - 44, titleHeight, juce::Justification::topLeft, true);

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (24.0f, juce::Font::bold));
        g.drawText ("Manage your VST3/LV2 plugins", x + 22, y + 14 + juce::jmax (0, titleHeight) + 2, w - 44, 30,
                    juce::Justification::topLeft, true);

        const auto badge = getBadgeArea().toFloat();
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (badge, 16.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (badge, 16.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        // The count is read while painting and never stored, so a repaint is enough to bring it up
        // to date.
        g.drawText (countText (list->getNumTypes()), getBadgeArea(), juce::Justification::centred, true);
    }

    if (bodyArea.getWidth() > 0 && bodyArea.getHeight() > 0)
    {
        juce::Path card;
        card.addRoundedRectangle (bodyArea.toFloat(), 12.0f);
        // The shadow is drawn first so that the card's opaque fill covers the part lying under it.
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x59), 12, { 0, 4 }).drawForPath (g, card);

        g.setColour (kSurfaceColour);
        g.fillPath (card);
        g.setColour (kBorderColour);
        g.strokePath (card, juce::PathStrokeType (1.0f));
    }
}

void PluginManagerDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Of what this class paints, the badge in the header alone depends on the list.
    repaint (headerArea);
}

void PluginManagerDialog::buttonClicked (juce::Button* button)
{
    // Ends the modal state of the enclosing dialog window with result 0. Without such a parent the
    // click does nothing.
    if (button == doneButton.get())
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
}
